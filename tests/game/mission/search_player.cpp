#include "tests/game/mission/search_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <cmath>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <unordered_set>

#include "game/editor/vr_menu.h"
#include "game/mission/enemies.h"
#include "game/data/loadouts.h"
#include "game/mission/machines.h"
#include "game/mission/map_objects.h"
#include "game/mission/player_movement.h"
#include "game/mission/shots.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/game_data.h"
#include "game/shell/game_over.h"
#include "game/shell/startup_tables.h"
#include "game/story/event_script.h"
#include "game/story/story_scene.h"
#include "platform/input/input.h"
#include "runtime/core/random.h"
#include "tests/game/mission/route_walker.h"
#include "tools/dataset/asset_list.h"
#include "tools/dataset/stage_route.h"
#include "tools/dataset/stage_watch.h"

namespace mission_test {

namespace {

namespace sr = stage_route;
namespace key = platform::key;

constexpr std::pair<uint16_t, int> kKeyCodes[] = {
    {kKeyLeft, key::kLeft}, {kKeyRight, key::kRight}, {kKeyUp, key::kUp},   {kKeyDown, key::kDown},
    {kKeyFire, key::kZ},    {kKeyJump, key::kX},      {kKeyInteract, key::kC}, {kKeySneak, key::kA},
    {kKeyWeapon, key::kD},
};
// The plans' letters: the arrows, the letter keys, and W for the weapon list's key.
constexpr char kKeyLetters[] = "LRUDZXCAW";

constexpr int kTargetKind = 20;
constexpr int kCaughtAction = 58;
// A shot is heard this far round (400 pixels and a soldier's width); a dart reaches as far as a
// guard sees; what is within this much above or below counts as on the player's level.
constexpr double kShotHeard = 440;
constexpr int kShotReach = 400;
constexpr int kShotLevel = 60;
// How far a shot's turn (FireLevel: a two-frame sneak step) walks when its direction key is let
// go as late as a finger lets go after pressing on time.
constexpr int kTurnReach = (2 + kLateStart + kLateHold) * movement::kSneakSpeed;

uint32_t Fnv(const std::string& bytes) {
  uint32_t h = 2166136261u;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

const dataset::StageInfo* FindStage(dataset::StageFamily family, int area, int index) {
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.family == family && s.area == area && s.index == index) return &s;
  }
  return nullptr;
}

// The record as the search plays it: the story's scene triggers (17, 18) cleared, its talks
// kept; at an ending stage (no goal, no door out) the scene trigger made a door of a spare
// code.
std::string PlayedRecord(std::string record, const StageWay& way, int* exitDoor) {
  *exitDoor = way.exitDoor;
  if (!way.stage.hasGoal && way.exitDoor == 0) *exitDoor = dataset::EndingSceneAsDoor(&record);
  for (int i = 0; i < sr::kColumns * sr::kRows; ++i) {
    if (record[static_cast<size_t>(i)] == 17 || record[static_cast<size_t>(i)] == 18) record[static_cast<size_t>(i)] = 0;
  }
  return record;
}

std::string PlayedRecord(const StageWay& way, int* exitDoor) {
  return PlayedRecord(dataset::StageRecord(way.stage), way, exitDoor);
}

// The cell of a scene trigger (17, 18) that a player coming in by the door touches as it
// arrives: the trigger's test reaches 120 pixels down from its cell and half a cell aside.
std::optional<int> SceneTriggerAtTheDoor(const std::string& record, int door) {
  if (door == 0) return std::nullopt;
  const sr::StageMap map(reinterpret_cast<const uint8_t*>(record.data()));
  const std::optional<sr::Spot> in = sr::EntrySpot(map, door);
  if (!in) return std::nullopt;
  for (int r = in->row - 2; r <= in->row; ++r) {
    for (int c = in->column - 1; c <= in->column + 1; ++c) {
      const int code = map.Code(c, r);
      if (code == 17 || code == 18) return r * sr::kColumns + c;
    }
  }
  return std::nullopt;
}

// The story's talk and scene tables and the scripts they start, as the data set holds them.
const std::vector<std::pair<std::string, std::string>>& StoryScripts() {
  static const std::vector<std::pair<std::string, std::string>> files = [] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const dataset::AssetEntry& e : dataset::AssetList()) {
      const bool script = e.path.rfind("evx/", 0) == 0;
      if (e.format == dataset::AssetFormat::kTable && (script || e.path == kEventTablePath || e.path == kCinemaTablePath)) {
        out.emplace_back(e.path, e.table());
      }
    }
    return out;
  }();
  return files;
}

}  // namespace

std::vector<int> ConfirmKeys(int frame) { return frame % 2 == 0 ? std::vector<int>{platform::key::kZ} : std::vector<int>{}; }

void PlayFrame(MissionHarness& h, const std::vector<int>& keys) {
  h.Frame(keys);
  if (!game.eventPlayer) return;
  for (int f = 0; f < kLongestTalk && game.eventPlayer; ++f) h.Frame(ConfirmKeys(f));
  if (!game.eventPlayer) h.Frame({});
}

std::vector<int> ScanCodes(uint16_t keys) {
  std::vector<int> codes;
  for (const auto& [bit, code] : kKeyCodes) {
    if (keys & bit) codes.push_back(code);
  }
  return codes;
}

uint16_t KeyBits(const std::vector<int>& scanCodes) {
  uint16_t bits = 0;
  for (int c : scanCodes) {
    for (const auto& [bit, code] : kKeyCodes) {
      if (c == code) bits |= bit;
    }
  }
  return bits;
}

void KeyPlan::Append(uint16_t keys, int frames) {
  if (frames <= 0) return;
  if (!runs.empty() && runs.back().keys == keys) {
    runs.back().frames += frames;
  } else {
    runs.push_back({frames, keys});
  }
}

void KeyPlan::Append(const KeyPlan& more) {
  for (const KeyRun& r : more.runs) Append(r.keys, r.frames);
}

int KeyPlan::Frames() const {
  int n = 0;
  for (const KeyRun& r : runs) n += r.frames;
  return n;
}

KeyPlan KeyPlan::Jittered(uint32_t seed, int reach) const {
  KeyShifts shift(seed, reach);
  // The frame at which each run ends, moved; the last run ends where it did.
  std::vector<int> ends;
  int at = 0;
  for (const KeyRun& r : runs) ends.push_back(at += r.frames);
  for (size_t i = 0; i + 1 < ends.size(); ++i) ends[i] += shift();
  KeyPlan out;
  int start = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int end = std::max(ends[i], start + 1);
    out.runs.push_back({end - start, runs[i].keys});
    start = end;
  }
  return out;
}

KeyPlan KeyPlan::Late(uint32_t seed) const {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> start(0, kLateStart), hold(0, kLateHold);
  std::vector<int> ends;
  int at = 0, lag = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    at += runs[i].frames;
    const bool last = i + 1 == runs.size();
    if (last && runs[i].keys == 0) {
      ends.push_back(at);
    } else if (!last && (runs[i + 1].keys & ~runs[i].keys) != 0) {
      lag = start(rng);
      ends.push_back(at + lag);
    } else {
      ends.push_back(at + lag + hold(rng));
    }
  }
  KeyPlan out;
  int from = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int end = std::max(ends[i], from + 1);
    out.runs.push_back({end - from, runs[i].keys});
    from = end;
  }
  return out;
}

uint16_t LateFingers::Next(uint16_t planned) {
  std::uniform_int_distribution<int> press(0, kLateStart), release(0, kLateStart + kLateHold);
  uint16_t held = 0;
  for (int b = 0; b < kBits; ++b) {
    const uint16_t bit = static_cast<uint16_t>(1 << b);
    std::vector<Press>& p = presses_[static_cast<size_t>(b)];
    if ((planned & bit) != 0 && (planned_ & bit) == 0) {
      // Let go for a frame at least after the press before, if that is not over yet.
      const int lastUp = p.empty() ? -1 : p.back().stop;
      p.push_back({std::max(frame_ + press(rng_), lastUp + 1), kOpen});
    } else if ((planned & bit) == 0 && (planned_ & bit) != 0) {
      p.back().stop = std::max(frame_ + release(rng_), p.back().start + 1);
    }
    while (!p.empty() && p.front().stop <= frame_) p.erase(p.begin());
    if (!p.empty() && p.front().start <= frame_) held |= bit;
  }
  planned_ = planned;
  ++frame_;
  return held;
}

bool LateFingers::Owing() const {
  for (const std::vector<Press>& p : presses_) {
    for (const Press& press : p) {
      if (press.stop > frame_) return true;
    }
  }
  return false;
}

KeyPlan KeyPlan::Fingered(uint32_t seed) const {
  LateFingers fingers(seed);
  KeyPlan out;
  for (const KeyRun& r : runs) {
    for (int f = 0; f < r.frames; ++f) out.Append(fingers.Next(r.keys));
  }
  while (fingers.Owing()) out.Append(fingers.Next(0));
  return out;
}

std::string StageWay::Name() const { return stage.path + " from door " + std::to_string(entryDoor); }

std::string StageWay::FileName() const {
  return stage.path.substr(stage.path.find('/') + 1) + ".from" + std::to_string(entryDoor) + ".plan";
}

std::vector<StageWay> RoadAndVrWays() {
  std::vector<StageWay> ways;
  auto add = [&ways](const dataset::StageInfo& s, int entry, int exit) {
    for (const StageWay& w : ways) {
      if (w.stage.path == s.path && w.entryDoor == entry) return;
    }
    ways.push_back({s, entry, exit});
  };
  for (dataset::StageFamily family : {dataset::StageFamily::kFirstStory, dataset::StageFamily::kSecondStory}) {
    for (const dataset::RoadStage& r : dataset::ShortestStoryRoad(family)) {
      if (const dataset::StageInfo* s = FindStage(family, r.area, r.subStage)) add(*s, r.entryDoor, r.exitDoor);
    }
  }
  // The third character plays its missions in order, each from its start to its goal.
  for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
    if (s.family == dataset::StageFamily::kThirdStory || s.family == dataset::StageFamily::kVr) add(s, 0, 0);
  }
  return ways;
}

std::optional<StageWay> WayNamed(const std::string& fileName) {
  for (const StageWay& w : RoadAndVrWays()) {
    if (w.FileName() == fileName) return w;
  }
  return std::nullopt;
}

uint32_t StageHash(const dataset::StageInfo& stage) { return Fnv(dataset::StageRecord(stage)); }

std::string FormatPlan(const StoredPlan& p) {
  std::ostringstream out;
  char hash[16];
  std::snprintf(hash, sizeof hash, "%08x", p.hash);
  out << "stage " << p.stage << " from " << p.entryDoor << " to " << p.exitDoor << "\n";
  out << "hash " << hash << "\n";
  out << "used hides " << p.use.hides << " darts " << p.use.darts << " waits " << p.use.waits << "\n";
  if (p.margin > 0) out << "margin " << p.margin << "\n";
  if (p.draws > 0) out << "draws " << p.draws << "\n";
  for (const KeyRun& r : p.plan.runs) {
    out << r.frames << " ";
    if (r.keys == 0) out << "-";
    for (int b = 0; kKeyLetters[b] != 0; ++b) {
      if (r.keys & (1 << b)) out << kKeyLetters[b];
    }
    out << "\n";
  }
  return out.str();
}

bool ParsePlan(const std::string& text, StoredPlan* out) {
  std::istringstream in(text);
  std::string word, hash;
  if (!(in >> word >> out->stage >> word >> out->entryDoor >> word >> out->exitDoor) || word != "to") return false;
  if (!(in >> word >> hash) || word != "hash") return false;
  out->hash = static_cast<uint32_t>(std::stoul(hash, nullptr, 16));
  if (!(in >> word >> word >> out->use.hides >> word >> out->use.darts >> word >> out->use.waits)) return false;
  out->margin = 0;
  if (in >> std::ws && in.peek() == 'm' && !(in >> word >> out->margin && word == "margin")) return false;
  out->draws = 0;
  if (in >> std::ws && in.peek() == 'd' && !(in >> word >> out->draws && word == "draws" && out->draws > 0)) return false;
  out->plan = KeyPlan{};
  int frames;
  std::string letters;
  while (in >> frames >> letters) {
    uint16_t keys = 0;
    for (char c : letters) {
      if (c == '-') continue;
      const char* at = std::strchr(kKeyLetters, c);
      if (at == nullptr) return false;
      keys |= static_cast<uint16_t>(1 << (at - kKeyLetters));
    }
    out->plan.Append(keys, frames);
  }
  return in.eof();
}

// PLAN_FOLDER, when set, points the tools elsewhere (searches of one way side by side).
std::string PlanFolder() {
  const char* folder = std::getenv("PLAN_FOLDER");
  return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string(SOURCE_DIR) + "/tests/game/mission/plans";
}

std::optional<StoredPlan> ReadStoredPlan(const StageWay& way) {
  std::ifstream in(PlanFolder() + "/" + way.FileName());
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  StoredPlan p;
  if (!ParsePlan(text.str(), &p)) return std::nullopt;
  return p;
}

std::string SearchCommand(const StageWay& way) { return "make plans WAYS=" + way.FileName(); }

std::optional<StoredPlan> CurrentPlan(const StageWay& way, std::string* why) {
  return CurrentPlan(way, ReadStoredPlan(way), why);
}

std::optional<StoredPlan> CurrentPlan(const StageWay& way, std::optional<StoredPlan> stored, std::string* why) {
  if (!stored) {
    *why = way.Name() + ": no stored plan (or none that reads); search one with `" + SearchCommand(way) + "`";
  } else if (stored->hash != StageHash(way.stage)) {
    *why = way.Name() + ": the stage changed since its plan was found; search again with `" + SearchCommand(way) + "`";
    stored.reset();
  }
  return stored;
}

void SetUpStageMode(MissionHarness& h, const dataset::StageInfo& s) {
  switch (s.family) {
    case dataset::StageFamily::kFirstStory:
    case dataset::StageFamily::kSecondStory:
      game.shell.gameMode = kModeStory;
      game.shell.character = s.family == dataset::StageFamily::kFirstStory ? 0 : 1;
      game.shell.area = static_cast<uint8_t>(s.area);
      game.shell.subStage = static_cast<uint8_t>(s.index);
      GiveStartingLoadout();
      break;
    case dataset::StageFamily::kThirdStory:
      game.shell.gameMode = kModeThirdStory;
      game.shell.character = 2;
      game.shell.area = static_cast<uint8_t>(s.area);
      game.shell.missionNumber = static_cast<uint8_t>(s.index + 1);
      // Each mission hands out its own weapons, as its briefing does.
      GiveMissionStartLoadout(1);
      break;
    case dataset::StageFamily::kVr:
      game.shell.gameMode = kModeVr;
      game.shell.character = 0;
      game.shell.vrCategory = static_cast<uint16_t>(s.area + 1);
      game.shell.vrMission = static_cast<uint16_t>(s.index);
      game.shell.area = static_cast<uint8_t>(s.area);
      game.shell.subStage = static_cast<uint8_t>(s.index);
      SetUpVrMissionLoadout();
      break;
  }
  if (s.family != dataset::StageFamily::kVr) {
    // The talks and scenes of the stories, as the game reads them at start-up: a trigger
    // starts the stage's own, and the story's people stand until theirs are seen.
    for (const auto& [path, bytes] : StoryScripts()) h.WriteData(path, bytes);
    ReadEventTable();
    ReadCinemaTable();
  }
}

bool LoadWay(MissionHarness& h, const StageWay& way) {
  const dataset::StageInfo& s = way.stage;
  const std::string full = dataset::StageRecord(s);
  int exitDoor = 0;
  std::string played = PlayedRecord(full, way, &exitDoor);
  SetUpStageMode(h, s);
  player.entryDoor = static_cast<int16_t>(way.entryDoor);
  // A scene whose trigger the player touches as it comes in by the door plays first, the
  // mission running under it, as in the campaign; the plan starts when it is over.
  // (At an ending stage the scene triggers stand for the way out.)
  const bool ending = exitDoor != way.exitDoor;
  const std::optional<int> scene = ending ? std::nullopt : SceneTriggerAtTheDoor(full, way.entryDoor);
  if (scene) played[static_cast<size_t>(*scene)] = full[static_cast<size_t>(*scene)];
  h.WriteData(s.path, played);
  if (!h.LoadCurrentStage()) return false;
  if (scene) {
    h.Frame({});
    for (int f = 0; f < kLongestTalk && (game.storyScene || game.eventPlayer); ++f) h.Frame(ConfirmKeys(f));
    if (game.storyScene || game.eventPlayer) return false;
  }
  if (way.entryDoor == 0) {
    // A story scene that drops the player in hands it over where it lands.
    for (const dataset::Arrival& a : dataset::ArrivalsOf(s)) {
      if (a.landing < 0) continue;
      player.x = a.column * sr::kCellSize + sr::kCellSize / 2 - game.mission.scrollX;
      player.y = (a.row + 1) * sr::kCellSize - 38 + game.mission.scrollY;
      break;
    }
  }
  return true;
}

void PlayWatch::Start() {
  life_ = player.life;
  detections_ = game.shell.detections;
  vrDiscoveries_ = game.mission.vrDiscoveries;
  vrHits_ = game.mission.vrHitsTaken;
  touchedBefore_ = player.touchingDoor;
  why_.clear();
}

PlayWatch::PlayWatch(const StageWay& way) { PlayedRecord(way, &exitDoor_); }

PlayWatch::Outcome PlayWatch::Check() {
  if (player.action == player_action::kGoal || player.action == player_action::kResultFade || player.action == player_action::kResultShown) return kFinished;
  if (player.action == player_action::kDoorExit) {
    // The player goes through the door it touched when the frame began: the frame's step may
    // have taken it off that door's edge, and the touch it leaves is the one after the step.
    if (touchedBefore_ == exitDoor_) return kFinished;
    why_ = "left by door " + std::to_string(touchedBefore_);
    return kFailed;
  }
  touchedBefore_ = player.touchingDoor;
  if (player.wasCaught != 0 || player.action == kCaughtAction) why_ = "caught";
  else if (game.mission.alertCountdown != 0 || game.shell.detections != detections_ ||
           game.mission.vrDiscoveries != vrDiscoveries_)
    why_ = "seen";
  else if (player.life < life_ || game.mission.vrHitsTaken != vrHits_) why_ = "hit";
  else if (player.action == player_action::kDown || GameOverSequenceRuns()) why_ = "down";
  else if (game.storyScene || game.eventPlayer) why_ = "a scene started";
  else if (game.shell.gameState != STATE_STAGE_PLAY && game.shell.gameState != STATE_STAGE_PLAY_MODE)
    why_ = "out of the stage";
  else return kGoing;
  return kFailed;
}

PlayWatch::Outcome PlayPlan(MissionHarness& h, const StageWay& way, const KeyPlan& plan, std::string* why,
                            int settleFrames) {
  PlayWatch watch(way);
  watch.Start();
  int frame = 0;
  auto step = [&](uint16_t keys) {
    PlayFrame(h, ScanCodes(keys));
    ++frame;
    return watch.Check();
  };
  for (const KeyRun& r : plan.runs) {
    for (int f = 0; f < r.frames; ++f) {
      const PlayWatch::Outcome o = step(r.keys);
      if (o != PlayWatch::kGoing) {
        if (why) *why = watch.why() + " at frame " + std::to_string(frame);
        return o;
      }
    }
  }
  for (int f = 0; f < settleFrames; ++f) {
    const PlayWatch::Outcome o = step(0);
    if (o != PlayWatch::kGoing) {
      if (why) *why = watch.why() + " at frame " + std::to_string(frame);
      return o;
    }
  }
  if (why) {
    *why = "the plan ended in the stage, the player at world x " + std::to_string(WorldX()) + ", y " +
           std::to_string(player.y - game.mission.scrollY);
    std::string standing;
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      const MapObject& o = pools.mapObjects[i];
      if (o.kind == tile::kTarget && o.active == 1) {
        standing += (standing.empty() ? "" : ", ") + std::to_string(o.x / sr::kCellSize) + "," + std::to_string(o.y / sr::kCellSize);
      }
    }
    if (!standing.empty()) *why += ", targets standing at " + standing;
  }
  return PlayWatch::kGoing;
}

PlayWatch::Outcome PlayMovedDraw(MissionHarness& h, const StageWay& way, const KeyPlan& plan, const MissionSnapshot& start,
                                 uint32_t shiftSeed, uint32_t randomSeed, std::string* why, int reach) {
  start.Restore();
  rt::SeedRandom(randomSeed);
  return PlayPlan(h, way, plan.Jittered(shiftSeed, reach), why);
}

bool PassesProof(MissionHarness& h, const StageWay& way, const KeyPlan& plan, int margin, std::string* why, long* framesPlayed) {
  MissionSnapshot start;
  start.Take();
  const int draws = kProofDraws * (1 + margin), allowed = draws / kProofDraws;
  int missed = 0;
  for (int draw = 1; draw <= draws && missed <= allowed; ++draw) {
    std::string drawWhy;
    if (PlayMovedDraw(h, way, plan, start, MovedDrawSeed(draw), RandomSeedOfDraw(draw), &drawWhy, kSearchShift) != PlayWatch::kFinished) {
      if (missed++ == 0 && why) *why = "draw " + std::to_string(draw) + ": " + drawWhy;
    }
    if (framesPlayed) *framesPlayed += plan.Frames();
  }
  return missed <= allowed;
}

bool FinishesMoved(MissionHarness& h, const StageWay& way, const KeyPlan& plan, std::string* why, int draws) {
  MissionSnapshot start;
  start.Take();
  for (int draw = 1; draw <= draws; ++draw) {
    if (PlayMovedDraw(h, way, plan, start, MovedDrawSeed(draw), RandomSeedOfDraw(draw), why, kSearchShift) != PlayWatch::kFinished) {
      return false;
    }
  }
  return true;
}

namespace {

// One try from a snapshot: the piece of play it is, and what it did.
enum class Piece { kMove, kRouteMove, kRouteRun, kRouteStep, kStepBack, kWait, kLongWait, kCrouch, kHide, kShootLeft, kShootRight,
                   kAlign, kSelectWeapon };

constexpr int kLead = 3;
// Pixels a moved draw may end off the plan's end, on its floor, and still count as there.
constexpr int kNearEnough = 40;
// Pixels off a ladder's middle that still catch it; pixels off the middle a crossing covers
// at least, and at most, and as much more of each for every frame of a search's margin.
constexpr int kCatchWindow = 9;
constexpr int kCatchReach = 30, kMaxCatchReach = 72;
constexpr int kCatchReachByMargin = 10, kMaxCatchReachByMargin = 24;
// Frames without keys before a jump; pixels past its cell's middle a player with margin
// starts a jump across a gap under a ceiling's edge from, and the rows above the player's
// feet within which a ceiling is low.
constexpr int kJumpLead = 8;
constexpr int kGapJumpLead = 16;
constexpr int kLowCeilingRows = 4;
// Sneaking against a block ahead this long brings a player up to it from a cell away, its key
// change moved as well.
constexpr int kPressFrames = 28;
// Frames a jump up into a pipe is held past what it needs.
constexpr int kPipeJumpSlack = 3;
// A player who has drifted this many pixels from where the plan means lines up against a wall
// within this many cells along the floor, and holds on this many frames past reaching it.
constexpr int kAlignDrift = 12, kAlignCells = 6, kAlignHold = 30;
// Pixels into the cell above its feet's that a standing player meets a block (its head, 40
// pixels over its centre, reaches 38 in), a few short as the wall's own test is.
constexpr int kHeadAboveCell = movement::kFeetBelowCentre + 40 - sr::kCellSize - 4;
// Draws this near together are as good as any: the state is not played for again.
constexpr int kCloseDrift = 4;

// The plan so far as one of the moved draws that prove a plan (FinishesMoved) plays it: the
// state where its last run of keys starts (the runs before it end where that draw moves them;
// the last run's end moves only once another follows), with the draws still to come. A piece
// is played in each draw from there, so a plan the search keeps is already the plan those
// draws will play.
//
// Some draws are played by fingers each late on their own (LateFingers) instead: such a draw
// depends only on the frames fed to it so far, so its state is where the plan so far ends, and
// `frame` is the plan's frame there.
struct World {
  MissionSnapshot anchor;
  KeyShifts shifts{0};
  std::optional<LateFingers> fingers;
  int run = 0;   // the run that starts at the anchor
  int frame = 0;  // the frame of the moved play at the anchor
  bool finished = false;  // the moved play left the stage by the way out already
};

struct Node {
  MissionSnapshot snapshot;
  // The same plan in each moved draw.
  std::vector<World> worlds;
  // How far (pixels) the moved draws stand from the plan where it ends.
  int drift = 0;
  KeyPlan plan;
  PlanUse use;
  int distance = 0;
  int frames = 0;
};

class Searcher {
 public:
  Searcher(const StageWay& way, int margin, int draws)
      : way_(way),
        watch_(way),
        slack_(kSearchShift + margin),
        margin_(margin),
        catchReach_(kCatchReach + kCatchReachByMargin * margin),
        maxCatchReach_(kMaxCatchReach + kMaxCatchReachByMargin * margin),
        movedDraws_(draws > 0 ? draws : kMovedDraws * (1 + margin)) {}

  SearchResult Run(long frameBudget) {
    SearchResult result;
    record_ = PlayedRecord(way_, &exitDoor_);
    map_.emplace(reinterpret_cast<const uint8_t*>(record_.data()));
    graph_.emplace(*map_, sr::MoveGraph::Jumps::kSteady);
    target_ = exitDoor_ != 0 ? sr::Target::Door(exitDoor_) : sr::Target::Goal();
    if (!LoadWay(h_, way_)) {
      result.failure = "the stage does not load";
      return result;
    }
    // A careful player breaks the targets from where no sleeper hears the shot, wherever the
    // stage leaves such a place.
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      if (e.state == 1 && (e.kind == 1 || e.kind == 2) && e.mode == 0 && e.initialBehaviour == enemy_record::kAsleep) {
        quiet_.push_back({e.x, e.y});
      }
    }
    map_->FireOnlyAwayFrom(quiet_, static_cast<int>(kShotHeard) + sr::kCellSize);
    // ...and only from where a player who stopped a few frames short or long breaks the same
    // target.
    map_->FireOnlyWithSlack(sr::kAimSlack);
    start_.Take();
    watch_.Start();
    // Come to rest first.
    Node root;
    for (int f = 0; f < 60 && !Standing(); ++f) {
      if (!Step(0, &root.plan)) {
        result.failure = "at the way in: " + Where() + ": " + Why() + " before any key";
        return result;
      }
    }
    root.snapshot.Take();
    root.worlds.resize(static_cast<size_t>(2 * movedDraws_));
    for (int w = 0; w < 2 * movedDraws_; ++w) {
      start_.Restore();
      rt::SeedRandom(RandomSeedOfDraw(w + 1));
      World& world = root.worlds[static_cast<size_t>(w)];
      world.anchor.Take();
      world.frame = root.plan.Frames();
      if (w < movedDraws_) {
        world.shifts = KeyShifts(MovedDrawSeed(w + 1), kSearchShift);
      } else {
        world.fingers.emplace(SearchFingersSeed(w + 1));
      }
    }
    root.snapshot.Restore();
    root.distance = Distance();
    if (root.distance < 0 && !quiet_.empty()) {
      // No target left to break out of every sleeper's hearing: rounds are fired anywhere.
      quiet_.clear();
      map_->FireOnlyAwayFrom({}, 0);
      graph_.emplace(*map_, sr::MoveGraph::Jumps::kSteady);
      tours_.clear(), distances_.clear(), firstByTour_.clear(), firstMoves_.clear();
      root.distance = Distance();
    }
    root.frames = root.plan.Frames();
    if (root.distance < 0) {
      result.failure = "no route from the way in";
      return result;
    }
    best_ = root.distance;
    bestWhere_ = Where();
    nodes_.push_back(std::move(root));
    open_.push({nodes_[0].distance, 0, 0});
    std::map<std::string, int> failures;
    while (!open_.empty() && played_ < frameBudget) {
      // A copy: the nodes move as others are added and pruned.
      const Node from = nodes_[open_.top().node];
      open_.pop();
      // The pieces to try: every move the route model knows from here (the one on the route
      // first), then the others.
      std::vector<std::pair<Piece, int>> tries = {{Piece::kRouteMove, -1}, {Piece::kRouteRun, -1}};
      from.snapshot.Restore();
      drift_ = from.drift;
      if (trace_) {
        std::fprintf(stderr, "expand at %s (x %d) distance %d frames %d drift %d\n", Where().c_str(), WorldX(), from.distance, from.frames, drift_);
        std::fprintf(stderr, "  shots: left %d right %d weapon %d (%d rounds) targets %d; rounds:", WorthAShot(-1), WorthAShot(1),
                     player.selectedWeapon, player.selectedWeapon >= 0 ? player.weapons[player.selectedWeapon] : -1, ActiveTargets());
        for (int w = 0; w < loadout::kWeapons; ++w) std::fprintf(stderr, " %d", static_cast<int16_t>(player.weapons[w]));
        std::fprintf(stderr, "\n");
        for (int i = 0; i < kEnemyCount; ++i) {
          const Enemy& e = enemies[i];
          if (e.state != 0) std::fprintf(stderr, "  enemy %d kind %d state %d mode %d at %d,%d init %d\n", i, e.kind, e.state, e.mode, e.x / 40, e.y / 40, e.initialBehaviour);
        }
        if (const auto f = firstMoves_.find(SpotKey(Here())); f != firstMoves_.end()) {
          std::fprintf(stderr, "  route: kind %d dir %d jump %d targetX %d to %d,%d\n", static_cast<int>(f->second.kind), f->second.direction,
                       f->second.jumpFrames, f->second.targetX, f->second.to.column, f->second.to.row);
        }
      }
      const std::vector<sr::Move> moves = graph_->MovesFrom(Here());
      const auto routeMove = firstMoves_.find(SpotKey(Here()));
      for (int i = 0; i < static_cast<int>(moves.size()); ++i) {
        const sr::Move& m = moves[i];
        const bool onRoute = routeMove != firstMoves_.end() && routeMove->second.kind == m.kind &&
                             routeMove->second.to == m.to && routeMove->second.jumpFrames == m.jumpFrames;
        if (!onRoute) tries.push_back({Piece::kMove, i});
      }
      for (Piece piece : {Piece::kRouteStep, Piece::kStepBack, Piece::kWait, Piece::kCrouch, Piece::kHide,
                          Piece::kShootLeft, Piece::kShootRight, Piece::kLongWait, Piece::kSelectWeapon}) {
        const bool shot = piece == Piece::kShootLeft || piece == Piece::kShootRight;
        if (shot && !WorthAShot(piece == Piece::kShootLeft ? -1 : 1)) continue;
        tries.push_back({piece, -1});
      }
      if (drift_ >= kAlignDrift) tries.push_back({Piece::kAlign, -1});
      for (const auto& [piece, move] : tries) {
        from.snapshot.Restore();
        drift_ = from.drift;
        watch_.Start();
        KeyPlan piecePlan;
        PlanUse use = from.use;
        // Each piece starts after a few frames without keys: its first key change may then come
        // a little early as well as late.
        finished_ = failed_ = false;
        bool played = Hold(0, kLead, &piecePlan);
        // The route model's walks are sneaked: slow steps stop where they should.
        played = played && (piece == Piece::kMove ? PlayMove(moves[move], &piecePlan) : Play(piece, &piecePlan, &use));
        if (finished_) {
          KeyPlan full = from.plan;
          full.Append(piecePlan);
          // A player keeps the keys that took it out a while longer: those who drifted
          // behind still get there.
          full.Append(full.runs.back().keys, 4 * slack_ + (drift_ + catchReach_) / 2);
          std::string why;
          if (Robust(full, &why)) {
            result.found = true;
            result.plan = full;
            result.use = use;
            result.framesPlayed = played_;
            return result;
          }
          ++failures["a plan that only exact timing finishes (moved by a few frames: " + why + ")"];
          continue;
        }
        if (trace_) std::fprintf(stderr, "  piece %d move %d: played %d finished %d failed %d at %s standing %d %s\n", static_cast<int>(piece), move, played, finished_, failed_, Where().c_str(), Standing(), failed_ ? Why().c_str() : "");
        if (!played) {
          if (failed_) ++failures[Why() + " at " + Where() + NearestEnemy()];
          continue;
        }
        if (!Standing()) continue;
        const uint64_t key = StateKey();
        // A state counts as seen once some plan reached it steadily, and again only when its
        // moved draws stand nearer together: one whose draws fell apart on the way, or drifted
        // further, may still be reached better from elsewhere (or by lining up on a wall).
        const auto seen = seen_.find(key);
        if (seen != seen_.end() && seen->second <= kCloseDrift) {
          if (trace_) std::fprintf(stderr, "  seen before at %s\n", Where().c_str());
          continue;
        }
        const int distance = Distance();
        if (distance < 0) {
          if (trace_) std::fprintf(stderr, "  no route on from %s\n", Where().c_str());
          continue;
        }
        Node n;
        n.snapshot.Take();
        n.plan = from.plan;
        n.plan.Append(piecePlan);
        // A piece that only exact timing plays is not kept: with its key changes moved by a
        // few frames it must end at the same place unseen.
        if (!Steady(from, n.plan, &failures, &n)) {
          if (trace_) {
            std::fprintf(stderr, "  not steady: piece %d", static_cast<int>(piece));
            if (piece == Piece::kMove) std::fprintf(stderr, " (%s)", sr::Describe(moves[move]).c_str());
            if (piece == Piece::kRouteMove || piece == Piece::kRouteRun) std::fprintf(stderr, " (%s)", sr::Describe(firstMoves_[SpotKey(Here())]).c_str());
            std::fprintf(stderr, ": %s\n", lastUnsteady_.c_str());
          }
          continue;
        }
        if (seen != seen_.end() && seen->second <= n.drift) continue;
        seen_[key] = n.drift;
        n.use = use;
        n.distance = distance;
        n.frames = n.plan.Frames();
        if (distance < best_) {
          best_ = distance;
          bestWhere_ = Where();
          failures.clear();
        }
        nodes_.push_back(std::move(n));
        const Node& added = nodes_.back();
        open_.push({added.distance, added.frames, static_cast<int>(nodes_.size()) - 1});
        // Old nodes far from the best are dropped from memory (their snapshots are large).
        if (nodes_.size() > kMaxNodes) Prune();
      }
    }
    std::ostringstream why;
    why << "got no nearer than " << bestWhere_ << " (" << best_ << " cells from the way out)";
    if (!failures.empty()) {
      std::vector<std::pair<int, std::string>> ranked;
      for (const auto& [what, count] : failures) ranked.push_back({count, what});
      std::sort(ranked.rbegin(), ranked.rend());
      why << "; from there:";
      for (size_t i = 0; i < ranked.size() && i < 3; ++i) why << (i ? ";" : "") << " " << ranked[i].second << " (" << ranked[i].first << "x)";
    } else if (open_.empty()) {
      why << "; every state from there tried";
    } else {
      why << "; search budget spent";
    }
    result.failure = why.str();
    result.framesPlayed = played_;
    return result;
  }

 private:
  static constexpr size_t kMaxNodes = 800;
  // Best first by the cells still to go, each worth this many frames of play already spent:
  // a second spent waiting weighs as much as a cell, so that waits in one place, whose enemies
  // stand differently each time, do not keep the search from a step back to another way.
  static constexpr int kFramesPerCell = 60;
  struct Open {
    int distance, frames, node;
    int Score() const { return distance * kFramesPerCell + frames; }
    bool operator<(const Open& o) const { return Score() != o.Score() ? Score() > o.Score() : frames > o.frames; }
  };

  // The watch's word on the frame just played; a careful player does not time a crossing
  // between the flashes of a beam that flickers as its on part ends, but waits for it to go
  // off: a flicker lying across the player fails the play as well.
  PlayWatch::Outcome Check() {
    const PlayWatch::Outcome o = watch_.Check();
    flickered_ = false;
    for (int i = 0; i < kEnemyCount && o == PlayWatch::kGoing && !flickered_; ++i) flickered_ = CameraFlickerFindsPlayer(i);
    return flickered_ ? PlayWatch::kFailed : o;
  }
  std::string Why() const { return flickered_ ? "in a flickering beam" : watch_.why(); }

  // One frame with these keys, appended to the plan; false once the play failed or finished.
  bool Step(uint16_t keys, KeyPlan* plan) {
    PlayFrame(h_, ScanCodes(keys));
    plan->Append(keys);
    ++played_;
    const PlayWatch::Outcome o = Check();
    finished_ = o == PlayWatch::kFinished;
    failed_ = o == PlayWatch::kFailed;
    return o == PlayWatch::kGoing;
  }

  bool Hold(uint16_t keys, int frames, KeyPlan* plan) {
    for (int f = 0; f < frames; ++f) {
      if (!Step(keys, plan)) return false;
    }
    return true;
  }

  // Waits for the player to stand still (at most a few seconds).
  bool Settle(KeyPlan* plan) {
    for (int f = 0; f < 300; ++f) {
      if (StandsStill()) return true;
      if (!Step(0, plan)) return false;
    }
    return false;
  }

  static uint64_t SpotKey(sr::Spot s) { return static_cast<uint64_t>(s.column) << 32 | static_cast<uint32_t>(s.row); }

  sr::Spot Here() const {
    return {WorldX() / sr::kCellSize, (player.y - game.mission.scrollY + 38) / sr::kCellSize - 1};
  }

  std::string Where() const {
    const sr::Spot s = Here();
    return "column " + std::to_string(s.column) + ", row " + std::to_string(s.row);
  }

  // Whether a careful player would fire that way from here: never within earshot of a guard
  // asleep (a shot is heard 400 pixels round), with rounds in hand, and only at something to
  // hit on the player's level: a guard awake within a dart's reach that the round in hand
  // stops, a target standing in the round's line (with rounds that break it in hand), or a
  // breakable block just in front.
  bool WorthAShot(int direction) const {
    const int px = WorldX(), py = player.y - game.mission.scrollY;
    const int weapon = player.selectedWeapon;
    if (RoundsOf(weapon) <= 0) return false;
    // The shot's turn is a sneak step the way it fires, which a late finger holds longer: not
    // from where the floor ends that way within such a step and the draws' drift.
    if (FloorEndsWithin(*map_, px, py, direction, kTurnReach + drift_ * 3 / 2)) return false;
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      if (e.state == 1 && (e.kind == 1 || e.kind == 2) && e.mode == 0 && e.initialBehaviour == enemy_record::kAsleep &&
          std::hypot(e.x - px, e.y - py) < kShotHeard) {
        return false;
      }
    }
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      // Darts put a guard to sleep, the second weapon's rounds the armoured one too; other
      // rounds pass a soldier by.
      if (e.state != 1 || !(weapon == 0 ? e.kind == 1 : weapon == 1 && (e.kind == 1 || e.kind == 2))) continue;
      const int ahead = (e.x - px) * direction;
      if (ahead > 0 && ahead <= kShotReach && std::abs(e.y - py) <= kShotLevel) return true;
    }
    if (loadout::BreaksTargets(player.selectedWeapon)) {
      // A careful player fires only where the moved draws, standing as far apart as they have
      // drifted and half as far again (other draws drift further), all break the same target.
      if ((TargetsFromDrifted(*map_, px, py, direction, drift_ * 3 / 2) & StandingTargetBits(*map_)) != 0) return true;
    }
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      const MapObject& o = pools.mapObjects[i];
      const bool breakable = o.kind == 82 || o.kind == 89 || o.kind == 90 || o.kind == 92;
      if (o.active != 1 || !breakable) continue;
      const int ahead = (o.x + sr::kCellSize / 2 - px) * direction;
      if (ahead > 0 && ahead <= 2 * sr::kCellSize && std::abs(o.y + sr::kCellSize / 2 - py) <= kShotLevel) return true;
    }
    return false;
  }

  std::string NearestEnemy() const {
    int best = -1, bestDistance = 1 << 30;
    const int px = WorldX(), py = player.y - game.mission.scrollY;
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      if (e.state == 0 || e.state == 2) continue;
      const int d = std::abs(e.x - px) + std::abs(e.y - py);
      if (d < bestDistance) best = i, bestDistance = d;
    }
    if (best < 0) return "";
    const Enemy& e = enemies[best];
    return " (nearest: enemy kind " + std::to_string(e.kind) + " at column " + std::to_string(e.x / 40) + ", row " +
           std::to_string(e.y / 40) + ")";
  }

  // The rounds the player holds that break targets.
  static int TargetRoundsInHand() {
    int rounds = 0;
    for (int w = 0; w < loadout::kWeapons; ++w) {
      if (loadout::BreaksTargets(w)) rounds += RoundsOf(w);
    }
    return rounds;
  }

  int ActiveTargets() const {
    int n = 0;
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      if (pools.mapObjects[i].kind == kTargetKind && pools.mapObjects[i].active == 1) ++n;
    }
    return n;
  }

  // The targets still standing, as cells of the record, in order.
  std::vector<int> StandingTargets() const {
    std::vector<int> cells;
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      const MapObject& o = pools.mapObjects[i];
      if (o.kind == kTargetKind && o.active == 1) cells.push_back(o.y / sr::kCellSize * sr::kColumns + o.x / sr::kCellSize);
    }
    std::sort(cells.begin(), cells.end());
    return cells;
  }

  // The route model of the stage with the targets already broken taken out, so that the tour
  // to a waiting goal visits only those still standing; `key` tells one such stage from another
  // (0: the stage as it was loaded).
  sr::MoveGraph& TourGraph(uint64_t* key) {
    *key = 0;
    if (exitDoor_ != 0) return *graph_;
    const std::vector<int> standing = StandingTargets();
    uint64_t h = 1469598103934665603ull;
    for (int c : standing) h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ull;
    *key = h;
    auto it = tours_.find(h);
    if (it == tours_.end()) {
      auto t = std::make_unique<Tour>();
      t->record = record_;
      for (int i = 0; i < sr::kColumns * sr::kRows; ++i) {
        const bool standingHere = std::binary_search(standing.begin(), standing.end(), i);
        if (static_cast<uint8_t>(t->record[static_cast<size_t>(i)]) == kTargetKind && !standingHere) t->record[static_cast<size_t>(i)] = 0;
      }
      t->map.emplace(reinterpret_cast<const uint8_t*>(t->record.data()));
      t->map->FireOnlyAwayFrom(quiet_, static_cast<int>(kShotHeard) + sr::kCellSize);
      t->map->FireOnlyWithSlack(sr::kAimSlack);
      t->graph.emplace(*t->map, sr::MoveGraph::Jumps::kSteady);
      it = tours_.emplace(h, std::move(t)).first;
    }
    return *it->second->graph;
  }

  // The keys the player holds, as the route model counts them: the shutter key, and the
  // numbered keys by the checkpoint bytes they count up. (A shutter it has opened stays open,
  // and with its key held the route model opens it again on the way.)
  static sr::RouteState Held() {
    sr::RouteState held;
    if (game.shell.missionRules[kRuleKeyItem] != 0) held.collected |= 1;
    for (int i = 0; i < save_byte::kCollectionPieces; ++i) {
      if (game.files.checkpoint[save_byte::kCollection + i] != 0) held.collected |= uint64_t{2} << i;
    }
    return held;
  }

  // Cells of route from here to the way out (targets still standing count as much as a long
  // walk each); −1 where the route model finds none.
  int Distance() {
    const sr::Spot here = Here();
    uint64_t tour = 0;
    sr::MoveGraph& graph = TourGraph(&tour);
    const sr::RouteState held = Held();
    const uint64_t cacheKey = SpotKey(here) ^ (tour * 0x9E3779B97F4A7C15ull) ^ (held.collected * 0xC2B2AE3D27D4EB4Full);
    auto it = distances_.find(cacheKey);
    if (it == distances_.end()) {
      const std::vector<sr::Move> plan = sr::Routes(graph, here, held).PlanTo(target_);
      int cells = -1;
      sr::Spot at = here;
      if (!plan.empty()) {
        cells = 0;
        for (const sr::Move& m : plan) {
          cells += 1 + std::abs(m.to.column - at.column) + std::abs(m.to.row - at.row);
          at = m.to;
        }
      }
      it = distances_.emplace(cacheKey, cells).first;
      if (cells >= 0) firstByTour_[cacheKey] = plan.front();
    }
    if (const auto first = firstByTour_.find(cacheKey); first != firstByTour_.end()) firstMoves_[SpotKey(here)] = first->second;
    if (it->second < 0) return -1;
    // At a goal the targets still standing count as much as a long walk each, and as much
    // again each one the rounds in hand that break targets cannot break: rounds lying about
    // are worth the walk to them.
    if (exitDoor_ != 0) return it->second;
    const int standing = ActiveTargets();
    return it->second + 60 * standing + 60 * std::max(0, standing - TargetRoundsInHand());
  }

  // The player's cell, facing and action, the alert, and each enemy's cell, facing, mode and
  // (a machine's) cycle.
  uint64_t StateKey() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int64_t v) {
      h ^= static_cast<uint64_t>(v);
      h *= 1099511628211ull;
    };
    const sr::Spot s = Here();
    mix(s.column), mix(s.row), mix(player.facing), mix(player.action), mix(player.crouching),
        mix(game.mission.alertCountdown != 0);
    // The weapon in hand, and while targets keep the goal shut the rounds that break them.
    mix(player.selectedWeapon);
    if (exitDoor_ == 0 && ActiveTargets() > 0) {
      for (int w = 0; w < loadout::kWeapons; ++w) {
        if (loadout::BreaksTargets(w) && player.weapons[w] != kNotOwned) mix(w * 1000 + player.weapons[w]);
      }
    }
    for (int i = 0; i < kEnemyCount; ++i) {
      const Enemy& e = enemies[i];
      if (e.state == 0) continue;
      mix(i), mix(e.state), mix(e.x / 20), mix(e.y / 20), mix(e.facing), mix(e.mode);
      mix(static_cast<int>(e.viewAngle) / 30);
      // Where a machine is in its on-off cycle: a wait before a blinking beam is progress.
      if ((e.kind >= 3 && e.kind <= 10) || e.kind == 14) mix(e.cycleCount / 20);
    }
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      const MapObject& o = pools.mapObjects[i];
      if (o.kind == kTargetKind) mix(o.active);
    }
    return h;
  }

  // A walk to the world x, sneaked: at half the running speed a start or stop a few frames
  // off leaves the player near enough for the ladder or the jump that follows. A run (past a
  // guard's back, away from a creature) sneaks only its last cell.
  bool WalkTo(int targetX, KeyPlan* plan, bool run = false) {
    // Within a pixel is there: sneaking steps two (a crouched crossing leaves the player on
    // odd pixels).
    if (std::abs(targetX - WorldX()) <= 1) return Settle(plan);
    // The sneak key goes down a finger's lateness before the direction and up one after it: a
    // person whose finger on it came late alone would run the first steps or the last, and
    // stop some 30 pixels on.
    if (!run && !Hold(kKeySneak, kLateStart + 1, plan)) return false;
    for (int f = 0; f < 2000 && std::abs(targetX - WorldX()) > 1; ++f) {
      const int d = targetX - WorldX();
      const uint8_t keys = (d > 0 ? kKeyRight : kKeyLeft) | (run && std::abs(d) > sr::kCellSize ? 0 : kKeySneak);
      if (!Step(keys, plan)) return false;
      if (player.action == player_action::kGoal) return true;
    }
    return Hold(kKeySneak, kFingerLag, plan) && Settle(plan);
  }

  // A jump's hold of the jump key chosen so that a hold as much shorter or longer as both its
  // key changes move, or the direction let go as early or late as one moves, still lands where
  // the move ends, as far as the route model tells; of those, one that lands there too with
  // the direction pressed as many frames before or after the jump key as two fingers late on
  // their own part them, and as many more as the draws' drift takes a run to cover.
  // `byFingers` tells whether the hold chosen does: a jump whose run-up or lost steps take the
  // player elsewhere (over a hole it should drop into, short of a ledge) is one some fingers
  // miss, whatever the hold.
  sr::Move Steadied(const sr::Move& m, bool* byFingers) const {
    *byFingers = true;
    if (m.kind != sr::MoveKind::kJump) return m;
    const sr::Spot from = Here();
    if (std::abs(WorldX() - from.WorldX()) > 1) return m;
    auto lands = [&](int hold, int release, int lead) {
      sr::Move v = m;
      v.jumpFrames = hold;
      v.targetX = release;
      v.directionLead = lead;
      const std::optional<sr::Spot> to = sr::Simulate(*map_, from, v);
      return to && *to == m.to;
    };
    // The draws stand apart by up to drift_: a player who stopped that much further on or
    // back is one whose direction came as many running steps sooner or later.
    const int reach = kLateStart + (drift_ + sr::kRunSpeed - 1) / sr::kRunSpeed;
    auto fingers = [&](int hold) {
      for (int lead = -reach; lead <= reach; ++lead) {
        if (lead != 0 && !lands(hold, m.targetX, lead)) return false;
      }
      return true;
    };
    sr::Move best = m;
    int bestMargin = -1;
    bool bestByFingers = fingers(m.jumpFrames);
    for (int hold = 1; hold <= 24; ++hold) {
      int margin = -1;
      for (int d = 0; d <= slack_; ++d) {
        const int step = d * sr::kRunSpeed * m.direction;
        const bool all = hold - 2 * d >= 1 && lands(hold - 2 * d, m.targetX, 0) && lands(hold + 2 * d, m.targetX, 0) &&
                         lands(hold, m.targetX - step, 0) && lands(hold, m.targetX + step, 0);
        if (!all) break;
        margin = d;
      }
      if (margin < 0) continue;
      const bool held = fingers(hold);
      if (std::make_pair(held, margin) > std::make_pair(bestByFingers, bestMargin)) {
        bestMargin = margin;
        bestByFingers = held;
        best.jumpFrames = hold;
      }
      if (bestByFingers && bestMargin == slack_) break;
    }
    *byFingers = bestByFingers;
    return best;
  }

  Crossing CrossingFor(bool crouched) const {
    // The reach: twice the drift the jittered copies show here (draws the search never
    // played drift further: a crossing sized to these alone misses the ladder in some), and
    // room for a walk's.
    const int reach = std::min(maxCatchReach_, drift_ * 2 + catchReach_);
    const int speed = crouched ? 1 : 2;
    // Those up to `reach` pixels off to the side stepped to come back into the middle on the
    // first step, the others on the second; each step is as much shorter or longer as both
    // its key changes move.
    const int beyond = (reach - kCatchWindow + speed - 1) / speed;
    Crossing c;
    c.away = StepAwaySide(Here()) < 0 ? kKeyLeft : kKeyRight;
    c.back = c.away == kKeyLeft ? kKeyRight : kKeyLeft;
    c.gait = crouched ? 0 : kKeySneak;
    c.awayFrames = beyond + 2 * slack_;
    c.backFrames = beyond + c.awayFrames + 4 * slack_;
    return c;
  }

  // The side (-1 left, 1 right) of the nearer wall within kAlignCells along the player's
  // floor, with floor all the way to it; 0 when there is none.
  int WallSide() const {
    const sr::Spot at = Here();
    for (int d = 1; d <= kAlignCells; ++d) {
      for (int side : {-1, 1}) {
        bool floor = true;
        for (int k = 1; k < d && floor; ++k) {
          const int left = (at.column + side * k) * sr::kCellSize, top = at.row * sr::kCellSize;
          floor = !map_->SolidOverlaps(left, top, left + sr::kCellSize, top + sr::kCellSize) &&
                  map_->SolidOverlaps(left, top + sr::kCellSize, left + sr::kCellSize, top + sr::kCellSize + 1);
        }
        // A block at the player's height: in the cell beside it, or one hanging low enough over
        // that cell that the head meets it (a loft with a row under it).
        const int left = (at.column + side * d) * sr::kCellSize, top = at.row * sr::kCellSize;
        if (floor && map_->SolidOverlaps(left, top - kHeadAboveCell, left + sr::kCellSize, top + sr::kCellSize - 4)) return side;
      }
    }
    return 0;
  }

  // Sneaks into the wall on `side` (-1 left, 1 right) until the player stands still against
  // it, and on a while for those who got there later: every moved draw then stands in the same
  // place again, however far it had drifted.
  bool IntoTheWall(int side, KeyPlan* plan) {
    const uint8_t dir = side < 0 ? kKeyLeft : kKeyRight;
    int still = 0;
    for (int f = 0; f < 600 && still < 6; ++f) {
      const int before = WorldX();
      if (!Step(dir | kKeySneak, plan)) return false;
      still = WorldX() == before ? still + 1 : 0;
    }
    // The sneak key let go last, as at every walk's stop (WalkTo).
    return still >= 6 && Hold(dir | kKeySneak, kAlignHold, plan) && Hold(kKeySneak, kFingerLag, plan) && Settle(plan);
  }

  // Lines up on the nearest wall along the floor, as kAlign does, and sneaks back to where the
  // player stood: every moved draw then stands there give or take the ends of one walk, however
  // far apart a landing beside a step or a long walk had left them. Nothing to do without a
  // wall near, or with the draws together already.
  bool LineUpAndReturn(KeyPlan* plan) {
    const int side = WallSide();
    if (side == 0 || drift_ == 0) return true;
    const int spot = WorldX();
    if (!IntoTheWall(side, plan) || !WalkTo(spot, plan)) return false;
    // Apart by no more than a sneaked walk whose two key changes moved.
    drift_ = std::min(drift_, 2 * slack_ * movement::kSneakSpeed);
    return true;
  }

  // Whether the cell beside the player's, `direction` (-1 left, 1 right), has no floor.
  bool GapAhead(int direction) const {
    const sr::Spot at = Here();
    const int left = (at.column + direction) * sr::kCellSize, top = (at.row + 1) * sr::kCellSize;
    return !map_->SolidOverlaps(left, top, left + sr::kCellSize, top + 1);
  }

  // Whether the low ceiling over the player (a few cells above its head) ends over the cell
  // beside it, `direction` (-1 left, 1 right).
  bool CeilingEdgeAhead(int direction) const {
    const sr::Spot at = Here();
    for (int row = at.row - 2; row >= at.row - kLowCeilingRows; --row) {
      const int left = at.column * sr::kCellSize, top = row * sr::kCellSize;
      if (!map_->SolidOverlaps(left + 1, top + 1, left + sr::kCellSize - 1, top + sr::kCellSize - 1)) continue;
      const int next = left + direction * sr::kCellSize;
      return !map_->SolidOverlaps(next + 1, top + 1, next + sr::kCellSize - 1, top + sr::kCellSize - 1);
    }
    return false;
  }

  // Whether a solid block stands in the cell beside the player's, `direction` (-1 left, 1
  // right), at the height of its feet.
  bool BlockAhead(int direction) const {
    const sr::Spot at = Here();
    const int left = (at.column + direction) * sr::kCellSize, top = at.row * sr::kCellSize;
    return map_->SolidOverlaps(left + 4, top + 4, left + sr::kCellSize - 4, top + sr::kCellSize - 4);
  }

  // The side (-1 left, 1 right) a player at a ladder or door steps to before walking back across
  // it: one with floor to stand on, else one with a wall to stop at, else the right; never
  // towards another door within two cells, which the up key held on the way back would take.
  int StepAwaySide(sr::Spot at) const {
    int best = 1, bestScore = -2;
    for (int side : {1, -1}) {
      const int left = (at.column + side) * sr::kCellSize, top = at.row * sr::kCellSize;
      int score = 0;
      if (map_->SolidOverlaps(left, top, left + sr::kCellSize, top + sr::kCellSize)) score = 1;
      else if (map_->SolidOverlaps(left, top + sr::kCellSize, left + sr::kCellSize, top + sr::kCellSize + 1)) score = 2;
      for (int k = 1; k <= 2; ++k) {
        for (int row = at.row - 1; row <= at.row; ++row) {
          const int code = map_->Code(at.column + side * k, row);
          if (code >= 1 && code <= 9) score = -1;
        }
      }
      if (score > bestScore) best = side, bestScore = score;
    }
    return best;
  }

  // Plays one route move with the keys a player presses for it.
  bool PlayMove(const sr::Move& planned, KeyPlan* plan, bool run = false) {
    bool byFingers = true;
    const sr::Move m = Steadied(planned, &byFingers);
    if (!byFingers) return false;
    const uint8_t dir = m.direction < 0 ? kKeyLeft : kKeyRight;
    // A player with margin jumps a gap under a ceiling's edge from nearer the gap than the
    // cell's middle: one who starts from the middle's back knocks its head against the edge
    // and falls short, and one who stands as far on as the draws drift still stands.
    if (slack_ > kSearchShift && m.kind == sr::MoveKind::kJump && GapAhead(m.direction) && CeilingEdgeAhead(m.direction) &&
        std::abs(WorldX() - Here().WorldX()) <= 1 && !WalkTo(WorldX() + kGapJumpLead * m.direction, plan)) {
      return false;
    }
    auto reached = [&m] { return m.direction < 0 ? WorldX() <= m.targetX : WorldX() >= m.targetX; };
    // A jump waits until those who landed a few frames later than here stand too: a jump
    // pressed in the air starts when the player lands, lower.
    const bool jumps = m.kind == sr::MoveKind::kJump || m.kind == sr::MoveKind::kCrawl || m.kind == sr::MoveKind::kLedgeClimb;
    // A jump over a block right ahead starts from against it: a player walks up to the block
    // first, and wherever each stood before, all start the jump from the same place.
    if (m.kind == sr::MoveKind::kJump && BlockAhead(m.direction) &&
        !(Hold(dir | kKeySneak, kPressFrames, plan) && Hold(kKeySneak, kFingerLag, plan))) {
      return false;
    }
    if (jumps && !Hold(0, kJumpLead, plan)) return false;
    switch (m.kind) {
      case sr::MoveKind::kWalk:
        if (!WalkTo(m.targetX, plan, run)) return false;
        break;
      case sr::MoveKind::kSink:
        // Onto the floor that gives way, and still on it until the player has fallen through.
        if (!WalkTo(m.targetX, plan, run)) return false;
        for (int f = 0; f < 300 && Here().row < m.to.row; ++f) {
          if (!Step(0, plan)) return false;
        }
        break;
      case sr::MoveKind::kJump:
        for (int f = 0; f < 400 && (f < m.jumpFrames || !reached()); ++f) {
          uint8_t keys = 0;
          if (f < m.jumpFrames) keys |= kKeyJump;
          if (!reached()) keys |= dir;
          if (!Step(keys, plan)) return false;
        }
        break;
      case sr::MoveKind::kClimbUp:
      case sr::MoveKind::kClimbDown: {
        const bool up = m.kind == sr::MoveKind::kClimbUp;
        const uint8_t k = up ? kKeyUp : kKeyDown;
        // The climb key only comes on the way back: every draw then catches the ladder
        // crossing its middle the same way, and the crossing is played through to its end
        // (the draws off to the side catch it later than this one).
        Crossing c = CrossingFor(!up);
        c.keyAway = false;
        if (!up) {
          // Crouched is the down key held: the step away is sneaked, at twice the pace.
          c.awayGait = kKeySneak;
          c.awayFrames = (c.awayFrames + 1) / 2;
        }
        bool climbed = false;
        for (int f = 0; f < 1500 && !(climbed && Standing() && f >= c.Frames()); ++f) {
          if (!Step(c.Keys(k, f), plan)) return false;
          climbed = climbed || player.climbing != 0;
        }
        if (!climbed) return false;
        // Held past the top or foot for as long as a player who caught the ladder late
        // still climbs.
        return Hold(k, c.Frames() + 4, plan) && Settle(plan);
      }
      case sr::MoveKind::kEnterDoor: {
        // The door taken the same way; the keys go on past the frame the player went through,
        // for those who reach it later.
        const Crossing c = CrossingFor(false);
        int f = 0;
        while (f < c.Frames() + 8 && Step(c.Keys(kKeyUp, f), plan)) ++f;
        if (finished_) {
          for (++f; f < c.Frames() + 8; ++f) plan->Append(c.Keys(kKeyUp, f));
        }
        return false;
      }
      case sr::MoveKind::kTouchGoal:
        return Hold(0, 5, plan);
      case sr::MoveKind::kShoot: {
        // One round at a time: the route is planned again once it has broken a target.
        const StepKeys step = [&](uint16_t keys) { return Step(keys, plan); };
        if (!TakeTargetWeapon(step) && !loadout::BreaksTargets(player.selectedWeapon)) return false;
        if (!LineUpAndReturn(plan)) return false;
        if (!WorthAShot(m.direction) || !FireLevel(m.direction, step)) return false;
        if (trace_) std::fprintf(stderr, "  shot %d: weapon %d, %d targets stand\n", m.direction, player.selectedWeapon, ActiveTargets());
        break;
      }
      case sr::MoveKind::kLedgeClimb:
      case sr::MoveKind::kCrawl: {
        const bool climb = m.kind == sr::MoveKind::kLedgeClimb;
        bool held = false, down = false, stuck = false;
        uint8_t crawlKey = 0;
        int crawled = 0;
        for (int f = 0; f < 1500 && !down; ++f) {
          uint8_t keys = 0;
          if (climb && !held) {
            keys = dir | kKeyInteract;
            if (f < m.jumpFrames) keys |= kKeyJump;
          } else if (!held) {
            // A pipe is let go of while the jump key is down, even on the frame it is caught:
            // the jump is held a little longer than it needs, and only then the grab, which
            // catches the pipe on the way up or down whenever the key change comes.
            keys = dir | (f < m.jumpFrames + kPipeJumpSlack ? kKeyJump : kKeyInteract);
          } else if (climb) {
            if (player.hanging != 0 && player.action != player_action::kLedgeClimb) keys = kKeyUp;
          } else if (player.crawling != 0) {
            // On to the pipe's end, where the player drops wherever it came in: a drop made
            // with the jump key at the last cell's middle lands as far off as the player came
            // in off it. Where the pipe ends at a wall, the jump key lets go. The grab stays
            // held a while, for those whose grab came early and would end before the pipe.
            if (crawlKey == 0) crawlKey = m.targetX >= WorldX() ? kKeyRight : kKeyLeft;
            const int past = (WorldX() - m.targetX) * (crawlKey == kKeyRight ? 1 : -1);
            keys = past >= sr::kCellSize / 2 || stuck ? static_cast<uint8_t>(kKeyJump) : crawlKey;
            if (++crawled <= 2 * slack_ + 1 && keys == crawlKey) keys |= kKeyInteract;
          }
          const int before = WorldX();
          if (!Step(keys, plan)) return false;
          stuck = keys == crawlKey && player.crawling != 0 && WorldX() == before;
          held = held || (climb ? player.hanging != 0 : player.crawling != 0);
          down = held && Standing() && player.hanging == 0 && player.crawling == 0;
        }
        if (!down) return false;
        break;
      }
    }
    if (!Settle(plan)) return false;
    // Back to the cell's centre where the move left the player off it.
    if (WorldX() != m.to.WorldX() && std::abs(WorldX() - m.to.WorldX()) < sr::kCellSize) return WalkTo(m.to.WorldX(), plan);
    return true;
  }

  bool Play(Piece piece, KeyPlan* plan, PlanUse* use) {
    finished_ = failed_ = false;
    const uint16_t weapon = player.selectedWeapon >= 0 ? player.weapons[player.selectedWeapon] : 0;
    switch (piece) {
      case Piece::kRouteMove:
      case Piece::kRouteRun: {
        const sr::Spot here = Here();
        auto it = firstMoves_.find(SpotKey(here));
        if (it == firstMoves_.end()) return false;
        if (piece == Piece::kRouteRun && it->second.kind != sr::MoveKind::kWalk) return false;
        return PlayMove(it->second, plan, piece == Piece::kRouteRun);
      }
      case Piece::kMove:
        return false;
      case Piece::kRouteStep:
      case Piece::kStepBack: {
        // Two cells along the route's walk, or back from it: to a hiding place, or out of a
        // guard's way.
        const sr::Spot here = Here();
        auto it = firstMoves_.find(SpotKey(here));
        if (it == firstMoves_.end() || it->second.kind != sr::MoveKind::kWalk) return false;
        const sr::Move& m = it->second;
        int x = WorldX() + (piece == Piece::kRouteStep ? 1 : -1) * m.direction * 2 * sr::kCellSize;
        if (piece == Piece::kRouteStep && (m.direction < 0 ? x <= m.targetX : x >= m.targetX)) return false;
        if (x < sr::kCellSize / 2 || x > sr::kColumns * sr::kCellSize) return false;
        if (piece == Piece::kStepBack) {
          // Only onto floor: no walking off an edge backwards.
          const sr::Spot back{x / sr::kCellSize, here.row};
          const int left = back.column * sr::kCellSize, top = (back.row + 1) * sr::kCellSize;
          if (!map_->SolidOverlaps(left, top, left + sr::kCellSize, top + 1)) return false;
        }
        return WalkTo(x, plan) && Here().row == here.row;
      }
      case Piece::kWait:
        ++use->waits;
        return Hold(0, 30, plan);
      case Piece::kLongWait:
        ++use->waits;
        return Hold(0, 120, plan);
      case Piece::kCrouch:
        ++use->waits;
        return Hold(kKeyDown, 60, plan) && Settle(plan);
      case Piece::kHide:
        if (player.hideSpotReach == 0) return false;
        ++use->hides;
        if (!Hold(kKeyUp, 2, plan) || !Hold(0, 120, plan) || !Hold(kKeyDown, 2, plan)) return false;
        return Settle(plan);
      case Piece::kAlign: {
        // Walked into the nearest wall along the floor.
        const int side = WallSide();
        return side != 0 && IntoTheWall(side, plan);
      }
      case Piece::kShootLeft:
      case Piece::kShootRight: {
        if (weapon == 0 || weapon == kNotOwned) return false;
        ++use->darts;
        return FireLevel(piece == Piece::kShootLeft ? -1 : 1, [&](uint16_t keys) { return Step(keys, plan); }) && Settle(plan);
      }
      case Piece::kSelectWeapon:
        return SelectTargetWeapon(plan);
    }
    return false;
  }

  // While targets keep the goal shut and the weapon in hand cannot break them, the one with
  // the most rounds that do is taken (TakeTargetWeapon).
  bool SelectTargetWeapon(KeyPlan* plan) {
    if (exitDoor_ != 0 || ActiveTargets() == 0) return false;
    return TakeTargetWeapon([&](uint16_t keys) { return Step(keys, plan); });
  }

  // Plays the plan on from each of the parent's moved draws, its new key changes moved as
  // that draw moves them: in each it must end at the same place unseen (or out by the way
  // out). The new node's draws and drift are set.
  bool Steady(const Node& from, const KeyPlan& plan, std::map<std::string, int>* failures, Node* to) {
    const sr::Spot end = Here();
    const int endX = WorldX();
    const int standing = ActiveTargets();
    std::vector<int> ends;
    int at = 0;
    for (const KeyRun& r : plan.runs) ends.push_back(at += r.frames);
    const int runs = static_cast<int>(plan.runs.size());
    to->worlds.resize(from.worlds.size());
    to->drift = 0;
    for (size_t w = 0; w < from.worlds.size(); ++w) {
      const World& was = from.worlds[w];
      World& now = to->worlds[w];
      if (was.finished) {
        now.finished = true;
        continue;
      }
      was.anchor.Restore();
      watch_.Start();
      KeyShifts shifts = was.shifts;
      int frame = was.frame;
      PlayWatch::Outcome o = PlayWatch::kGoing;
      std::optional<LateFingers> fingers = was.fingers;
      if (fingers) {
        // Fed on from the plan's frame at the anchor to its end, then anchored there.
        int i = 0;
        while (i < runs && ends[static_cast<size_t>(i)] <= frame) ++i;
        for (; i < runs && o == PlayWatch::kGoing; ++i) {
          for (; frame < ends[static_cast<size_t>(i)] && o == PlayWatch::kGoing; ++frame) {
            PlayFrame(h_, ScanCodes(fingers->Next(plan.runs[static_cast<size_t>(i)].keys)));
            ++played_;
            o = Check();
          }
        }
        if (o == PlayWatch::kGoing) {
          now.anchor.Take();
          now.fingers = fingers;
          now.frame = frame;
        }
      }
      for (int i = was.run; !fingers && i < runs && o == PlayWatch::kGoing; ++i) {
        if (i == runs - 1) {
          now.anchor.Take();
          now.shifts = shifts;
          now.run = i;
          now.frame = frame;
        }
        const int runEnd = std::max(ends[i] + (i + 1 < runs ? shifts() : 0), frame + 1);
        for (; frame < runEnd && o == PlayWatch::kGoing; ++frame) {
          PlayFrame(h_, ScanCodes(plan.runs[i].keys));
          ++played_;
          o = Check();
        }
      }
      if (o == PlayWatch::kFinished) {
        now.finished = true;
        continue;
      }
      // Where this draw comes to rest: not kept, the next piece plays on from the anchor.
      for (int f = 0; f < 60 && o == PlayWatch::kGoing && !(Standing() && player.walkCounter == 0 && !(fingers && fingers->Owing()));
           ++f) {
        PlayFrame(h_, fingers ? ScanCodes(fingers->Next(0)) : std::vector<int>{});
        ++played_;
        o = Check();
      }
      if (o == PlayWatch::kFailed) {
        lastUnsteady_ = "draw " + std::to_string(w) + ": " + Why() + " at " + Where() + NearestEnemy();
        ++(*failures)["moved by a few frames, " + Why() + " at " + Where() + NearestEnemy()];
        return false;
      }
      // The draws play on from their own states, so they need only stand near: on the same
      // floor, a cell off at most.
      if (o == PlayWatch::kGoing && (Here().row != end.row || std::abs(WorldX() - endX) > kNearEnough)) {
        lastUnsteady_ = "draw " + std::to_string(w) + ": ended at " + Where() + " x " + std::to_string(WorldX()) + " (plan at x " + std::to_string(endX) + ")";
        ++(*failures)["moved by a few frames, ended at " + Where() + " instead of column " + std::to_string(end.column) +
                      ", row " + std::to_string(end.row)];
        return false;
      }
      // A target the plan broke still standing in a draw keeps that draw's goal shut.
      if (o == PlayWatch::kGoing && exitDoor_ == 0 && ActiveTargets() != standing) {
        ++(*failures)["moved by a few frames, " + std::to_string(ActiveTargets()) + " targets stand instead of " +
                      std::to_string(standing) + " at " + Where()];
        return false;
      }
      to->drift = std::max(to->drift, std::abs(WorldX() - endX));
    }
    return true;
  }

  // Replayed from the stage's start in the search's draws of moved key changes, the plan
  // still finishes (PassesProof); and as often in draws of fingers each late on its own
  // (KeyPlan::Fingered), all but one: a plan only the draws that move whole changes finish
  // is one a person's fingers miss (a crouch let go a few frames early into a guard's path).
  // Those draws meet the enemies' chances as no piece met them (kFingersProofChances on): the
  // pieces were kept for the chances of their own draws, and a plan that only those finish
  // (a guard's turn that happened to come late in each) fails here.
  bool Robust(const KeyPlan& plan, std::string* why) {
    start_.Restore();
    if (!PassesProof(h_, way_, plan, margin_, why, &played_)) return false;
    int missed = 0;
    for (int draw = 1; draw <= kProofDraws && missed <= 1; ++draw) {
      start_.Restore();
      rt::SeedRandom(RandomSeedOfDraw(kFingersProofChances + draw));
      std::string drawWhy;
      if (PlayPlan(h_, way_, plan.Fingered(FingersDrawSeed(draw)), &drawWhy) != PlayWatch::kFinished && missed++ == 0) {
        *why = "fingers draw " + std::to_string(draw) + ": " + drawWhy;
      }
      played_ += plan.Frames();
    }
    return missed <= 1;
  }

  void Prune() {
    // Keep the nodes still open; the rest only hold plans that led nowhere new.
    std::vector<Open> keep;
    while (!open_.empty() && keep.size() < kMaxNodes / 2) keep.push_back(open_.top()), open_.pop();
    std::vector<Node> kept;
    std::priority_queue<Open> reopened;
    for (const Open& o : keep) {
      kept.push_back(std::move(nodes_[o.node]));
      reopened.push({o.distance, o.frames, static_cast<int>(kept.size()) - 1});
    }
    nodes_ = std::move(kept);
    open_ = std::move(reopened);
  }

  const StageWay way_;
  MissionHarness h_;
  PlayWatch watch_;
  // The frames of moved key changes that the keys a piece holds allow for, either way (the
  // steps of a crossing, a jump's hold, a pipe's grab, the last keys kept), the draws a plan
  // is proven in, and the pixels off a ladder's middle a crossing covers: more of each with
  // a margin.
  const int slack_;
  const int margin_;
  const int catchReach_, maxCatchReach_;
  // The moved draws every piece is played in: more for a player with margin, so that a piece
  // that only most timings finish (a landing on a step's top or beside it) shows. Each piece
  // is played in as many again of fingers each late on their own, which the moved draws,
  // moving whole changes, never play: a walk's sneak key pressed after its direction, a turn
  // after the fire, a jump from where a late finger left the landing before it.
  const int movedDraws_;
  bool flickered_ = false;  // the last frame failed in a flickering beam
  std::string record_;
  int exitDoor_ = 0;
  std::optional<sr::StageMap> map_;
  std::optional<sr::MoveGraph> graph_;
  sr::Target target_;
  MissionSnapshot start_;
  std::vector<Node> nodes_;
  std::priority_queue<Open> open_;
  std::unordered_map<uint64_t, int> seen_;  // state key: the least drift it was reached with
  std::unordered_map<uint64_t, int> distances_;
  std::unordered_map<uint64_t, sr::Move> firstMoves_;  // by spot: the first move of the route from it
  std::unordered_map<uint64_t, sr::Move> firstByTour_;  // by spot and standing targets
  struct Tour {
    std::string record;
    std::optional<sr::StageMap> map;
    std::optional<sr::MoveGraph> graph;
  };
  std::map<uint64_t, std::unique_ptr<Tour>> tours_;
  // Where the sleepers lie, whom no round is fired near.
  std::vector<std::pair<int, int>> quiet_;
  long played_ = 0;
  bool trace_ = std::getenv("SEARCH_TRACE") != nullptr;
  std::string lastUnsteady_;
  // How far (pixels) the jittered copies of the node being expanded stand from it.
  int drift_ = 0;
  bool finished_ = false, failed_ = false;
  int best_ = 0;
  std::string bestWhere_;
};

}  // namespace

namespace {

// Holds the keys for that many frames; false as soon as the play must stop.
bool HoldKeys(const StepKeys& step, uint16_t keys, int frames) {
  for (int f = 0; f < frames; ++f) {
    if (!step(keys)) return false;
  }
  return true;
}

}  // namespace

int RoundsOf(int weapon) {
  if (weapon < 0 || weapon >= loadout::kWeapons || player.weapons[weapon] == kNotOwned) return 0;
  return std::max(0, static_cast<int>(static_cast<int16_t>(player.weapons[weapon])));
}

bool StandsStill() { return Standing() && player.walkCounter == 0 && player.action == player_action::kFree; }

bool TakeTargetWeapon(const StepKeys& step) {
  const int selected = player.selectedWeapon;
  if (loadout::BreaksTargets(selected) && RoundsOf(selected) > 0) return false;
  std::vector<int> owned;  // the list's rows
  int chosen = -1;
  for (int w = 0; w < loadout::kWeapons; ++w) {
    if (player.weapons[w] == kNotOwned) continue;
    if (loadout::BreaksTargets(w) && RoundsOf(w) > 0 && (chosen < 0 || RoundsOf(w) > RoundsOf(chosen))) chosen = w;
    owned.push_back(w);
  }
  if (chosen < 0) return false;
  const int rows = static_cast<int>(owned.size());
  const auto row = [&](int w) { return static_cast<int>(std::find(owned.begin(), owned.end(), w) - owned.begin()) % rows; };
  const int ups = (row(chosen) - row(selected) + rows) % rows;
  const uint16_t tap = ups <= rows - ups ? kKeyUp : kKeyDown;
  // Taps and the gaps between them long enough to stay apart with their key changes moved,
  // each tap shorter than the list's key repeat. The list opens a finger's lateness after the
  // keys before it are let go: a direction still held (the down key of a climb) moves its
  // cursor, and a crouch keeps the player from the change.
  constexpr int kOpen = 10, kTap = 8;
  if (!HoldKeys(step, 0, kFingerLag) || !HoldKeys(step, kKeyWeapon, kOpen)) return false;
  for (int i = 0; i < std::min(ups, rows - ups); ++i) {
    if (!HoldKeys(step, kKeyWeapon | tap, kTap) || !HoldKeys(step, kKeyWeapon, kTap)) return false;
  }
  // The change of weapons shows for a while after the list closes, and no shot is aimed till
  // it ends: waited out for the draws that let go of the key later, too.
  if (!HoldKeys(step, 0, kLead)) return false;
  for (int f = 0; f < 300 && !StandsStill(); ++f) {
    if (!step(0)) return false;
  }
  return HoldKeys(step, 0, 2 * kLead) && player.selectedWeapon == chosen;
}

bool FireLevel(int direction, const StepKeys& step) {
  const uint16_t dir = direction < 0 ? kKeyLeft : kKeyRight;
  // A sneak step that way first, wherever the player faces, so that every moved draw faces
  // the target however it came to stand; then aim, and let go. A person turns, sees the way
  // the player faces, then fires: the old direction is let go, the sneak key held before the
  // step and after it, and the fire key pressed, each a finger's lateness apart
  // (kFingerLag), so that no finger late on its own walks the step unsneaked, turns back
  // or turns after the aim.
  return HoldKeys(step, 0, kFingerLag) && HoldKeys(step, kKeySneak, kLateStart + 1) &&
         HoldKeys(step, dir | kKeySneak, 2) && HoldKeys(step, kKeySneak, kFingerLag) && HoldKeys(step, kKeyFire, 12) &&
         HoldKeys(step, 0, 30);
}

KeyPlan WithFingersLag(const KeyPlan& plan) {
  constexpr uint16_t kDirections = kKeyLeft | kKeyRight | kKeyUp | kKeyDown;
  // FireLevel's keys between its first frames without keys and its last.
  auto shot = [](int direction) {
    KeyPlan keys;
    FireLevel(direction, [&keys](uint16_t k) {
      keys.Append(k);
      return true;
    });
    keys.runs.erase(keys.runs.begin());
    keys.runs.pop_back();
    return keys;
  };
  KeyPlan out;
  int sinceDirection = 1 << 20;
  // The frames without keys at the end of `out`, made at least `frames` long.
  auto restAtLeast = [&out](int frames) {
    const int rest = !out.runs.empty() && out.runs.back().keys == 0 ? out.runs.back().frames : 0;
    out.Append(0, frames - rest);
  };
  for (size_t i = 0; i < plan.runs.size(); ++i) {
    const KeyRun& r = plan.runs[i];
    const uint16_t turn = r.keys & ~kKeySneak;
    const bool oldShot = r.frames == 2 && (turn == kKeyLeft || turn == kKeyRight) && (r.keys & kKeySneak) != 0 &&
                         i + 1 < plan.runs.size() && plan.runs[i + 1].keys == kKeyFire;
    if (oldShot) {
      restAtLeast(kFingerLag);
      out.Append(shot(turn == kKeyLeft ? -1 : 1));
      ++i;  // the fire run, played by the shot
      sinceDirection = 1 << 20;
      continue;
    }
    const bool listOpens = (r.keys & kKeyWeapon) != 0 && (out.runs.empty() || (out.runs.back().keys & kKeyWeapon) == 0);
    if (listOpens && sinceDirection < kFingerLag) restAtLeast(kFingerLag);
    out.Append(r.keys, r.frames);
    if ((r.keys & kDirections) != 0 && (r.keys & kKeyWeapon) == 0) sinceDirection = 0;
    else sinceDirection += r.frames;
    // A sneaked walk that stops: the sneak key stays down through the rest after it for a
    // finger's lateness, and where the rest is shorter, as long before keys that do not sneak.
    if ((r.keys & (kKeyLeft | kKeyRight)) == 0 || (r.keys & kKeySneak) == 0 || i + 1 >= plan.runs.size() ||
        plan.runs[i + 1].keys != 0) {
      continue;
    }
    const int rest = plan.runs[++i].frames;
    const bool sneaksOn = i + 1 < plan.runs.size() && (plan.runs[i + 1].keys & kKeySneak) != 0;
    out.Append(kKeySneak, sneaksOn ? std::min(rest, kFingerLag) : kFingerLag);
    out.Append(0, rest - kFingerLag);
    sinceDirection += rest;
  }
  return out;
}

uint64_t TargetsFromDrifted(const sr::StageMap& map, int x, int y, int direction, int reach) {
  const uint64_t bits = map.TargetsInLine(x, y, direction);
  if (bits == 0 || reach <= 0) return bits;
  const int feet = y + movement::kFeetBelowCentre;
  auto level = [&](int at) {
    return map.SolidOverlaps(at - 1, feet, at + 1, feet + 1) && !map.SolidOverlaps(at - 1, feet - sr::kCellSize, at + 1, feet);
  };
  // Out to the reach, or to the stretch's end less the slack each point's own shot holds.
  auto edge = [&](int side) {
    int at = x;
    while ((at - x) * side < reach && level(at + side)) at += side;
    if ((at - x) * side < reach) at = side < 0 ? std::min(x, at + sr::kAimSlack) : std::max(x, at - sr::kAimSlack);
    return at;
  };
  return bits & map.TargetsInLine(edge(-1), y, direction) & map.TargetsInLine(edge(1), y, direction);
}

bool FloorEndsWithin(const sr::StageMap& map, int x, int y, int direction, int reach) {
  const int feet = y + movement::kFeetBelowCentre;
  for (int d = 1, at = x + direction; d <= reach; ++d, at += direction) {
    if (map.SolidOverlaps(at - 1, feet - sr::kCellSize, at + 1, feet - 1)) return false;
    if (!map.SolidOverlaps(at - 1, feet, at + 1, feet + 1)) return true;
  }
  return false;
}

uint64_t StandingTargetBits(const sr::StageMap& map) {
  uint64_t bits = 0;
  for (const sr::StageMap::Area& t : map.Targets()) {
    const int column = t.left / sr::kCellSize, row = t.top / sr::kCellSize;
    for (int i = 0; i < game.mission.mapObjectCount && i < kMapObjectSlots; ++i) {
      const MapObject& o = pools.mapObjects[i];
      if (o.kind == tile::kTarget && o.active == 1 && o.x / sr::kCellSize == column && o.y / sr::kCellSize == row) {
        bits |= uint64_t{1} << t.bit;
      }
    }
  }
  return bits;
}

SearchResult SearchWay(const StageWay& way, long frameBudget, int margin, int draws) {
  return Searcher(way, margin, draws).Run(frameBudget);
}

}  // namespace mission_test
