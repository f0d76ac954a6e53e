// The screen's size, and the colours of menu texts every floor of the game
// draws its screens with.
#pragma once
#include "runtime/api.h"

// Colour of menu texts, and the additive strength of the selected entry's second pass.
constexpr int kMenuTextRed = 9, kMenuTextGreen = 176, kMenuTextBlue = 254;
constexpr int kSelectedTextGlow = 144;
inline unsigned MenuText() { return GetColor(kMenuTextRed, kMenuTextGreen, kMenuTextBlue); }
inline unsigned White() { return GetColor(255, 255, 255); }

// The strength of a piece drawn fully.
constexpr int kOpaque = 255;

// The half strength of the dimmed pieces.
constexpr int kHalfStrength = 128;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
