// The three agents' looks, one table for every picture that shows them: the player's sprites,
// the talk portraits and dot sprites, the staff roll and the stage editor's start markers.
// Each agent has one colour throughout, so that she is told apart at a glance: Oruha crimson
// with short black hair, Tevani green with long golden hair, Suvel violet with silver hair
// and goggles.
#pragma once
#include "game/data/characters.h"
#include "tools/dataset/canvas.h"

namespace dataset {

// Hair styles of the story's people (the agents use the first three).
enum HairStyle { kHairShort, kHairLong, kHairGoggles, kHairBeard, kHairCap, kHairGlasses, kHairPigtails, kHairVeil };

struct AgentLook {
  Rgb coat;    // the suit of the first costume, the coat of the portraits
  Rgb hair;
  Rgb skin;    // the portraits' skin (the sprites share one skin tone)
  Rgb accent;  // collar, ribbon or goggle lenses
  int hairStyle;
  Rgb eye;
};

// By character number (game.shell.character).
inline constexpr AgentLook kAgentLooks[kCharacterCount] = {
    {{170, 30, 50}, {30, 28, 40}, {236, 200, 176}, {240, 220, 200}, kHairShort, {130, 50, 50}},
    {{40, 150, 70}, {240, 200, 80}, {244, 214, 188}, {250, 250, 230}, kHairLong, {50, 140, 90}},
    {{120, 60, 170}, {200, 205, 220}, {230, 196, 170}, {255, 170, 40}, kHairGoggles, {200, 130, 40}},
};

}  // namespace dataset
