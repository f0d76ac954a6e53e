/*
 * Lends asset lists a function giving each enemy slot's kind, up to the caller's limit, or 0 for
 * empty slots.
 */
#include "game/mission/lent_calls.h"

#include "game/mission/enemies.h"
#include "game/data/upward_calls.h"

namespace {

int StageEnemyKinds(int* kinds, int max) {
  const int n = max < kEnemyCount ? max : kEnemyCount;
  for (int i = 0; i < n; ++i) kinds[i] = enemies[i].state != 0 ? enemies[i].kind : 0;
  return n;
}

}  // namespace

void LendMissionCalls() { g_stageEnemyKinds = StageEnemyKinds; }
