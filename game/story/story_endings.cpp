// The endings: the helicopter's pick-up of the first two characters (15, 16), the third
// character's at the shop (140), and the staff roll after each (0).
#include <cstdio>

#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/data/user_files.h"
#include "game/story/scene_steps.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

namespace {

constexpr int kHangSheetSlot = 102;

}  // namespace

// ---- Scene 0: the staff roll ----

void StoryScene::EnterStaffRoll() {
  step_ = 0;
  page_ = 0;
  fade_ = fadeB_ = 0;
  stripY_ = 0;
  game.files.saveRecord[save_byte::kStaffRollSeen] = 1;
  char path[32];
  std::snprintf(path, sizeof path, kSavePathFormat, game.shell.saveSlot);
  WriteSaveRecord(path, 1);
  PlayBgm("bzx/staff.ogg", 3);
}

// A page: the names (fade B) rising on the right, the picture (fade A) on the left, and for
// the third character the times under it.
void StoryScene::DrawStaffRoll() {
  if (step_ >= 7) return;
  const int p = page_;
  SetDrawBlendMode(kBlendAlpha, fadeB_);
  if (p == 0) {
    DrawRectGraph(400, stripY_ + 250, 0, 0, 400, 200, graphs_[0], 1, 0);
  } else {
    DrawRectGraph(400, stripY_ + 300, 0, 100 * p, 400, 100, graphs_[0], 1, 0);
  }
  SetDrawBlendMode(kBlendAlpha, fade_);
  DrawRectGraph(100, 100, 280 * (p % 3), 200 * (p / 3), 280, 200, graphs_[1], 1, 0);
  if (game.shell.character == 2) {
    if (p >= 2 && p <= 6) {
      DrawRectGraph(45, 314, 0, 135 * (p - 2), 400, 135, graphs_[2], 1, 0);
    } else if (p == 7 || p == 8 || p == 10 || p == 11) {
      DrawRectGraph(45, 314, 400, 135 * (p - 7), 400, 135, graphs_[2], 1, 0);
    } else if (p == 9) {
      DrawRectGraph(45, 314, 400, 270, 400, 100, graphs_[2], 1, 0);
      DrawRectGraph(45, 444, 400, 135, 400, 37, graphs_[2], 1, 0);
      DrawRectGraph(45, 477, 400, 367, 400, 37, graphs_[2], 1, 0);
    }
  }
  SetDrawBlendMode(kBlendNone, 0);
}

// The next page starts over at step 0 (page 0 is two rows high, so page 1 is skipped); after
// the last the music fades.
void StoryScene::TurnPage() {
  if (page_ < 11) {
    stripY_ = 0;
    fadeB_ = 0;
    page_ = static_cast<int16_t>(page_ == 0 ? 2 : page_ + 1);
    step_ = 0;
    timer_ = 0;
  } else {
    volume_ = 255;
    NextStep();
  }
}

void StoryScene::LowerStaffMusic() {
  volume_ -= 2;
  SetMusicVolume(volume_);
  if (volume_ >= 2) return;
  StopMusic();
  game.shell.gameState = STATE_UNLOCK_NOTICE;
  game.shell.screenEntered = 0;
  DeleteStoryScene();
}

// ---- Scenes 15 and 16: the helicopter picks the player up ----

void StoryScene::EnterPickUp() {
  helicopter_[0] = 300;
  helicopter_[1] = -200;
  counters_[0] = counters_[1] = 0;
  sprite2_[1] = 0;
  picture_ = 0;
  PlayBgm("bzx/end.ogg", 3);
}

// Scene 15: the player hanging on, from step 5 the pilot, the one waving from the door and
// the helicopter with its rope (sprite 2's y its length), and in steps 16 .. 20 the view
// through the gap.
void StoryScene::DrawPickUp() {
  if (player.action == player_action::kNoGravity) {
    static constexpr int kX[4] = {600, 720, 840, 720};
    const int t = player.actionTimer;
    const int band = t <= 9 ? 0 : t <= 19 ? 1 : t <= 29 ? 2 : 3;
    DrawRectGraph(player.x - 60, player.y - 54, kX[band], 648, 120, 108, game.shell.graphs[kHangSheetSlot], 1, 0);
  }
  if (step_ >= 5) {
    static constexpr int kWave[4] = {207, 277, 347, 277};
    DrawRectGraph(helicopter_[0] + 34, helicopter_[1] + 57, 130, 336, 52, 72, graphs_[0], 1, 0);
    const int c = counters_[0];
    DrawRectGraph(helicopter_[0] + 84, helicopter_[1] + 61, kWave[c <= 2 ? 0 : c <= 5 ? 1 : c <= 8 ? 2 : 3], 336, 62,
                  78, graphs_[0], 1, 0);
    if (++counters_[0] > 12) counters_[0] = 0;
    DrawHelicopter();
    // The rope hangs from the door down to the ground.
    if (sprite2_[1] > 0 && step_ < 16) {
      DrawBox(helicopter_[0] + 105, helicopter_[1] + 150, helicopter_[0] + 107, helicopter_[1] + 150 + sprite2_[1],
              GetColor(200, 190, 150), 1);
    }
  }
  if (step_ >= 16 && step_ <= 20) {
    const int gap = picture_ >= 9 ? 4 : 1 + picture_ / 3;
    DrawGraph(0, 0, graphs_[gap], 0);
    DrawGraph(0, 0, graphs_[5], 1);
  }
}

// Scene 16: the player in the door from step 7, the pilot and the helicopter from step 2.
void StoryScene::DrawOtherSide() {
  if (step_ >= 7) {
    DrawDoorFigure();
    if (++fadeB_ > 12) fadeB_ = 0;
  }
  if (step_ >= 2) {
    DrawRectGraph(helicopter_[0] + 34, helicopter_[1] + 57, 130, 336, 52, 72, graphs_[0], 1, 0);
    DrawHelicopter();
  }
}

// ---- Scene 140: the third character's ending at the shop ----

void StoryScene::EnterShopEnding() {
  player.x = 240;
  player.y = -100;
  dotFaces_[0] = dotFaces_[1] = dotFaces_[2] = 0;
  sprite1_[0] = 440;
  sprite1_[1] = 240;
  sprite2_[0] = 260;
  sprite2_[1] = 190;
  sprite3_[0] = 60;
  sprite3_[1] = 190;
}

// The shop, the computer's screen, the third character (sprite 1), the supporting
// character (sprite 2), and from step 4 the one of dot face 2 (sprite 3), whose face 2 is
// her still cell with a small flower.
void StoryScene::DrawShopEnding() {
  DrawGraph(0, 0, graphs_[3], 0);
  Letterbox();
  DrawScreenFlicker(graphs_[4]);
  DrawDot(graphs_[0], 2, dotFaces_[0], sprite1_[0], sprite1_[1], 0, 0, 215, 200);
  DrawDot(graphs_[1], 2, dotFaces_[1], sprite2_[0], sprite2_[1], step_ >= 5 ? 1 : 0, 1, 235, 220);
  if (step_ < 4) return;
  if (step_ == 4) SetDrawBlendMode(kBlendAlpha, 4 * timer_ > 255 ? 255 : 4 * timer_);
  if (dotFaces_[2] < 2) {
    DrawDot(graphs_[2], 2, dotFaces_[2], sprite3_[0], sprite3_[1], 0, 2, 235, 220);
  } else {
    static constexpr int kFlower[4] = {0, 40, 80, 40};
    DrawRectGraph(sprite3_[0], sprite3_[1], 0, 500, 150, 250, graphs_[2], 1, 0);
    const int fx = sprite3_[0] + 55, fy = sprite3_[1] + 85;
    DrawRectGraph(fx, fy, 80, 80, 40, 40, graphs_[5], 1, 0);
    SetDrawBlendMode(kBlendAdd, 255);
    for (int i = 0; i < 3; ++i) DrawRectGraph(fx, fy, 80, 80, 40, 40, graphs_[5], 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
    DrawRectGraph(fx, fy, kFlower[flowerCounter_ / 8], 0, 40, 40, graphs_[5], 1, 0);
    if (++flowerCounter_ >= 32) flowerCounter_ = 0;
  }
  SetDrawBlendMode(kBlendNone, 0);
}

// ---- The timelines ----

namespace {

// The staff roll's alphas: up by 5 a frame to full, down by 5 to none; then the step ends.
void RaiseToFull(StoryScene& scene, int32_t& alpha) {
  alpha += 5;
  if (alpha < 251) return;
  alpha = 255;
  scene.NextStep();
}

void LowerToNone(StoryScene& scene, int32_t& alpha) {
  alpha -= 5;
  if (alpha >= 5) return;
  alpha = 0;
  scene.NextStep();
}

// The view moves down 5 a frame and sideways by dx, the player kept in place on the
// screen, until it reaches untilY.
void LowerView(StoryScene& scene, int untilY, int dx) {
  if (game.mission.scrollY >= untilY) {
    scene.NextStep();
    return;
  }
  game.mission.scrollX += dx;
  player.x -= dx;
  game.mission.scrollY += 5;
  player.y += 5;
}

// The player walks by dx to the helicopter's door at doorX and takes hold.
void WalkToDoor(StoryScene& scene, int dx, int doorX) {
  player.x += dx;
  if (++player.walkCounter > 49) player.walkCounter = 1;
  if (dx > 0 ? player.x + 20 <= doorX : player.x + 20 >= doorX) return;
  player.walkCounter = 0;
  player.action = player_action::kNoGravity;
  scene.NextStep();
}

}  // namespace

std::span<const scene_steps::Timeline> StoryScene::Endings() {
  using namespace scene_steps;
  using S = StoryScene;

  // Scene 0: each page fades in and out in steps 0 .. 6; step 6 turns to the next.
  static constexpr Step kStaffRoll[] = {
      Wait(51),
      Run([](S& s) { RaiseToFull(s, s.fade_); }),
      Run([](S& s) {
        --s.stripY_;
        RaiseToFull(s, s.fadeB_);
      }),
      Wait(201),
      Run([](S& s) {
        --s.stripY_;
        LowerToNone(s, s.fadeB_);
      }),
      Run([](S& s) { LowerToNone(s, s.fade_); }),
      Run([](S& s) { s.TurnPage(); }),
      Run([](S& s) { s.LowerStaffMusic(); }),
  };
  // Scene 15: the helicopter comes down to the first two characters' player, lowers its
  // rope and lifts her away.
  static constexpr Step kPickUp[] = {
      Run([](S& s) { LowerView(s, -100, 5); }),
      Wait(151),
      Script(28),
      Hold(),
      Run([](S& s) {
        ++s.timer_;
        if (s.timer_ == 100) PlaySoundHandle(s.sounds_[0], 3, 1);
        if (s.timer_ > 100) {
          SetSoundVolume(++s.volume_, s.sounds_[0]);
          if (s.volume_ >= 255) s.NextStep();
        }
      }),
      Run([](S& s) { MoveTo(s, s.helicopter_[1], 1, 81); }),
      Wait(101),
      Script(29),
      Hold(),
      Run([](S& s) { MoveTo(s, s.sprite2_[1], 2, 301); }),
      Run([](S& s) { WalkToDoor(s, 4, s.helicopter_[0] + 105); }),
      Wait(51),
      Run([](S& s) {
        ++game.mission.scrollY;
        if (game.mission.scrollY > 100 && game.mission.scrollY % 3 == 0) {
          ++s.helicopter_[1];
          ++player.y;
        }
        if (game.mission.scrollY > 200) s.NextStep();
      }),
      Script(30),
      Hold(),
      Wait(51),
      Wait(101).Before([](S& s) { ++s.picture_; }),
      Run([](S& s) {
        --player.y;
        if (--s.helicopter_[1] < 0) {
          StartTalk(26);
          s.NextStep();
        }
      }),
      Hold(),
      Run([](S& s) {
        --player.y;
        MoveTo(s, s.helicopter_[1], -1, -451);
      }),
      Run([](S& s) { MoveTo(s, s.picture_, -1, 0); }),
      Wait(51),
      Ending(),
  };
  // Scene 16: the helicopter comes down on the other side and takes the player in.
  static constexpr Step kOtherSide[] = {
      Run([](S& s) { LowerView(s, -300, -5); }),
      Wait(151).Then([](S& s) {
        PlaySoundHandle(s.sounds_[0], 3, 1);
        SetSoundVolume(s.volume_, s.sounds_[0]);
      }),
      Run([](S& s) {
        SetSoundVolume(++s.volume_ > 255 ? 255 : s.volume_, s.sounds_[0]);
        if (s.volume_ > 127 && ++s.helicopter_[1] > 290) s.NextStep();
      }),
      Script(46),
      Hold(),
      Wait(51),
      Run([](S& s) { WalkToDoor(s, -4, s.helicopter_[0] + 155); }),
      Wait(51),
      Run([](S& s) {
        ++game.mission.scrollY;
        if (game.mission.scrollY > 0 && game.mission.scrollY % 3 == 0) {
          --s.helicopter_[1];
          ++s.helicopter_[0];
        }
        if (game.mission.scrollY > 200) s.NextStep();
      }),
      Script(47),
      Hold(),
      Wait(51),
      Ending(),
  };
  // Scene 140: the third character meets the supporting characters again at the shop.
  static constexpr Step kShopEnding[] = {
      FadeIn(5).Then([](S&) { PlayBgm("evx/openning.ogg", 3); }),
      Wait(51),
      Script(140),
      Hold().Before([](S& s) { s.fade_ = 0; }),
      Wait(128).Before([](S& s) {
        if (s.timer_ == 0) PlaySoundHandle(s.sounds_[0], 1, 1);
      }),
      Script(141),
      Hold().Before([](S& s) { s.fade_ = 0; }),
      Ending(),
  };

  static constexpr Timeline kTimelines[] = {
      {.scene = 0,
       .enter = [](S& s) { s.EnterStaffRoll(); },
       .draw = [](S& s) { s.DrawStaffRoll(); },
       .steps = kStaffRoll},
      {.scene = 15,
       .holdsPlayer = true,
       .enter = [](S& s) { s.EnterPickUp(); },
       .draw = [](S& s) { s.DrawPickUp(); },
       .steps = kPickUp},
      {.scene = 16,
       .holdsPlayer = true,
       .enter =
           [](S& s) {
             s.helicopter_[0] = 150;
             s.helicopter_[1] = -200;
             PlayBgm("bzx/end.ogg", 3);
           },
       .draw = [](S& s) { s.DrawOtherSide(); },
       .steps = kOtherSide},
      {.scene = 140,
       .holdsPlayer = true,
       .enter = [](S& s) { s.EnterShopEnding(); },
       .draw = [](S& s) { s.DrawShopEnding(); },
       .steps = kShopEnding},
  };
  return kTimelines;
}
