// The story-scene player: the campaign's scripted scenes (openings, in-mission scenes,
// endings, the staff roll), each a table of steps (scene_steps.h) played one frame at a time;
// a step lasts a number of frames or until the talk scene it started reaches its "end".
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace scene_steps {
struct Step;
struct Timeline;
}  // namespace scene_steps

// 1 when scene is one this player has steps for.
int IsKnownStoryScene(int scene);
// Every picture, sound and music file the scenes load or play.
std::vector<const char*> StorySceneFilePaths();
// The talk that scene 110 starts once the player stands still: each character has her own
// (the third hears it by radio).
int StandStillTalkScript(int character);

class StoryScene {
 public:
  explicit StoryScene(int32_t scene);
  ~StoryScene();
  StoryScene(const StoryScene&) = delete;
  StoryScene& operator=(const StoryScene&) = delete;

  void LoadResources();
  void NextStep();
  void SetPortrait(int16_t who, uint16_t face);
  void DrawHelicopter();
  void Update(int pad);

  int scene() const { return scene_; }
  int step() const { return step_; }
  int timer() const { return timer_; }
  int dotFace(int i) const { return dotFaces_[i]; }
  int graph(int i) const { return graphs_[i]; }
  int sound(int i) const { return sounds_[i]; }

 private:
  friend int IsKnownStoryScene(int scene);

  // The timelines (scene_steps.h), by file: the openings, the scenes inside missions, the
  // endings and the staff roll.
  static std::span<const scene_steps::Timeline> Openings();
  static std::span<const scene_steps::Timeline> MissionScenes();
  static std::span<const scene_steps::Timeline> Endings();
  static const scene_steps::Timeline* FindTimeline(int scene);

  // One frame of a step. The steps that end the scene return as soon as it is gone.
  void RunStep(const scene_steps::Step& step);
  bool StepEnds(const scene_steps::Step& step);

  // How the scenes end: play goes on, the next scene or the stage loader takes over, or the
  // ending start does.
  void ReturnToPlay();
  void HandOver(int nextScene);
  void FinishEnding();
  // Moves on once the dropped player stands: the landing sound and pose.
  void Land();

  // Drawing shared by several scenes.
  void Letterbox();
  void DrawDot(int sheet, int kind, int face, int x, int y, int mirror, int blinkIndex, int period, int blinkStart);
  void DrawDoorFigure();
  void DrawScreenFlicker(int sheet);

  // The openings' own (story_openings.cpp).
  void EnterShrine();
  void DrawShrine();
  void DrawWalker(int sheet, int x, int y);
  void EnterGlider();
  void DrawGlider();
  void EnterHelicopterDrop();
  void DrawHelicopterDrop();
  void WindStreaks();
  void DrawFallingFigure(int mirror);
  void Fall(int dx);
  void EnterShop();
  void DrawShop();

  // The in-mission scenes' own (story_mission_scenes.cpp).
  void EnterWalkIn();
  void DrawWalkIn();
  void DrawFirstCharacterStanding(int x, int y, int mirror);

  // The endings' own (story_endings.cpp).
  void EnterStaffRoll();
  void DrawStaffRoll();
  void TurnPage();
  void LowerStaffMusic();
  void EnterPickUp();
  void DrawPickUp();
  void DrawOtherSide();
  void EnterShopEnding();
  void DrawShopEnding();

  int32_t entering_ = 1;
  int32_t scene_ = 0;
  int32_t graphs_[10] = {};
  int32_t sounds_[10] = {};
  int32_t volume_ = 0;
  int16_t step_ = 0;
  int32_t timer_ = 0;
  int16_t page_ = 0;
  int32_t fade_ = 0;
  int32_t counter2_ = 0;
  int32_t fallSpeed_ = 0;
  int32_t fallFrames_ = 0;
  int32_t background_[4] = {};
  int32_t sprite1_[2] = {};
  int32_t sprite2_[2] = {};
  int32_t sprite3_[2] = {};
  int32_t fadeB_ = 0;
  int32_t counters_[2] = {};
  int32_t blink_[5] = {};
  int32_t helicopter_[2] = {};
  int32_t rotor_ = 0, tailRotor_ = 0;
  int32_t picture_ = 0;
  uint16_t dotFaces_[3] = {};
  int32_t flowerCounter_ = 0;
  // Frames of the glider's bob and the strip offset of the staff roll.
  int32_t bob_ = 0, bobMoves_ = 0;
  int32_t stripY_ = 0;
};

// Empties game.storyScene's slot; its object is freed at the end of the frame.
void DeleteStoryScene();
