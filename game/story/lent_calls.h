// The calls the story lends mission play, which lies below it: an event script started by a
// map object or the third story's start pose, and a story scene started by a scene trigger.
#pragma once

// Fills g_startEventScript and g_startStoryScene (data/upward_calls.h).
void LendStoryCalls();
