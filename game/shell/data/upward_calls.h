// The calls that mission play and the asset lists make into a floor above them. Each is a
// pointer that the floor defining the callee fills while the program starts (static
// initialisation, in the callee's own file), so that a lower floor neither includes nor links
// the one above; an empty pointer means the floor above is not in the program.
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
// Filled by the event-script player (game/story).
extern bool (*g_startEventScript)(int script, int endMode);
// Puts a new story scene into the `storyScene` slot. Filled by the story-scene player.
extern void (*g_startStoryScene)(int scene);
// Writes the kinds of the stage's enemies (0 for an empty slot) into kinds and returns how
// many it wrote, at most max. Filled by mission play's enemies.
extern int (*g_stageEnemyKinds)(int* kinds, int max);

inline bool StartEventScript(int script, int endMode) {
  return g_startEventScript != nullptr && g_startEventScript(script, endMode);
}
inline void StartStoryScene(int scene) {
  if (g_startStoryScene != nullptr) g_startStoryScene(scene);
}
