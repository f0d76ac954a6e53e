// The story scenes' timelines: each scene is a table of steps, and StoryScene::Update plays
// the current one every frame. A step is one of the common kinds below, or a scene's own
// frame of work (`Run`) that moves the scene on itself. Only the story scenes include this.
#pragma once
#include <cstdint>
#include <span>

#include "game/data/game_data.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"

namespace scene_steps {

// What a scene does at a point of its timeline; it gets the scene itself.
using Action = void (*)(StoryScene& scene);

// A = the black fade's alpha, T = the step's frame count, B = the second alpha (fade B).
enum class Kind : uint8_t {
  kFadeIn,   // the black box at 255 − A, A + n; ends when A reaches 250
  kFadeOut,  // the black box at A, A + n; ends when A reaches 250
  kWait,     // T + 1; ends when T reaches n
  kScript,   // starts talk n; ends at once, or once no other talk runs
  kHold,     // ends when the talk has ended (its "end" moves the scene on, or it never started)
  kNext,     // ends at once
  kDip,      // the black box at B, B + 30; ends when B reaches 256
  kDipBack,  // the black box at B, B − 30; ends when B is below 0
  kRelease,  // an in-mission scene ends: play goes on
  kEnding,   // an ending goes black, then to the ending start
  kRun,      // `run` every frame; it moves the scene on (or ends it) itself
};

struct Step {
  Kind kind = Kind::kNext;
  int n = 0;
  // Every frame, ahead of the step's own work.
  Action before = nullptr;
  // Once, when the step has ended and the scene has moved on to the next.
  Action then = nullptr;
  Action run = nullptr;

  constexpr Step Before(Action a) const {
    Step s = *this;
    s.before = a;
    return s;
  }
  constexpr Step Then(Action a) const {
    Step s = *this;
    s.then = a;
    return s;
  }
};

constexpr Step FadeIn(int rate) { return {Kind::kFadeIn, rate}; }
constexpr Step FadeOut(int rate) { return {Kind::kFadeOut, rate}; }
constexpr Step Wait(int frames) { return {Kind::kWait, frames}; }
constexpr Step Script(int number) { return {Kind::kScript, number}; }
constexpr Step Hold() { return {Kind::kHold}; }
constexpr Step Next() { return {Kind::kNext}; }
constexpr Step Dip() { return {Kind::kDip}; }
constexpr Step DipBack() { return {Kind::kDipBack}; }
constexpr Step Release() { return {Kind::kRelease}; }
constexpr Step Ending() { return {Kind::kEnding}; }
constexpr Step Run(Action a) { return {.kind = Kind::kRun, .run = a}; }

// A scene: its first frame's set-up, what it draws every frame ahead of its step, and its
// steps; from the last step on the scene stays on the last.
struct Timeline {
  int scene = 0;
  // The scenes inside a mission take the player under scene control on their first frame.
  bool holdsPlayer = false;
  Action enter = nullptr;
  Action draw = nullptr;
  std::span<const Step> steps;
};

// Starts talk `number`, whose "end" moves the scene on; false while another talk holds the
// slot. That one is a mission's talk, begun at a trigger the held player fell onto: replaced,
// it would never reach the end that lifts its pause, and the mission would stay paused.
inline bool StartTalk(int number) {
  if (game.eventPlayer) return false;
  game.eventPlayer.Create(number, kEndModeStoryScene);
  return true;
}

// Moves `value` by `by` a frame; once it has reached `to` (at or past it, the way it moves)
// the scene moves on and the result is true.
inline bool MoveTo(StoryScene& scene, int32_t& value, int by, int to) {
  value += by;
  if (by > 0 ? value < to : value > to) return false;
  scene.NextStep();
  return true;
}

// The first player sprite sheet's slot in game.shell.graphs: the figure in the helicopter's door
// and the one falling.
constexpr int kPlayerSheetSlot = 100;

// The whole screen black, at full strength or under alpha blending.
void BlackBox();
void BlackBoxAlpha(int alpha);

}  // namespace scene_steps
