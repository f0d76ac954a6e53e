// A headless player that meets a stage's enemies and machines with the keys a player has, and
// the key plans it finds. Mission play is deterministic (the seeded random generator, the
// stepping clock), so the player searches, best first: from a snapshot of the mission it tries
// short pieces of play (each move the route model (tools/dataset/stage_route.h) knows from
// where the player stands, walks sneaked; two cells on or back; waiting standing or crouched; a
// hiding place; a shot either way) and keeps those that leave it unseen, uncaught and unhurt,
// ordered by the route's length from there to the way out. A coarse key of the state (the
// player's cell, facing and action, the alert, each enemy's cell, facing and mode) keeps it
// from playing the same state twice. A piece counts only when it still ends at the same place
// with its key changes moved by a few frames, and a plan only when it still finishes replayed
// from the stage's start with every key change moved by up to three frames either way, as a
// careful person's hands move them, in 24 draws of its own, and in 24 more with each finger
// late on its own: enough that it holds on timings it never saw (held_out.h); the search plays
// each piece in the first five of the first, and in five of late fingers of its own, so that
// it builds only on pieces both kinds of timing keep. Such a person's
// stops drift by a few pixels a walk, so the
// player meets what only a few pixels take with slack: it walks across a ladder or a door with
// the climb or door key held, wherever it stands; it waits until it surely stands before a
// jump, and takes only a jump that lands the same with its direction pressed a few frames
// before or after the jump key; it lets go of the jump key before it grabs a pipe; it walks on
// past a goal.
//
// The plans found are kept as text files (tests/game/mission/plans/), each with a hash of the
// stage record it was found on (or last proven on: plan_search keeps a plan that still
// finishes a changed stage); the tests replay them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/game/mission/mission_harness.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace mission_test {

// The keys of a frame as bits: left, right, up, down, fire (Z), jump (X), interact (C), sneak (A),
// and the weapon list's (D).
enum KeyBit : uint16_t {
  kKeyLeft = 1,
  kKeyRight = 2,
  kKeyUp = 4,
  kKeyDown = 8,
  kKeyFire = 16,
  kKeyJump = 32,
  kKeyInteract = 64,
  kKeySneak = 128,
  kKeyWeapon = 256,
};
std::vector<int> ScanCodes(uint16_t keys);
uint16_t KeyBits(const std::vector<int>& scanCodes);

// How far each key change of a plan moves (up to `reach` frames either way), drawn one change
// after another from a seed: the draws of KeyPlan::Jittered, which the search can also take
// one at a time.
constexpr int kHandShift = 3;
class KeyShifts {
 public:
  explicit KeyShifts(uint32_t seed, int reach = kHandShift) : rng_(seed), shift_(-reach, reach) {}
  int operator()() { return shift_(rng_); }

 private:
  std::mt19937 rng_;
  std::uniform_int_distribution<int> shift_;
};

// A talk pauses the mission: a player reads it through, pressing confirm every other frame
// (the keys of its frame `frame`, from 0), and lets go of the keys for a frame after it.
constexpr int kLongestTalk = 20000;
std::vector<int> ConfirmKeys(int frame);
// One frame of play with these keys; a talk it starts is read through at once.
void PlayFrame(MissionHarness& h, const std::vector<int>& keys);

// Targets are broken as a player breaks them, with keys pressed one frame at a time through
// `step` (false when the play must stop):
// - TakeTargetWeapon takes, through the weapon list (opened kFingerLag frames after the keys
//   before it are let go, its key held, up or down tapped, the key let go), the weapon with the
//   most rounds that break a target; false when the one in hand breaks them already or none does.
// - FireLevel turns the player `direction` (-1 left, 1 right) with a sneak step that way,
//   fires one level round and waits for it; the turn leads the fire by kFingerLag frames.
using StepKeys = std::function<bool(uint16_t keys)>;
// The rounds the player holds for `weapon` (0 for one not owned, or -1).
int RoundsOf(int weapon);
// Whether the player stands still and free to act.
bool StandsStill();
bool TakeTargetWeapon(const StepKeys& step);
bool FireLevel(int direction, const StepKeys& step);
// The targets of the map (their StageMap::Targets bits) still standing in the mission.
uint64_t StandingTargetBits(const stage_route::StageMap& map);
// The targets (StageMap::Targets bits) a round fired `direction` breaks both from (x, y) and
// from wherever a player who stopped up to `reach` pixels to either side of it stands on the
// same level floor. The floor's stretch ends at its edge or at a block at the feet (a step, a
// wall): a player who drifted past it is not on that floor, and the plan's proof does not
// keep him; a map firing with kAimSlack holds each point's own slack within the stretch.
uint64_t TargetsFromDrifted(const stage_route::StageMap& map, int x, int y, int direction, int reach);
// Whether a player at (x, y) walking `direction` along its floor comes, within `reach` pixels,
// to where it stands over no floor (a wall on the way stops it first): the searching player
// does not fire that way from there, since the shot's turn steps that way (WorthAShot).
bool FloorEndsWithin(const stage_route::StageMap& map, int x, int y, int direction, int reach);

// Frames of play as runs of held keys.
struct KeyRun {
  int frames = 0;
  uint16_t keys = 0;
};
struct KeyPlan {
  std::vector<KeyRun> runs;
  void Append(uint16_t keys, int frames = 1);
  void Append(const KeyPlan& more);
  int Frames() const;
  // The plan with each key change moved by up to `reach` frames either way (drawn from
  // `seed`); every run keeps at least one frame.
  KeyPlan Jittered(uint32_t seed, int reach = kHandShift) const;
  // The plan as a late person plays it (drawn from `seed`): each change that presses a key
  // comes kLateStart frames late or less, and each that only lets keys go comes as late as
  // the press before it and up to kLateHold frames later still, so presses last longer; the
  // plan's last keys are let go the same way. Every run keeps at least one frame.
  KeyPlan Late(uint32_t seed) const;
  // The plan as a person's fingers play it, each on its own (drawn from `seed`): every press
  // of every key comes up to kLateStart frames late and every release up to kLateStart +
  // kLateHold frames late, each drawn apart from the others, so that presses of different
  // keys may swap places or overlap. A key keeps each of its presses (at least a frame long,
  // let go for at least a frame between them); the plan's last keys are let go the same way.
  // The draws are LateFingers', frame by frame.
  KeyPlan Fingered(uint32_t seed) const;
};
constexpr int kLateStart = 4;
constexpr int kLateHold = 2;

// A person's fingers, each late on its own (KeyPlan::Fingered), playing a plan frame by frame:
// Next takes the keys the plan holds on the next frame and gives those the fingers hold on it.
// What they hold depends only on the frames fed so far, so a draw can stop after a piece of
// play and go on with the next piece (the searching player's draws do).
class LateFingers {
 public:
  explicit LateFingers(uint32_t seed) : rng_(seed) {}
  uint16_t Next(uint16_t planned);
  // Whether a press or a release the fingers still owe is yet to come.
  bool Owing() const;

 private:
  static constexpr int kBits = 9;
  static constexpr int kOpen = 1 << 30;
  // A press of one key: the frames [start, stop) it is held (stop kOpen until the plan lets go).
  struct Press {
    int start = 0, stop = kOpen;
  };
  std::mt19937 rng_;
  int frame_ = 0;
  uint16_t planned_ = 0;
  // Each key's presses not yet over; the last, once let go, holds the next one off.
  std::array<std::vector<Press>, kBits> presses_;
};
// Frames that keep two key changes in order however late either finger is.
constexpr int kFingerLag = kLateStart + kLateHold + 1;
// A ladder is caught, and a door taken, only within a few pixels of its middle, nearer than
// a walk's stop a few frames early or late leaves the player, and the drift adds up over a
// plan. So the searching player holds the climb or door key while it walks across the middle:
// a step one way, then back the other way (crouched going down a ladder, else sneaking).
// Wherever the player stood within reach of the middle, it catches the ladder or the door on
// the way; once it climbs, the direction keys do nothing. The gait (and the key) goes down a
// finger's lateness before each step's direction, and the old direction is let go as long
// before the new one, both gaits held meanwhile, and the gait is held as long after the last
// step, so that no finger late on its own walks a step unsneaked, turns back
// standing where it should crouch, or holds both directions.
struct Crossing {
  uint16_t away = 0, back = 0, gait = 0;
  int awayFrames = 0, backFrames = 0;
  // Whether the key is held on the step away as well, or only on the way back; the step
  // away's own gait where it differs.
  bool keyAway = true;
  std::optional<uint16_t> awayGait;
  static constexpr int kLead = kFingerLag;
  uint16_t Keys(uint16_t key, int frame) const {
    const uint16_t awayKeys = static_cast<uint16_t>((keyAway ? key : 0) | awayGait.value_or(gait));
    if (frame < kLead) return awayKeys;
    if ((frame -= kLead) < awayFrames) return awayKeys | away;
    if ((frame -= awayFrames) < kLead) return awayKeys | key | gait;
    if ((frame -= kLead) < backFrames) return key | back | gait;
    if ((frame -= backFrames) < kLead) return key | gait;
    return key;
  }
  int Frames() const { return 3 * kLead + awayFrames + backFrames; }
};
// A plan found before FireLevel, TakeTargetWeapon and WalkTo left a finger's lateness round
// their keys, with each of its shots (a two-frame sneak step, then the fire key) played as
// FireLevel plays one now, a finger's lateness without keys before each press of the weapon
// list's key that came sooner after a direction, and the sneak key held a finger's lateness
// past the direction where a sneaked walk stops (in the rest after it, or in frames added
// where the rest is shorter and the keys after it do not sneak); the frames added delay
// everything after them.
KeyPlan WithFingersLag(const KeyPlan& plan);

// What the player used on the way.
struct PlanUse {
  int hides = 0, darts = 0, waits = 0;
};

// A way through a stage to prove: the stage, the door it is entered by (0: the start tile)
// and the door it is left by (0: the goal, or at a story's ending stage its scene trigger).
struct StageWay {
  dataset::StageInfo stage;
  int entryDoor = 0;
  int exitDoor = 0;
  std::string Name() const;      // "bin/1-1 from door 0"
  std::string FileName() const;  // "1-1.from0.plan"
};
// Test names and messages show a way by its name.
inline void PrintTo(const StageWay& way, std::ostream* os) { *os << way.Name(); }

// Every stage on the three characters' shortest roads to their endings, by the door the road
// enters it, and every VR mission; each once.
std::vector<StageWay> RoadAndVrWays();
std::optional<StageWay> WayNamed(const std::string& fileName);

// The FNV-1a hash of the stage's record in the data set.
uint32_t StageHash(const dataset::StageInfo& stage);

struct StoredPlan {
  std::string stage;
  int entryDoor = 0, exitDoor = 0;
  uint32_t hash = 0;
  PlanUse use;
  int margin = 0;  // the search's margin (SearchWay) that found it, which searches it again
  int draws = 0;   // the moved draws its pieces were played in, where not the margin's (SearchWay)
  KeyPlan plan;
};
std::string FormatPlan(const StoredPlan& p);
bool ParsePlan(const std::string& text, StoredPlan* out);
// The plans' folder in the source tree.
std::string PlanFolder();
std::optional<StoredPlan> ReadStoredPlan(const StageWay& way);
// The stored plan of the way, or why the tests cannot play it: none stored, or one found on
// another version of the stage; the message gives the command that searches the way again.
std::optional<StoredPlan> CurrentPlan(const StageWay& way, std::string* why);
// The same judgement of a plan already read (nothing: none stored).
std::optional<StoredPlan> CurrentPlan(const StageWay& way, std::optional<StoredPlan> stored, std::string* why);
std::string SearchCommand(const StageWay& way);

// The game mode, character, stage numbers and starting loadout the stage is played with (the
// character's, the third story's mission's, or the VR mission's), and the story's talk and
// scene tables read as at start-up.
void SetUpStageMode(MissionHarness& h, const dataset::StageInfo& stage);

// The stage of the way loaded in the harness as the story or the VR menu loads it (the
// character's starting loadout, or the VR mission's), with the story's talks (read through
// as they come, PlayFrame) and without its scenes, which play on under the mission; but a
// scene whose trigger lies at the door the way comes in by is played out here, before the
// plan, as the campaign plays it. At an ending stage the scene trigger is made a door of a
// spare code that becomes the way out. False when the loader refused the stage.
bool LoadWay(MissionHarness& h, const StageWay& way);

// Watches a play frame by frame: whether the way is finished (the exit door taken, the goal
// touched, or at an ending stage the door that stands in for its scene), or failed (seen,
// caught, hit, or out of the stage another way).
class PlayWatch {
 public:
  explicit PlayWatch(const StageWay& way);
  void Start();  // the play starts now
  enum Outcome { kGoing, kFinished, kFailed };
  Outcome Check();
  const std::string& why() const { return why_; }

 private:
  int exitDoor_;
  int life_ = 0, detections_ = 0, vrDiscoveries_ = 0, vrHits_ = 0;
  // The door the player touched after the frame before the one checked.
  int touchedBefore_ = 0;
  std::string why_;
};

// Plays the plan on the way just loaded, then up to `settleFrames` frames without keys;
// finished or failed (with `why`).
PlayWatch::Outcome PlayPlan(MissionHarness& h, const StageWay& way, const KeyPlan& plan, std::string* why,
                            int settleFrames = 120);

// A plan the search keeps still finishes with every key change moved by up to kSearchShift
// frames either way: these draws of moved changes (seeded by MovedDrawSeed, each with the
// random generator seeded by RandomSeedOfDraw) on the way just loaded in the harness, the
// search's pieces played in the first kMovedDraws and the whole plan proven in kProofDraws
// (`draws`), each as many again for every frame of a search's margin.
// False at the first draw that does not finish, with `why`. A walk that leaves a guard's view
// a frame or two before he turns, or a shot from the edge of where it hits, fails some of them.
constexpr int kMovedDraws = 5;
constexpr int kProofDraws = 24;
constexpr int kSearchShift = 3;
constexpr uint32_t MovedDrawSeed(int draw) { return static_cast<uint32_t>(draw) * 7919u; }
// Each draw also meets the enemies' chances as they fall from a random generator of its own
// (a smoker's cycle, a guard's turn), as a player meets them on another day.
constexpr uint32_t RandomSeedOfDraw(int draw) { return 1000003u + static_cast<uint32_t>(draw) * 104729u; }
// The search proves a plan it finds in as many draws of fingers each late on its own
// (KeyPlan::Fingered), seeded so.
constexpr uint32_t FingersDrawSeed(int draw) { return MovedDrawSeed(draw) + 1u; }
// Their chances are RandomSeedOfDraw's from this draw number on, past any the search's pieces
// are played in.
constexpr int kFingersProofChances = 1000;
// The search plays each piece in as many draws of such fingers as of moved changes, seeded
// so: a piece a late finger spoils is not built on.
constexpr uint32_t SearchFingersSeed(int draw) { return MovedDrawSeed(draw) + 2u; }
bool FinishesMoved(MissionHarness& h, const StageWay& way, const KeyPlan& plan, std::string* why, int draws = kProofDraws);
// The proof a plan found with `margin` (SearchWay) passes, replayed from the state the
// harness holds: it finishes all but one in every kProofDraws of its kProofDraws x (1 +
// margin) moved draws, as a plan that holds the held-out pass (most, not all, of a person's
// timings) may miss now and then; one that misses more is one only some timings finish.
// `why`: the first draw that did not finish; `framesPlayed` counts the frames replayed.
bool PassesProof(MissionHarness& h, const StageWay& way, const KeyPlan& plan, int margin, std::string* why,
                 long* framesPlayed = nullptr);
// One moved draw: the state `start` holds restored, the random generator seeded by
// `randomSeed`, the plan played with its key changes moved as `shiftSeed` draws them.
PlayWatch::Outcome PlayMovedDraw(MissionHarness& h, const StageWay& way, const KeyPlan& plan, const MissionSnapshot& start,
                                 uint32_t shiftSeed, uint32_t randomSeed, std::string* why, int reach = kHandShift);

struct SearchResult {
  bool found = false;
  KeyPlan plan;
  PlanUse use;
  long framesPlayed = 0;  // what the search cost
  std::string failure;    // where and how the player fails, when nothing was found
};
// A search with a `margin` is a player who waits with margin: it crosses ladders and doors
// over a wider stretch, holds jumps, grabs and the last keys with room for key changes moved
// `margin` frames further than its draws move them, and jumps a gap under a ceiling's edge
// from near the gap; and it plays each piece in, and proves its plan in, (1 + margin) times
// as many draws, so that a plan that only some timings finish is not kept for the few draws
// it happens to pass. `draws`, when not 0, is the number of moved draws each piece is played
// in instead, and of late fingers' draws as well: more draws at no wider margin, where a
// margin's wider crossings and longer holds keep a player in a beam or a guard's view for
// longer than the draws' own drift would.
SearchResult SearchWay(const StageWay& way, long frameBudget, int margin = 0, int draws = 0);

}  // namespace mission_test
