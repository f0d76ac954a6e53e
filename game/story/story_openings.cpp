// The campaign's openings: the first character's new game (scenes 1, 2 and 3, then her
// first mission), the second's (5 and 4) and the third's at the shop (101).
#include "game/mission/effects.h"
#include "game/mission/shots.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/story/scene_steps.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"

// ---- Scenes 2 and 5: the shrine ----

void StoryScene::EnterShrine() {
  sprite1_[0] = 260;
  sprite1_[1] = 210;
  sprite2_[0] = 420;
  sprite2_[1] = 260;
}

// The first character at sprite 1, the second at sprite 2, and in scene 5 the supporting
// character who appears at the end.
void StoryScene::DrawShrine() {
  const bool second = scene_ == 5;
  // The steps at which the first character stands still and walks off.
  const int stillStep = second ? 5 : 11, walkStep = second ? 6 : 12;
  DrawGraph(0, 50, graphs_[3], 0);
  DrawGraph(400, 350, graphs_[4], 1);
  if (step_ < stillStep) {
    DrawDot(graphs_[0], 0, dotFaces_[0], sprite1_[0], sprite1_[1], 0, 0, 215, 200);
  } else if (step_ == stillStep) {
    DrawRectGraph(sprite1_[0], sprite1_[1], 0, 0, 150, 250, graphs_[1], 1, 0);
  } else if (step_ == walkStep) {
    DrawWalker(graphs_[1], sprite1_[0], sprite1_[1]);
  }
  DrawDot(graphs_[2], 1, dotFaces_[1], sprite2_[0], sprite2_[1], 0, 1, 235, 220);
  if (second && step_ >= 9) {
    static constexpr int kCells[3][2] = {{0, 0}, {250, 0}, {0, 250}};
    const int i = counters_[1] <= 7 ? 0 : counters_[1] <= 15 ? 1 : 2;
    if (step_ == 9) SetDrawBlendMode(kBlendAlpha, blink_[3] > 255 ? 255 : blink_[3]);
    DrawRectGraph(100, 280, kCells[i][0], kCells[i][1], 250, 250, graphs_[5], 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
    if (++counters_[1] > 24) counters_[1] = 0;
  }
  Letterbox();
}

void StoryScene::DrawWalker(int sheet, int x, int y) {
  static constexpr int kCells[8][2] = {{0, 250}, {150, 250}, {300, 250}, {450, 250},
                                       {600, 250}, {0, 500}, {150, 500}, {300, 500}};
  const int i = fadeB_ / 6 > 7 ? 7 : fadeB_ / 6;
  DrawRectGraph(x, y, kCells[i][0], kCells[i][1], 150, 250, sheet, 1, 0);
  if (++fadeB_ > 48) fadeB_ = 0;
}

// ---- Scene 3: the glider ----

void StoryScene::EnterGlider() {
  background_[0] = 0;
  background_[2] = 800;
  sprite1_[0] = -400;
  sprite1_[1] = 0;
  PlayBgm("bzx/wind.ogg", 3);
}

// The sky scrolling by, the moon, the glider (sprite 1) bobbing once it flies, and from step
// 9 the figure falling from it (sprite 2).
void StoryScene::DrawGlider() {
  DrawGraph(background_[0], 0, graphs_[1], 0);
  DrawGraph(background_[2], 0, graphs_[1], 0);
  DrawGraph(0, 0, graphs_[2], 1);
  const int col = fadeB_ <= 7 ? 0 : fadeB_ <= 15 ? 200 : 400;
  int cx = col, cy = 0;
  if (step_ <= 2) {
    if (game.shell.costume == 1) cx = 400, cy = 400;
  } else if (step_ <= 8) {
    cy = game.shell.costume == 1 ? 600 : 200;
  } else {
    cx = 0;
    cy = 400;
  }
  DrawRectGraph(sprite1_[0], sprite1_[1], cx, cy, 200, 200, graphs_[0], 1, 0);
  if (step_ >= 9) DrawFallingFigure(0);
  if (++fadeB_ > 24) fadeB_ = 0;
  if (step_ >= 3) {
    if (++bob_ > 100) bob_ = 0;
    if (bob_ % 10 == 0) {
      sprite1_[1] += bobMoves_ < 8 ? 1 : -1;
      if (++bobMoves_ >= 17) bobMoves_ = 0;
    }
  }
  WindStreaks();
  const int scroll = step_ <= 2 ? 1 : 2;
  for (int i = 0; i < 4; i += 2) {
    background_[i] -= scroll;
    if (background_[i] <= -800) background_[i] += 1600;
  }
}

void StoryScene::DrawFallingFigure(int mirror) {
  static constexpr int kX[4] = {480, 600, 720, 600};
  const int band = fadeB_ / 10 > 3 ? 3 : fadeB_ / 10;
  DrawRectGraph(sprite2_[0], sprite2_[1], kX[band], 324, 120, 108, Graph(scene_steps::kPlayerSheetSlot), 1, mirror);
}

void StoryScene::WindStreaks() {
  for (int kind = effect_kind::kBannerShort; kind <= effect_kind::kBannerLong; ++kind) {
    if (GetRandom(10) == kind - 7) {
      SpawnEffect(kind, 0, 1200, GetRandom(580), GetRandom(20) + 10, GetRandom(127) + 128);
      break;
    }
  }
  UpdateEffects();
}

// The figure (sprite 2) drops away, drifting by dx: slowly for 100 frames, then faster.
void StoryScene::Fall(int dx) {
  sprite2_[1] += fallSpeed_;
  ++fallFrames_;
  if (fallFrames_ < 100) {
    if (fallFrames_ % 5 == 0) sprite2_[0] += dx, ++sprite2_[1];
  } else {
    if (fallFrames_ % 20 == 0 && fallSpeed_ < 10) ++fallSpeed_;
    if (fallFrames_ % 5 == 0) sprite2_[0] += dx;
  }
  if (sprite2_[1] >= 1001) {
    fade_ = 0;
    NextStep();
  }
}

// ---- Scene 4: the helicopter drop ----

void StoryScene::EnterHelicopterDrop() {
  step_ = 0;
  background_[0] = 0;
  background_[2] = 800;
  fadeB_ = 0;
  helicopter_[0] = 950;
  helicopter_[1] = 50;
}

// The sky scrolling by, the helicopter with its pilot, the player standing in its door
// before step 8 and falling from it (sprite 2) from step 8.
void StoryScene::DrawHelicopterDrop() {
  for (int i = 0; i < 4; i += 2) {
    DrawGraph(background_[i], 0, graphs_[1], 0);
    if (--background_[i] <= -800) background_[i] = 800;
  }
  DrawRectGraph(helicopter_[0] + 34, helicopter_[1] + 57, 130, 336, 52, 72, graphs_[0], 1, 0);
  if (step_ < 8) DrawDoorFigure();
  DrawHelicopter();
  if (step_ >= 8) {
    static constexpr int kX[4] = {480, 600, 720, 600};
    const int band = fadeB_ <= 2 ? 0 : fadeB_ <= 5 ? 1 : fadeB_ <= 8 ? 2 : 3;
    DrawRectGraph(sprite2_[0], sprite2_[1], kX[band], 324, 120, 108, Graph(scene_steps::kPlayerSheetSlot), 1, 1);
  }
  if (++fadeB_ > 12) fadeB_ = 0;
  WindStreaks();
}

// ---- Scene 101: the third character at the shop ----

void StoryScene::EnterShop() {
  dotFaces_[0] = dotFaces_[1] = dotFaces_[2] = 0;
  sprite1_[0] = 200;
  sprite1_[1] = 210;
  sprite2_[0] = 170;
  sprite2_[1] = 210;
  PlayBgm("evx/openning.ogg", 3);
}

// The shop, the computer's screen, the third character (sprite 1) from step 4, the
// supporting character (sprite 2) from step 9, and from step 14 the transport's glow.
void StoryScene::DrawShop() {
  DrawGraph(0, 0, graphs_[2], 0);
  Letterbox();
  DrawScreenFlicker(graphs_[3]);
  if (step_ >= 4) {
    int alpha = 255;
    if (step_ == 4 || step_ == 8) alpha = 4 * timer_;
    if (step_ == 7) alpha = 255 - 4 * timer_;
    SetDrawBlendMode(kBlendAlpha, alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    DrawDot(graphs_[0], 2, dotFaces_[0], sprite1_[0], sprite1_[1], step_ < 8 ? 1 : 0, 0, 215, 200);
    SetDrawBlendMode(kBlendNone, 0);
  }
  if (step_ >= 9) {
    SetDrawBlendMode(kBlendAlpha, step_ == 9 ? (4 * timer_ > 255 ? 255 : 4 * timer_) : 255);
    DrawDot(graphs_[1], 2, dotFaces_[1], sprite2_[0], sprite2_[1], 0, 1, 235, 220);
    SetDrawBlendMode(kBlendNone, 0);
  }
  if (step_ >= 14) {
    const int c = counter2_, x = sprite1_[0], y = sprite1_[1];
    SetDrawBlendMode(kBlendAdd, 16);
    for (int i = 0; i < c / 10 + 1; ++i) {
      DrawRectGraphStretched(x + 60 - 6 * c, y + 60 - 6 * c, x + 120 + 6 * c, y + 120 + 6 * c, 367, 13, 310, 317,
                             graphs_[4], 1);
    }
    SetDrawBlendMode(kBlendNone, 0);
  }
}

// ---- The timelines ----

std::span<const scene_steps::Timeline> StoryScene::Openings() {
  using namespace scene_steps;
  using S = StoryScene;
  static constexpr Action kOpeningMusic = [](S&) { PlayBgm("evx/openning.ogg", 3); };
  // The first character stops (sprite 1 raised to her still cell), then walks off.
  static constexpr Action kStandStill = [](S& s) { s.sprite1_[1] = 140; };
  static constexpr Action kStartWalk = [](S& s) { s.fadeB_ = 0; };
  static constexpr Action kWalkOff = [](S& s) { MoveTo(s, s.sprite1_[0], -3, -251); };
  // Scene 101: the door's sound as a character comes in.
  static constexpr Action kDoorSound = [](S& s) {
    if (s.timer_ == 0) PlaySoundHandle(s.sounds_[0], 1, 1);
  };

  // Scene 1: the first character's new game opens with a talk.
  static constexpr Step kFirstNewGame[] = {
      FadeIn(5),
      Wait(51),
      Script(1),
      Hold(),
      FadeOut(5).Then([](S& s) {
        game.mission.openingScenePending = 1;
        s.HandOver(2);
      }),
  };
  // Scene 2: the first character at the shrine, with the coin in the dark between the talks.
  static constexpr Step kFirstShrine[] = {
      FadeIn(5).Then(kOpeningMusic),
      Wait(51),
      Script(2),
      Hold(),
      FadeOut(20),
      Run([](S& s) {
        BlackBox();
        if (++s.timer_ == 40) PlaySoundHandle(s.sounds_[0], 1, 1);
        if (s.timer_ >= 101) {
          s.fade_ = 0;
          s.NextStep();
        }
      }),
      FadeIn(20),
      Wait(51),
      Script(7),
      Hold(),
      Wait(31).Then(kStandStill),
      Wait(51).Then(kStartWalk),
      Run(kWalkOff),
      Script(8),
      Hold(),
      FadeOut(5).Then([](S& s) { s.HandOver(3); }),
  };
  // Scene 3: the glider flies in; the first character jumps.
  static constexpr Step kGlider[] = {
      FadeIn(5),
      Wait(151),
      Run([](S& s) { MoveTo(s, s.sprite1_[0], 20, 1001); }),
      Next(),
      Run([](S& s) { MoveTo(s, s.sprite1_[0], -5, 400); }),
      Script(3),
      Hold(),
      Run([](S& s) { MoveTo(s, s.sprite1_[0], -1, 250); }),
      Wait(201).Then([](S& s) {
        s.sprite2_[0] = s.sprite1_[0] + 65;
        s.sprite2_[1] = s.sprite1_[1] + 75;
        PlaySoundHandle(s.sounds_[0], 1, 1);
      }),
      Run([](S& s) { s.Fall(-1); }),
      FadeOut(5).Then([](S& s) { s.HandOver(-1); }),
  };
  // Scene 4: the helicopter flies in with the second character, who jumps.
  static constexpr Step kHelicopterDrop[] = {
      FadeIn(5),
      Wait(101),
      Run([](S& s) {
        ++s.timer_;
        if (s.timer_ == 100) PlayMusicFile("evx/heli.ogg", 3);
        if (s.timer_ > 100) {
          SetMusicVolume(++s.volume_);
          if (s.volume_ >= 255) s.NextStep();
        }
      }),
      Run([](S& s) { MoveTo(s, s.helicopter_[0], -2, 269); }),
      Wait(81),
      Script(5),
      Hold(),
      Wait(81).Then([](S& s) {
        PlaySoundHandle(s.sounds_[1], 1, 1);
        s.sprite2_[0] = s.helicopter_[0] + 65;
        s.sprite2_[1] = s.helicopter_[1] + 45;
      }),
      Run([](S& s) { s.Fall(1); }),
      FadeOut(5).Then([](S& s) {
        game.shell.area = 2;
        game.shell.subStage = 4;
        s.HandOver(-1);
      }),
  };
  // Scene 5: the second character at the shrine; the supporting character appears.
  static constexpr Step kSecondShrine[] = {
      FadeIn(5).Then(kOpeningMusic),
      Wait(51),
      Script(7),
      Hold().Before([](S& s) { s.fade_ = 0; }),
      Wait(51).Then(kStandStill),
      Wait(51).Then(kStartWalk),
      Run(kWalkOff),
      Script(8),
      Hold().Before([](S& s) { s.fade_ = s.fadeB_ = s.blink_[3] = 0; }),
      Run([](S& s) { MoveTo(s, s.blink_[3], 10, 251); }),
      Script(4),
      Hold(),
      FadeOut(5).Then([](S& s) { s.HandOver(4); }),
  };
  // Scene 101: the third character and the supporting character meet at the shop; the
  // transport takes the third character to her first mission.
  static constexpr Step kShop[] = {
      FadeIn(5),
      Wait(51),
      Script(101),
      Hold().Before([](S& s) { s.fade_ = s.timer_ = 0; }),
      Wait(128).Before(kDoorSound),
      Script(102),
      Hold(),
      Wait(65).Then([](S& s) { s.sprite1_[0] = 400; }),
      Wait(65),
      Wait(128).Before(kDoorSound),
      Script(103),
      Hold().Before([](S& s) { s.fade_ = 0; }),
      Script(104),
      Hold().Before([](S& s) { s.fade_ = s.timer_ = s.counter2_ = 0; }),
      Run([](S& s) {
        if (s.timer_++ == 0) PlaySoundHandle(s.sounds_[1], 1, 1);
        if (++s.counter2_ >= 255) s.NextStep();
      }),
      FadeOut(5).Before([](S& s) { ++s.counter2_; }).Then([](S& s) {
        game.shell.area = 0;
        game.shell.subStage = 0;
        game.shell.missionNumber = 1;
        // The first mission starts as every mission of the story does: with its own loadout,
        // the unlocked bonus gadgets and the run's counters cleared.
        GiveMissionStartLoadout(1);
        s.HandOver(-1);
      }),
  };

  static constexpr Action kDrawShrine = [](S& s) { s.DrawShrine(); };
  static constexpr Timeline kTimelines[] = {
      {.scene = 1, .steps = kFirstNewGame},
      {.scene = 2, .enter = [](S& s) { s.EnterShrine(); }, .draw = kDrawShrine, .steps = kFirstShrine},
      {.scene = 3, .enter = [](S& s) { s.EnterGlider(); }, .draw = [](S& s) { s.DrawGlider(); }, .steps = kGlider},
      {.scene = 4,
       .enter = [](S& s) { s.EnterHelicopterDrop(); },
       .draw = [](S& s) { s.DrawHelicopterDrop(); },
       .steps = kHelicopterDrop},
      {.scene = 5, .enter = [](S& s) { s.EnterShrine(); }, .draw = kDrawShrine, .steps = kSecondShrine},
      {.scene = 101, .enter = [](S& s) { s.EnterShop(); }, .draw = [](S& s) { s.DrawShop(); }, .steps = kShop},
  };
  return kTimelines;
}
