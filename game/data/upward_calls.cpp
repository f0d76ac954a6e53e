/*
 * Defines the three upward-call pointers; each stays empty until something assigns it.
 */
#include "game/data/upward_calls.h"

bool (*g_startEventScript)(int script, int endMode) = nullptr;
void (*g_startStoryScene)(int scene) = nullptr;
int (*g_stageEnemyKinds)(int* kinds, int max) = nullptr;
