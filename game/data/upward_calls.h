// The calls that mission play and the asset lists make into a floor above them. Each is a
// pointer that the floor defining the callee fills in its lent_calls.cpp, so that a lower
// floor neither includes nor links the one above; the game's start-up fills them all first
// (InstallGameUpwardCalls, shell/game_main.cpp). An empty pointer: nothing is started, and
// the stage has no enemy kinds.
#pragma once

// How an event script ends: inside a story scene, resuming the mission (map-object triggers)
// or advancing the mission briefing.
constexpr int kEndModeStoryScene = 0;
constexpr int kEndModeMission = 1;
constexpr int kEndModeBriefing = 2;

// The pause-menu page while a talk holds the mission paused: the menu draws nothing and
// takes no key, so the confirm that moves the talk on chooses no menu row.
constexpr int kScenePausePage = 4;

// Puts a new event script into the `eventPlayer` slot; false when it could not be made.
// Filled by the story (story/lent_calls.cpp).
extern bool (*g_startEventScript)(int script, int endMode);
// Puts a new story scene into the `storyScene` slot. Filled by the story (story/lent_calls.cpp).
extern void (*g_startStoryScene)(int scene);
// Writes the kinds of the stage's enemies (0 for an empty slot) into kinds and returns how
// many it wrote, at most max. Filled by mission play (mission/lent_calls.cpp).
extern int (*g_stageEnemyKinds)(int* kinds, int max);

inline bool StartEventScript(int script, int endMode) {
  return g_startEventScript != nullptr && g_startEventScript(script, endMode);
}
inline void StartStoryScene(int scene) {
  if (g_startStoryScene != nullptr) g_startStoryScene(scene);
}
