// The screen's size, and the colours of menu texts every floor of the game
// draws its screens with.
#pragma once

// Colour of menu texts, and the additive strength of the selected entry's second pass.
constexpr int kMenuTextRed = 9, kMenuTextGreen = 176, kMenuTextBlue = 254;
constexpr int kSelectedTextGlow = 144;

// The half strength of the dimmed pieces.
constexpr int kHalfStrength = 128;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
