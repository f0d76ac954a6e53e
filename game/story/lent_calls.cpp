/*
 * Points the two upward call hooks at story-side starters: one creates an event script in
 * game.eventPlayer, the other a story scene in game.storyScene.
 */
#include "game/story/lent_calls.h"

#include "game/data/game_data.h"
#include "game/data/upward_calls.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"

namespace {

// Reports success as whether Create returned a non-null object.
bool StartInEventSlot(int script, int endMode) { return game.eventPlayer.Create(script, endMode) != nullptr; }

void StartInSceneSlot(int scene) { game.storyScene.Create(scene); }

}  // namespace

void LendStoryCalls() {
  g_startEventScript = StartInEventSlot;
  g_startStoryScene = StartInSceneSlot;
}
