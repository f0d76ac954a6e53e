// The three agents by their number (game.shell.character, and the start cell 95 + number of a
// stage), named as the screens name them: the new-game setup's choice and the stage editor's
// start markers.
#pragma once

constexpr int kCharacterCount = 3;
inline constexpr const char* kCharacterNames[kCharacterCount] = {"オルハ", "テヴァニ", "スヴェル"};

// Each agent's two costumes (game.shell.costume), named as the new-game setup offers them and
// as the save slots' portraits of the second costume are captioned.
inline constexpr const char* kCostumeNames[kCharacterCount][2] = {
    {"CODE:K", "巫女服"}, {"CODE:TEVANI", "テヴァニの服"}, {"CODE:SUVEL", "スヴェルの服"}};
