// A seeded random player that hunts for states a player can get stuck in. It presses the keys
// a person presses, as a person holds them (taps, holds of 0.2-2 s, a direction with jump,
// fire, interact, sneak, the weapon, gadget and pause keys, the keys of talks and menus), on a
// stage entered by one of its ways in with every enemy and story trigger in place, and after
// every frame checks what must always hold:
// - never stuck: within 600 frames something a player sees moves on (the player's place or
//   state, the pause menu, a fade, a talk, a scene, the alert count-down, the game-over
//   sequence), and while the player is locked a door's fade, a talk or a scene runs;
// - the pause key opens the pause menu whenever the player may pause, and "ReStart" and the
//   way back lead where they should;
// - the player, the camera and every live enemy and shot stay inside the stage, and no index
//   into the map objects or the loadout tables goes out of range;
// - a door's exit fade, once started, reaches the briefing or the next stage.
// A play is a function of its way, its seed and its keys: a failure names the three and the
// frame, and the key log is kept as a replay that plays the same frames again.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/mission/search_player.h"
#include "tools/dataset/stage_maps.h"

namespace mission_test {

// The keys beyond the search's nine (KeyBit): the pause key (S) and the gadget key (Q).
constexpr uint16_t kKeyPause = 512, kKeyGadget = 1024;
std::vector<int> PlayerScanCodes(uint16_t keys);

// The keys a person presses in a mission, press by press: what to press is drawn when the
// last press ends, from what the screen shows then (play, the pause and game-over menus, talks
// and result panels). `still`: frames for which nothing has moved on; after half the frames
// that count as stuck the hand tries every key in turn, as a person who wonders whether the
// game still answers.
class KeyHand {
 public:
  explicit KeyHand(uint32_t seed);
  uint16_t Next(int still);

 private:
  int Uniform(int lo, int hi);
  bool Chance(int percent);
  void Draw();
  void Menu();
  void Play();

  std::mt19937 rng_;
  uint16_t keys_ = 0;
  int left_ = 0;
};

// A stage and a way into it: a built-in stage by its start, a landing or a door, or the
// editor's test play of a stage made in the editor (the built-in stage's record handed to
// the editor and played from its start).
struct RandomWay {
  dataset::StageInfo stage;
  dataset::Arrival arrival;
  bool editor = false;
  // A record made in a test, played as the stage's own (empty: the data set's record).
  std::string record;
  std::string Name() const;  // "bin/1-2 door 2", "bin/5-1 landing 0", "editor bin/vr_1-1"
};
// Every way into the built-in stage; the editor's stages; every way into every built-in stage
// of every family, then the editor's stages.
std::vector<RandomWay> RandomWaysInto(const dataset::StageInfo& stage);
std::vector<RandomWay> EditorWays();
const std::vector<RandomWay>& AllRandomWays();
std::optional<RandomWay> RandomWayNamed(const std::string& name);

struct RandomPlay {
  std::string way;
  uint32_t seed = 0;
  uint32_t stageHash = 0;  // StageHash of the stage played (0 for a record made in a test)
  KeyPlan keys;          // every frame's keys from the first frame of play
  int frames = 0;        // frames played
  int failureFrame = 0;  // the frame (from 1) whose check failed; 0: none
  std::string failure;
  std::string ending;  // how the play ended: "door 2", "goal", "back", "ending", "played out"
  int restarts = 0;    // "ReStart" or the game-over menu's restart taken
  std::set<int> talks, scenes;  // the talks' script numbers and the scenes that ran
  bool failed() const { return failureFrame != 0; }
  // "bin/1-2 door 2, seed 7, frame 1234: locked without a fade, talk or scene"
  std::string Report() const;
};

// Plays the way from `seed` for `frames` frames of random keys, then pauses, restarts and
// goes back through the pause menu; stops at the first failed check.
RandomPlay PlayRandomly(const RandomWay& way, uint32_t seed, int frames);
// Plays the keys of a stored play again from its way and seed with the same checks;
// `afterFrame`, when given, is called after each frame with its number (from 1).
RandomPlay ReplayRandomPlay(const RandomWay& way, uint32_t seed, const KeyPlan& keys,
                            const std::function<void(int)>& afterFrame = nullptr);
// What the play shows now: the state, the player's place and poses, the pause, the scene and
// talk, the alert, the key latch.
std::string DescribePlay();

// A replay as text: "way <name>", "seed <n>", "stage <hash>" (the stage's StageHash when the
// play was recorded), then one line a run of keys, "<frames> <keys>" with the keys as letters
// (LRUDZXCAWSG; '-' for none). '#' lines are notes.
std::string FormatRandomReplay(const RandomPlay& play);
struct RandomReplay {
  std::string way;
  uint32_t seed = 0;
  uint32_t stageHash = 0;
  KeyPlan keys;
};
bool ParseRandomReplay(const std::string& text, RandomReplay* out);
// The keys as the replays write them: letters LRUDZXCAWSG, "-" for none; and back (the
// letters of `more` are skipped for the caller to read; false: a letter none of the keys has).
std::string KeyLetters(uint16_t keys);
bool KeysFromLetters(const std::string& letters, uint16_t* keys, const std::string& more = "");
// Reads a replay's text: blank and '#' lines skipped, a line whose first word is a key of
// `headers` stored there (the rest of the line), every other line handed to `run` (false from
// it: the text is no replay).
bool ReadReplayLines(const std::string& text, std::map<std::string, std::string>* headers,
                     const std::function<bool(std::istringstream&)>& run);
// Writes a replay's text into `folder` (made when missing) as <name>.replay, '/' and ' ' of
// the name made '_'; the file's path.
std::string WriteReplayFile(const std::string& folder, std::string name, const std::string& text);
// The stored replays' folder in the source tree.
std::string RandomReplayFolder();
// Writes the play's replay into `folder` (made when missing); the file's path.
std::string WriteRandomReplay(const RandomPlay& play, const std::string& folder);


}  // namespace mission_test
