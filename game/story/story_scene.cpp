#include "game/story/story_scene.h"

#include <cstdio>

#include "game/mission/hud.h"
#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "game/data/game_log.h"
#include "game/data/player.h"
#include "game/data/player_actions.h"
#include "game/story/event_script.h"
#include "game/story/scene_steps.h"
#include "runtime/api.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int kFadeDone = 250;
constexpr int kLoadingPictureSlot = 129;

struct SceneFiles {
  int scene;
  const char* graphs[6];
  const char* sounds[2];
};

// Scene 0's second picture depends on the character and is added by LoadResources.
constexpr SceneFiles kSceneFiles[] = {
    {0, {"evx/staff.png"}, {}},
    {2, {"evx/oruha_o.png", "evx/oruha_o2.png", "evx/tevani_o.png", "evx/zinzya.png", "evx/cha.png"}, {"evx/coin.wav"}},
    {3, {"evx/graider.png", "gsx/back03.png", "evx/moon.png"}, {"evx/wind.wav"}},
    {4, {"evx/heri.png", "gsx/back03.png"}, {"evx/heli.ogg", "evx/wind.wav"}},
    {5,
     {"evx/oruha_o.png", "evx/oruha_o2.png", "evx/tevani_o.png", "evx/zinzya.png", "evx/cha.png", "evx/meliko_o.png"},
     {}},
    {8, {"gsx/oruha1.png"}, {}},
    {10, {"gsx/oruha1.png"}, {}},
    {11, {}, {"evx/step.mp3"}},
    {12, {}, {"evx/step.mp3"}},
    {15,
     {"evx/heri.png", "evx/skima1.png", "evx/skima2.png", "evx/skima3.png", "evx/skima4.png", "evx/skima_sola.png"},
     {"evx/heli.ogg"}},
    {16, {"evx/heri.png"}, {"evx/heli.ogg"}},
    {101,
     {"evx/suvel_o.png", "evx/dunami_o.png", "evx/brastel2.png", "evx/pc.png", "gsx/tr_all.png"},
     {"evx/door.wav", "evx/pc_in.wav"}},
    {140,
     {"evx/suvel_o.png", "evx/dunami_o.png", "evx/pirel_o.png", "evx/brastel2.png", "evx/pc.png",
      "patch/enemy_mad2.png"},
     {"evx/door.wav"}},
};

// Scene 110's talk, by the character who sees it. A content choice of our data set: its
// trigger stands in the general cargo room of all three stories, and the one script the
// scene was made for (102) is the third character's shop talk, with her portraits, which
// would show in the other two stories' missions. Each character has her own talk instead.
constexpr int kStandStillTalks[3] = {41, 42, 43};

}  // namespace

namespace scene_steps {

void BlackBox() { DrawBox(0, 0, kW, kH, GetColor(0, 0, 0), 1); }

void BlackBoxAlpha(int alpha) {
  SetDrawBlendMode(kBlendAlpha, alpha);
  BlackBox();
  SetDrawBlendMode(kBlendNone, 0);
}

}  // namespace scene_steps

int IsKnownStoryScene(int scene) { return StoryScene::FindTimeline(scene) != nullptr ? 1 : 0; }

int StandStillTalkScript(int character) { return kStandStillTalks[character >= 0 && character < 3 ? character : 0]; }

std::vector<const char*> StorySceneFilePaths() {
  std::vector<const char*> paths = {"evx/staff_oruha.png", "evx/staff_tevani.png", "evx/staff_suvel.png",
                                    "evx/staff_time.png",  "evx/openning.ogg",     "bzx/wind.ogg",
                                    "bzx/staff.ogg",       "bzx/end.ogg",          "bzx/event.ogg"};
  for (const SceneFiles& f : kSceneFiles) {
    for (const char* g : f.graphs) {
      if (g != nullptr) paths.push_back(g);
    }
    for (const char* s : f.sounds) {
      if (s != nullptr) paths.push_back(s);
    }
  }
  return paths;
}

// The scene ends itself from inside its own per-frame function (a hand-over, the way back to
// play, an ending's close), so it is retired rather than freed at once.
void DeleteStoryScene() { game.storyScene.Retire(); }

StoryScene::StoryScene(int32_t scene) : scene_(scene) { LoadResources(); }

StoryScene::~StoryScene() {
  for (int32_t& g : graphs_) {
    if (g > 0) DeleteGraph(g);
    g = 0;
  }
  for (int32_t& s : sounds_) {
    if (s > 0) DeleteSound(s, 0);
    s = 0;
  }
}

void StoryScene::LoadResources() {
  // The opening is made by the new-game setup's own per-frame function: the setup leaves its
  // slot now and is freed at the end of the frame, once that function has returned.
  game.newGameSetup.Retire();
  LoadScreenGraphics();
  for (const SceneFiles& f : kSceneFiles) {
    if (f.scene != scene_) continue;
    for (int i = 0; i < 6 && f.graphs[i] != nullptr; ++i) graphs_[i] = LoadGraph(f.graphs[i], 0);
    for (int i = 0; i < 2 && f.sounds[i] != nullptr; ++i) sounds_[i] = LoadSound(f.sounds[i], 3, -1);
  }
  if (scene_ == 0) {
    static constexpr const char* kStaff[3] = {"evx/staff_oruha.png", "evx/staff_tevani.png", "evx/staff_suvel.png"};
    graphs_[1] = LoadGraph(kStaff[game.shell.character < 3 ? game.shell.character : 0], 0);
    graphs_[2] = LoadGraph("evx/staff_time.png", 0);
  }
  if (scene_ == 4 || scene_ == 15 || scene_ == 16) volume_ = 0;
}

void StoryScene::NextStep() {
  ++step_;
  timer_ = 0;
}

void StoryScene::SetPortrait(int16_t who, uint16_t face) {
  if (game.shell.character == 2) who = static_cast<int16_t>(who - 2);
  dotFaces_[who == 0 ? 0 : who == 1 ? 1 : 2] = face;
}

void StoryScene::DrawHelicopter() {
  const int g = graphs_[0], x = helicopter_[0], y = helicopter_[1];
  DrawRectGraph(x, y, 0, 0, 442, 177, g, 1, 0);
  SetDrawBlendMode(kBlendAlpha, rotor_ % 2 == 1 ? 255 : 214);
  DrawRectGraph(x - 120, y + 10, 0, 289, 512, 31, g, 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  DrawRectGraph(x - 120, y + 10, 0, rotor_ <= 2 ? 184 : rotor_ <= 5 ? 219 : 254, 512, 31, g, 1, 0);
  if (++rotor_ > 9) rotor_ = 0;
  SetDrawBlendMode(kBlendAlpha, tailRotor_ % 2 == 1 ? 96 : 148);
  DrawRectGraph(x + 360, y + 30, 0, 424, 90, 90, g, 1, 0);
  SetDrawBlendMode(kBlendNone, 0);
  DrawRectGraph(x + 360, y + 30, tailRotor_ <= 1 ? 100 : tailRotor_ <= 3 ? 200 : tailRotor_ <= 5 ? 300 : 400, 424,
                90, 90, g, 1, 0);
  if (++tailRotor_ > 8) tailRotor_ = 0;
}

// ---- The timeline player ----

const scene_steps::Timeline* StoryScene::FindTimeline(int scene) {
  for (std::span<const scene_steps::Timeline> file : {Openings(), MissionScenes(), Endings()}) {
    for (const scene_steps::Timeline& t : file) {
      if (t.scene == scene) return &t;
    }
  }
  return nullptr;
}

void StoryScene::Update(int) {
  const scene_steps::Timeline* timeline = FindTimeline(scene_);
  if (timeline == nullptr) {
    // A scene without steps would never end and hold its caller: it ends at once. On the
    // campaign's scene-only state the stage loader takes over, inside a mission play goes on.
    char what[48];
    std::snprintf(what, sizeof what, "story scene %d has no steps; it ends at once", scene_);
    ReportFileNote("story", what);
    const bool campaign = game.shell.gameState == STATE_EVENT_ONLY;
    if (campaign) {
      HandOver(-1);
    } else {
      ReturnToPlay();
    }
    return;
  }
  if (entering_ != 0) {
    if (timeline->holdsPlayer) player.locked = 1;
    entering_ = 0;
    if (timeline->enter != nullptr) timeline->enter(*this);
  }
  if (timeline->draw != nullptr) timeline->draw(*this);
  const size_t last = timeline->steps.size() - 1;
  RunStep(timeline->steps[static_cast<size_t>(step_) < last ? static_cast<size_t>(step_) : last]);
}

void StoryScene::RunStep(const scene_steps::Step& step) {
  using enum scene_steps::Kind;
  if (step.before != nullptr) step.before(*this);
  switch (step.kind) {
    case kRelease: ReturnToPlay(); return;
    case kEnding: FinishEnding(); return;
    case kRun: step.run(*this); return;
    default: break;
  }
  if (!StepEnds(step)) return;
  NextStep();
  if (step.then != nullptr) step.then(*this);
}

bool StoryScene::StepEnds(const scene_steps::Step& step) {
  using enum scene_steps::Kind;
  switch (step.kind) {
    case kFadeIn:
      scene_steps::BlackBoxAlpha(255 - fade_);
      fade_ += step.n;
      return fade_ >= kFadeDone;
    case kFadeOut:
      scene_steps::BlackBoxAlpha(fade_ > 255 ? 255 : fade_);
      fade_ += step.n;
      return fade_ >= kFadeDone;
    case kWait: return ++timer_ >= step.n;
    case kScript: return scene_steps::StartTalk(step.n);
    // A talk scene that could not be created would hold the scene for good.
    case kHold: return !game.eventPlayer;
    case kDip:
      scene_steps::BlackBoxAlpha(fadeB_ > 255 ? 255 : fadeB_);
      fadeB_ += 30;
      return fadeB_ >= 256;
    case kDipBack:
      scene_steps::BlackBoxAlpha(fadeB_ > 255 ? 255 : fadeB_ < 0 ? 0 : fadeB_);
      fadeB_ -= 30;
      return fadeB_ < 0;
    default: return true;
  }
}

void StoryScene::ReturnToPlay() {
  DeleteStoryScene();
  PlayStageBgm();
  player.locked = 0;
  player.fireHeld = 1;  // the confirm that closed the last talk is no shot
  game.mission.openingScenePending = 0;
}

void StoryScene::HandOver(int nextScene) {
  game.shell.screenEntered = 0;
  StopMusic();
  scene_steps::BlackBox();
  DrawGraph(520, 420, game.shell.graphs[kLoadingPictureSlot], 1);
  DeleteStoryScene();
  if (nextScene >= 0) {
    game.storyScene.Create(nextScene);
  } else {
    game.shell.gameState = STATE_STAGE_LOAD;
    game.mission.openingScenePending = 1;
  }
}

void StoryScene::FinishEnding() {
  ++timer_;
  scene_steps::BlackBoxAlpha(2 * timer_ > 255 ? 255 : 2 * timer_);
  if (timer_ < 128) return;
  StopMusic();
  game.shell.gameState = STATE_ENDING_START;
  game.shell.screenEntered = 0;
  DeleteStoryScene();
}

void StoryScene::Land() {
  if (player.flight == Flight::kFall) return;
  PlaySoundHandle(sounds_[0], 1, 1);
  player.action = player_action::kLanded;
  player.actionTimer = 0;
  NextStep();
}

// ---- Drawing shared by the scenes ----

void StoryScene::Letterbox() {
  DrawBox(0, 0, kW, 100, GetColor(0, 0, 0), 1);
  DrawBox(0, 500, kW, kH, GetColor(0, 0, 0), 1);
}

void StoryScene::DrawDot(int sheet, int kind, int face, int x, int y, int mirror, int b, int period, int blinkStart) {
  // Open, half and closed cells per face; kind 0 the first character's sheet, 1 the
  // second's, 2 a sheet with one row of three cells per face.
  static constexpr int kOruha[3][6] = {{0, 0, 150, 0, 300, 0}, {450, 0, 600, 0, 0, 250}, {150, 250, 300, 250, 450, 250}};
  static constexpr int kTevani[6][6] = {{450, 0, 600, 0, 750, 0},       {0, 0, 150, 0, 300, 0},
                                        {0, 250, 150, 250, 300, 250},   {450, 250, 600, 250, 750, 250},
                                        {0, 500, 150, 500, 300, 500},   {450, 500, 600, 500, 750, 500}};
  int cells[6];
  if (kind == 0) {
    if (face > 2) return;
    for (int i = 0; i < 6; ++i) cells[i] = kOruha[face][i];
  } else if (kind == 1) {
    if (face > 5) return;
    for (int i = 0; i < 6; ++i) cells[i] = kTevani[face][i];
  } else {
    const int row[6] = {0, 250 * face, 150, 250 * face, 300, 250 * face};
    for (int i = 0; i < 6; ++i) cells[i] = row[i];
  }
  int& c = blink_[b];
  int which = 0;
  if (c >= blinkStart) which = c < blinkStart + 5 ? 1 : c < blinkStart + 10 ? 2 : 1;
  if (++c > period) c = 0;
  DrawRectGraph(x, y, cells[2 * which], cells[2 * which + 1], 150, 250, sheet, 1, mirror);
}

void StoryScene::DrawDoorFigure() {
  static constexpr int kX[4] = {0, 120, 240, 120};
  const int band = fadeB_ <= 2 ? 0 : fadeB_ <= 5 ? 1 : fadeB_ <= 8 ? 2 : 3;
  DrawRectGraph(helicopter_[0] + 65, helicopter_[1] + 45, kX[band], 0, 120, 108,
                game.shell.graphs[scene_steps::kPlayerSheetSlot], 1, 1);
}

void StoryScene::DrawScreenFlicker(int sheet) {
  DrawRectGraph(502, 200, 0, 0, 47, 46, sheet, 1, 0);
  if (GetRandom(10) < 4) {
    SetDrawBlendMode(kBlendAdd, 128);
    DrawRectGraph(502, 200, 50, 0, 65, 70, sheet, 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  }
  if (GetRandom(10) > 8) {
    SetDrawBlendMode(kBlendAdd, 64);
    DrawRectGraph(502, 200, 50, 0, 65, 70, sheet, 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  }
}
