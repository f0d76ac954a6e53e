// The three agents by their number (game.shell.character, and the start cell 95 + number of a
// stage), named as the screens name them: the new-game setup's choice and the stage editor's
// start markers.
#pragma once

constexpr int kCharacterCount = 3;
inline constexpr const char* kCharacterNames[kCharacterCount] = {"オルハ", "テヴァニ", "スヴェル"};
