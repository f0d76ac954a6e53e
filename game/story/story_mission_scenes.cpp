// The scenes inside missions (7 .. 14, 110): someone met in the stage, a barrier opened, the
// player's drop into the first mission, the stand-still talk. Play goes on when they end.
#include "game/mission/map_objects.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/data/story_people.h"
#include "game/story/scene_steps.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

// ---- Scenes 8 and 10: the first character in the stage ----

void StoryScene::EnterWalkIn() {
  sprite1_[0] = -100;
  sprite1_[1] = player.y;
  counters_[0] = counters_[1] = 0;
  fadeB_ = 0;
}

// Scene 8: the first character (sprite 1, in screen space) walks in at step 4 and off at
// step 8; between, she stands.
void StoryScene::DrawWalkIn() {
  const int sx = sprite1_[0], sy = sprite1_[1];
  if (step_ == 4 || step_ == 8) {
    const int i = fadeB_ <= 3 ? 0 : (fadeB_ - 1) / 3 > 15 ? 15 : (fadeB_ - 1) / 3;
    DrawRectGraph(sx - 60, sy - 51, 120 * (i % 8), i < 8 ? 108 : 216, 120, 108, graphs_[0], 1, step_ == 8 ? 1 : 0);
    if (++fadeB_ > 49) fadeB_ = 1;
  } else {
    DrawFirstCharacterStanding(sx, sy, 0);
  }
}

void StoryScene::DrawFirstCharacterStanding(int x, int y, int mirror) {
  static constexpr int kX[4] = {0, 120, 240, 120};
  const int band = counters_[0] / 10 > 3 ? 3 : counters_[0] / 10;
  DrawRectGraph(x - 60, y - 54, kX[band], 0, 120, 108, graphs_[0], 1, mirror);
  if (++counters_[0] > 40) counters_[0] = 0;
}

// ---- The timelines ----

std::span<const scene_steps::Timeline> StoryScene::MissionScenes() {
  using namespace scene_steps;
  using S = StoryScene;
  static constexpr int kStepSound = 12, kBlastSound = 27;
  static constexpr int kBarrierKind = 188, kOpenBarrierKind = 187;

  // At the dip the people the scene has met leave the stage.
  static constexpr Action kMeetingsLeave = [](S& s) {
    for (const story_people::SceneMeeting& m : story_people::kSceneMeetings) {
      if (m.scene != s.scene_) continue;
      for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
        MapObject& o = pools.mapObjects[i];
        if (o.kind >= m.firstKind && o.kind <= m.lastKind) o.active = 0;
      }
    }
  };
  // Scene 12: the player is kept above the stage until the hatch is blown open.
  static constexpr Action kKeepAbove = [](S&) {
    player.x = 100;
    player.y = -250;
    player.fallStep = 0;
  };

  // Scenes 7, 9 and 13: someone is met in the stage and leaves it in the dip.
  static constexpr Step kFirstMeeting[] = {
      Wait(81), Script(19), Hold(), Dip().Then(kMeetingsLeave), DipBack(), Release(),
  };
  static constexpr Step kSecondMeeting[] = {
      Wait(81), Script(23), Hold(), Dip().Then(kMeetingsLeave), DipBack(), Release(),
  };
  static constexpr Step kThirdMeeting[] = {
      Next(), Script(21), Hold(), Dip().Then(kMeetingsLeave), DipBack(), Release(),
  };
  // Scene 14: in the dip every closed barrier of the stage opens, and the checkpoint counts it.
  static constexpr Step kBarriersOpen[] = {
      Next(),
      Script(63),
      Hold(),
      Dip().Then([](S&) {
        for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
          MapObject& o = pools.mapObjects[i];
          // An inactive one was taken already (a pickup of this kind goes inactive when
          // taken): opening it would bring a taken object back, to be taken and counted
          // again.
          if (o.kind != kBarrierKind || o.active == 0) continue;
          o.active = 0;
          SpawnMapObject(kOpenBarrierKind, o.x / stage_record::kCellSize, o.y / stage_record::kCellSize, 0);
          ++game.files.checkpoint[save_byte::kStoryPickupAltCount];
        }
      }),
      DipBack(),
      Release(),
  };
  // Scene 8: the first character walks in, talks, and walks off again.
  static constexpr Step kWalkIn[] = {
      Wait(81),
      Script(40),
      Hold(),
      Wait(51),
      Run([](S& s) {
        if (MoveTo(s, s.sprite1_[0], 4, 501)) player.facing = 1;
      }),
      Wait(51),
      Script(62),
      Hold(),
      Run([](S& s) { MoveTo(s, s.sprite1_[0], -4, -101); }),
      Release(),
  };
  // Scene 10: the first character steps up beside the player.
  static constexpr Step kStandBy[] = {
      Wait(51),
      Wait(51).Before([](S& s) {
        if (s.timer_ == 0) PlaySoundHandle(game.shell.sounds[kStepSound], 1, 1);
      }),
      Wait(31),
      Script(64),
      Hold(),
      Dip(),
      DipBack(),
      Release(),
  };
  // Scene 11: the first character's first mission opens with her drop into the stage.
  static constexpr Step kFirstLanding[] = {
      Run([](S& s) { s.Land(); }),
      Wait(151).Then([](S&) { StartTalk(11); }),
      Hold(),
      Release(),
  };
  // Scene 12: the second character's: the hatch is blown open, then she drops.
  static constexpr Step kSecondLanding[] = {
      Wait(101).Before(kKeepAbove),
      Wait(101).Before([](S& s) {
        kKeepAbove(s);
        if (s.timer_ != 0) return;
        PlaySoundHandle(game.shell.sounds[kBlastSound], 1, 1);
        for (int x = 70; x <= 150; x += 20) SpawnShot(shot_kind::kExplosion, x, -10, 0, 0.0f, 0.0f, 0);
      }),
      Run([](S& s) { s.Land(); }),
      Wait(151).Then([](S&) { StartTalk(31); }),
      Hold(),
      Release(),
  };
  // Scene 110: once the player stands still, the character who touched the trigger talks.
  // A held player cannot end what only its keys end, so hanging on a wire or waiting in a
  // hiding place counts as standing still; waiting for a free player alone would never end.
  static constexpr Step kStandStill[] = {
      Run([](S& s) {
        if (PlayerAtRest()) s.NextStep();
      }),
      Run([](S& s) {
        if (StartTalk(StandStillTalkScript(game.shell.character))) s.NextStep();
      }),
      Hold(),
      Release(),
  };

  static constexpr Timeline kTimelines[] = {
      {.scene = 7, .holdsPlayer = true, .steps = kFirstMeeting},
      {.scene = 8,
       .holdsPlayer = true,
       .enter = [](S& s) { s.EnterWalkIn(); },
       .draw = [](S& s) { s.DrawWalkIn(); },
       .steps = kWalkIn},
      {.scene = 9, .holdsPlayer = true, .steps = kSecondMeeting},
      {.scene = 10,
       .holdsPlayer = true,
       .enter =
           [](S& s) {
             s.sprite1_[0] = player.x + 80;
             s.sprite1_[1] = player.y;
           },
       .draw =
           [](S& s) {
             if (s.step_ >= 1 && s.step_ <= 5) s.DrawFirstCharacterStanding(s.sprite1_[0], s.sprite1_[1], 1);
           },
       .steps = kStandBy},
      {.scene = 11,
       .holdsPlayer = true,
       .enter =
           [](S&) {
             player.x = 240;
             player.y = -100;
           },
       .steps = kFirstLanding},
      {.scene = 12, .holdsPlayer = true, .enter = [](S&) { player.y = -250; }, .steps = kSecondLanding},
      {.scene = 13, .holdsPlayer = true, .enter = [](S&) { PlayBgm("bzx/event.ogg", 3); }, .steps = kThirdMeeting},
      {.scene = 14, .holdsPlayer = true, .steps = kBarriersOpen},
      {.scene = 110, .holdsPlayer = true, .steps = kStandStill},
  };
  return kTimelines;
}
