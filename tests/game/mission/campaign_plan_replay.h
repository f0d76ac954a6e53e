// A campaign stage played with its enemies and machines in place: the searching player's
// stored key plan (search_player.h) for the stage and the door the campaign entered it by,
// replayed through the campaign's own frames, from the state the campaign arrives with (the
// loadout and life carried on, the story's triggers in place).
//
// A talk that a trigger on the way starts pauses the mission in the middle of that frame; it
// is read through with confirm as a player does and as the search did (PlayFrame), the keys
// are let go for one frame after it, and the plan goes on where it stopped: the play is then
// the search's play frame for frame. A story scene is
// no pause: the mission runs under it while the player waits for the keys. A scene at the door
// the player comes in by is played out before the plan, as the search did. The scene that
// drops the player into a stage is waited out at the landing until the enemies are back
// where the search's plan met them; a scene further on leaves the enemies ahead of the plan
// by its length, which the plan has to bear.
#pragma once
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "game/mission/enemies.h"
#include "game/data/game_data.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"
#include "platform/input/input.h"
#include "tests/game/mission/route_walker.h"
#include "tests/game/mission/search_player.h"
#include "tools/dataset/stage_maps.h"

namespace mission_test {

namespace campaign {

// How a plan replay in the campaign went, and what it cost.
struct PlanReplay {
  enum Outcome { kFinished, kNoPlan, kFailed } outcome = kNoPlan;
  std::string why;      // the missing or stale plan, or how the play failed and at which plan frame
  int planFrames = 0;   // frames of the plan played (and the keyless frames after it)
  int talkFrames = 0;   // frames of talks and scenes confirmed on the way
  int arrivalFrames = 0;  // frames from a scene's landing to where and when the plan starts
  PlanUse use;          // what the plan uses, as the search stored it
};

// The ending scenes of the three characters: reaching one finishes the last stage.
inline bool EndingSceneRuns() {
  return game.storyScene && (game.storyScene->scene() == 15 || game.storyScene->scene() == 16 || game.storyScene->scene() == 140);
}
inline bool TalkOrSceneRuns() { return game.eventPlayer || (game.storyScene && !EndingSceneRuns()); }

// The stored plan for the way, when there is one that still belongs to the data set's stage
// and leaves by the door the road takes; otherwise why there is none.
inline std::optional<StoredPlan> PlanForWay(const StageWay& way, std::string* why) {
  std::optional<StoredPlan> stored = CurrentPlan(way, why);
  if (!stored) return std::nullopt;
  if (stored->exitDoor != way.exitDoor && way.exitDoor != 0) {
    *why = way.Name() + ": the plan leaves by door " + std::to_string(stored->exitDoor) + ", the road by door " +
           std::to_string(way.exitDoor);
    return std::nullopt;
  }
  return stored;
}

// What a stage's start carries over from the road before it (or, for the third character,
// what the mission hands out).
struct Loadout {
  int life = 0, lifeMax = 0, selectedWeapon = 0, selectedGadget = 0;
  std::vector<int> weapons, items, gadgets;
  static Loadout Now() {
    Loadout l{player.life, player.lifeMax, player.selectedWeapon, player.selectedGadget, {}, {}, {}};
    l.weapons.assign(std::begin(player.weapons), std::end(player.weapons));
    l.items.assign(std::begin(player.items), std::end(player.items));
    l.gadgets.assign(std::begin(player.gadgets), std::end(player.gadgets));
    return l;
  }
  bool operator==(const Loadout&) const = default;
};

// How `now` differs from `start`: "life 60/100, weapon 2 selected, weapon 0 8 -> 5, item 3
// 65535 -> 1" (65535: not owned); empty when it does not.
inline std::string LoadoutChanges(const Loadout& start, const Loadout& now) {
  std::string out;
  auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
  if (now.life != start.life || now.lifeMax != start.lifeMax) {
    add("life " + std::to_string(now.life) + "/" + std::to_string(now.lifeMax));
  }
  if (now.selectedWeapon != start.selectedWeapon) add("weapon " + std::to_string(now.selectedWeapon) + " selected");
  if (now.selectedGadget != start.selectedGadget) add("gadget " + std::to_string(now.selectedGadget) + " selected");
  auto counts = [&add](const char* name, const std::vector<int>& a, const std::vector<int>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i]) add(std::string(name) + " " + std::to_string(i) + " " + std::to_string(a[i]) + " -> " + std::to_string(b[i]));
    }
  };
  counts("weapon", start.weapons, now.weapons);
  counts("item", start.items, now.items);
  counts("gadget", start.gadgets, now.gadgets);
  return out;
}

// Where a stage entered by a story scene's landing starts the search's plan: the centre of
// the landing's cell (LoadWay puts the player there), where the scene drops the player on the
// landing's own x. Nothing for a way in by the start tile or a door, which both begin alike.
inline std::optional<int> SearchStartX(const StageWay& way) {
  if (way.entryDoor != 0) return std::nullopt;
  for (const dataset::Arrival& a : dataset::ArrivalsOf(way.stage)) {
    if (a.landing >= 0) return a.column * stage_route::kCellSize + stage_route::kCellSize / 2;
  }
  return std::nullopt;
}

// What an enemy or machine does next depends on: where it is and faces, its mode, its
// counters and cycle.
struct EnemyPhase {
  int state, kind, x, y, facing, mode, subState, timer, timer2, cycleCount, stunTimer, pendingFacing, pendingTurnTimer;
  float viewAngle;
  bool operator==(const EnemyPhase&) const = default;
};
// A sleeping guard's timer only turns his snores over: it is left out, or a sleeper and a
// guard playing music would come round to the same phase together only every few minutes.
inline std::vector<EnemyPhase> EnemyPhases() {
  std::vector<EnemyPhase> out;
  for (const Enemy& e : enemies) {
    const bool sleeping = (e.kind == 1 || e.kind == 2) && e.mode == 0 && e.initialBehaviour == enemy_record::kAsleep;
    out.push_back({e.state, e.kind, e.x, e.y, e.facing, e.mode, e.subState, sleeping ? 0 : e.timer, e.timer2, e.cycleCount,
                   e.stunTimer, e.pendingFacing, e.pendingTurnTimer, e.viewAngle});
  }
  return out;
}
// The player's place and action and every enemy's phase: what a play is made of frame by
// frame.
struct MissionPose {
  int x = 0, y = 0, action = 0;
  std::vector<EnemyPhase> enemies;
  static MissionPose Now() { return {WorldX(), player.y - game.mission.scrollY, player.action, EnemyPhases()}; }
  bool operator==(const MissionPose&) const = default;
};

// A guard's longest cycle (the music cycle) is under a thousand frames.
constexpr int kMaxArrivalWait = 3000;

// Once standing, sneaks to the world x (a few steps at most); false when the player could not.
inline bool StepTo(int targetX, const std::function<void(const std::vector<int>&)>& frame, int* frames) {
  namespace key = platform::key;
  for (int f = 0; f < 120 && !Standing(); ++f, ++*frames) frame({});
  for (int f = 0; f < 120 && Standing() && WorldX() != targetX; ++f, ++*frames) {
    frame({WorldX() < targetX ? key::kRight : key::kLeft, key::kA});
  }
  for (int f = 0; f < 120 && !(Standing() && player.walkCounter == 0); ++f, ++*frames) frame({});
  return Standing() && WorldX() == targetX;
}

// Plays the stored plan of `way` on the stage the campaign has just loaded. `frame` runs one
// frame of the campaign with the keys given. The play is finished when the road's door is
// taken, the goal touched or the ending scene starts; it fails when the player is seen,
// caught, hit or otherwise out of the stage, or the plan ends in the stage.
// `onPlanFrame`, when given, is called after each plan frame the mission plays, with the
// frame's number (from 1).
inline PlanReplay ReplayStoredPlan(const StageWay& way, const std::function<void(const std::vector<int>&)>& frame,
                                   const std::function<void(int)>& onPlanFrame = nullptr) {
  PlanReplay r;
  const std::optional<StoredPlan> stored = PlanForWay(way, &r.why);
  if (!stored) return r;
  r.use = stored->use;
  std::vector<uint16_t> keys;
  for (const KeyRun& run : stored->plan.runs) keys.insert(keys.end(), run.frames, run.keys);
  // The search's replay lets the plan settle for as long after its last key.
  constexpr int kSettleFrames = 120;
  keys.insert(keys.end(), kSettleFrames, 0);
  // At the story's ending stage the search made the scene trigger a door of a spare code; the
  // campaign has the trigger itself, and its scene ends the stage.
  PlayWatch watch(StageWay{way.stage, way.entryDoor, stored->exitDoor});
  watch.Start();
  // Each talk or scene is read through from its first frame as the search reads it.
  int confirmRound = 0;
  auto confirm = [&] {
    frame(ConfirmKeys(confirmRound++));
    ++r.talkFrames;
  };
  auto fail = [&](const std::string& why) {
    r.outcome = PlanReplay::kFailed;
    r.why = way.Name() + ": " + why + " at plan frame " + std::to_string(r.planFrames) + ", the player at world x " +
            std::to_string(player.x + game.mission.scrollX) + ", y " + std::to_string(player.y - game.mission.scrollY);
    return r;
  };

  size_t next = 0;
  auto play = [&] {
    frame(ScanCodes(keys[next++]));
    ++r.planFrames;
    if (onPlanFrame) onPlanFrame(static_cast<int>(next));
  };
  play();
  if (game.storyScene && !EndingSceneRuns() && way.entryDoor != 0) {
    // A scene whose trigger lies at the door the player came in by: the search played it out
    // the same way before its plan's first frame (LoadWay), so the plan starts after it.
    if (keys.front() != 0) return fail("a plan that starts with keys under the scene at the door");
    for (int f = 0; f < kLongestTalk && TalkOrSceneRuns(); ++f) confirm();
    if (TalkOrSceneRuns()) return fail("a scene that did not end");
    next = 0;
    r.planFrames = 0;
  } else if (game.storyScene && !EndingSceneRuns()) {
    // A scene that drops the player in starts with the stage. The mission runs under it, so
    // the enemies play the keyless frames that the plan starts with while the player waits
    // for the keys; once it is over the player steps to where the search's plan starts and
    // waits there until every enemy is where it was at the end of those frames.
    size_t lead = 0;
    while (lead < keys.size() && keys[lead] == 0) ++lead;
    std::vector<EnemyPhase> afterLead = EnemyPhases();
    for (int f = 0; f < 20000 && TalkOrSceneRuns(); ++f) {
      confirm();
      if (next < lead) {
        ++next;
        afterLead = EnemyPhases();
      }
    }
    if (TalkOrSceneRuns()) return fail("a scene that did not end");
    const std::optional<int> startX = SearchStartX(way);
    if (startX && !StepTo(*startX, frame, &r.arrivalFrames)) return fail("could not step from the landing to the plan's start");
    for (int f = 0; f < kMaxArrivalWait && EnemyPhases() != afterLead; ++f, ++r.arrivalFrames) frame({});
    if (EnemyPhases() != afterLead) {
      std::string which;
      const std::vector<EnemyPhase> now = EnemyPhases();
      for (size_t i = 0; i < now.size() && i < afterLead.size(); ++i) {
        if (!(now[i] == afterLead[i])) which += " " + std::to_string(i) + " (kind " + std::to_string(now[i].kind) + ")";
      }
      return fail("the enemies never came back to where they were when the plan's first key came (enemies" + which + ")");
    }
    r.planFrames = static_cast<int>(next);
  } else if (!TalkOrSceneRuns() && watch.Check() == PlayWatch::kFailed) {
    return fail(watch.why());
  }
  while (next < keys.size()) {
    if (TalkOrSceneRuns()) {
      const bool talk = game.eventPlayer ? true : false;
      confirmRound = 0;
      for (int f = 0; f < kLongestTalk && TalkOrSceneRuns(); ++f) confirm();
      if (TalkOrSceneRuns()) return fail("a talk that did not end");
      if (talk) {
        // The talk paused the mission in the middle of the frame its trigger was touched on
        // (what falls went on falling): the keys let go for a frame after it, as a player's
        // are, as the search's.
        frame({});
        ++r.talkFrames;
      }
    }
    play();
    if (EndingSceneRuns()) break;
    // A talk or scene that this frame started is no failure: its frames follow before the next
    // plan frame, and the watch looks at the mission once it is over.
    if (TalkOrSceneRuns()) continue;
    const PlayWatch::Outcome o = watch.Check();
    if (o == PlayWatch::kFailed) return fail(watch.why());
    if (o == PlayWatch::kFinished) break;
  }
  if (next == keys.size() && !EndingSceneRuns() && watch.Check() != PlayWatch::kFinished) {
    return fail("the plan ended in the stage");
  }
  r.outcome = PlanReplay::kFinished;
  return r;
}

}  // namespace campaign

}  // namespace mission_test
