// The generator's attempts and the order of its layout steps: each attempt lays a stage out,
// proves its roads, and marks and furnishes it; the first that passes every check is the
// stage.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace dataset::stage_maps {
namespace {

// Layouts tried for a stage before its shape is given up for another.
constexpr int kLayoutAttempts = 150;

}  // namespace

std::string Generator::Build(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
                             bool stealth, const StageNeeds& needs, int stageNumber) {
  const uint32_t base = random_.Next();
  for (int attempt = 0; attempt < kLayoutAttempts; ++attempt) {
    random_ = Random(base + static_cast<uint32_t>(attempt) * 7919u);
    record_.assign(kStageRecordBytes, '\0');
    if (!Lay(palette, doors, startCode, targets, needs, stageNumber)) {
      if (why_.empty()) why_ = "no room for the layout";
      continue;
    }
    why_.clear();
    if (!Proven(needs)) continue;
    WriteHeader(palette, doors, stealth);
    if (!MarkTheStory(needs)) continue;
    // The road to an ending's scene is found only once its trigger lies on the stage.
    if (!WidenStepsOverPits(needs)) continue;
    EaseTheRoads(needs);
    if (!WithinReach(needs)) continue;
    if (!QuietStandsForTargets(needs)) continue;
    if (TargetPractice() && !UnderTheHudAtStart(record_).empty()) {
      why_ = "a thing the player needs under the HUD";
      continue;
    }
    if (!UpFeatureClashes(record_).empty()) {
      why_ = "one press of up starting two things";
      continue;
    }
    if (!ArrivalsUnderHud(record_, needs).empty()) {
      why_ = "a way in under the HUD";
      continue;
    }
    if (!StuckPlacesIn(record_, needs, character_, stage_.hasGoal).empty()) {
      why_ = "a place with no way out";
      continue;
    }
    if (!ArrivalsBesideGoals(record_, needs, character_).empty()) {
      why_ = "a ladder's end or a drop's landing beside the goal";
      continue;
    }
    return record_;
  }
  throw std::logic_error(stage_.path + ": no playable layout (" + why_ + ")");
}

// The layout's roads proven fair: its ways in cleared, every way out reachable (a standing
// guard or an unblinking camera that shuts the way let look about first), the road crossing no
// pit a player wide (the step beside it widened over it), and the road showing and needing the
// mechanisms the stage is laid out for and never jumping across the shaft.
bool Generator::Proven(const StageNeeds& needs) {
  ClearArrivals(needs);
  const bool playable = Playable(needs);
  if (!playable) {
    // A standing guard or an unblinking camera that shuts the way: let it look about.
    if (!Soften()) return false;
    ClearArrivals(needs);
    if (!Playable(needs)) return false;
  }
  if (!WidenStepsOverPits(needs)) return false;
  if ((RoadMechanics(record_, needs, character_) & needs.roadMechanics) != needs.roadMechanics) {
    why_ = "the road misses a mechanism";
    return false;
  }
  return RoadsNeedTheirMechanisms(needs) && RoadKeepsOffTheShaft(needs);
}

// The record's header: where each door leads, the look of the stage and its rules.
void Generator::WriteHeader(const Palette& palette, const std::vector<StageDoor>& doors, bool stealth) {
  for (const StageDoor& d : doors) {
    Byte(stage_record::kDoorPairs + 2 * (d.code - 1)) = static_cast<char>(d.nodeArea + 1);
    Byte(stage_record::kDoorPairs + 2 * (d.code - 1) + 1) = static_cast<char>(d.nodeIndex + 1);
  }
  Byte(stage_record::kAtmosphere) = static_cast<char>(palette.atmosphere);
  Byte(stage_record::kStealth) = stealth ? 1 : 0;
  Byte(stage_record::kLightsOn) = palette.lightsOn ? 1 : 0;
  Byte(stage_record::kReinforcement) = static_cast<char>(palette.reinforcement);
  Byte(stage_record::kRule0) = 2;  // the value a new game starts with
}

// The story's triggers on every road and its people beside them (stage_generator_story.cpp).
bool Generator::MarkTheStory(const StageNeeds& needs) {
  triggerSpots_.clear();
  bool triggered = true;
  for (int code : needs.triggers) triggered = triggered && PlaceTrigger(code, needs);
  if (!triggered) return false;
  if (!PlacePeople()) {
    why_ = "no floor beside the trigger for the story's people";
    return false;
  }
  return true;
}

// What a careful player, and a new one, finds along the roads: the enemies across the story's
// road made passable, darts at the teaching stages' ways in and hiding places beside their
// guards, and the rounds that the targets a goal waits for need.
void Generator::EaseTheRoads(const StageNeeds& needs) {
  ClearRoad(needs);
  DartsAtTheWaysIn(needs);
  HidingBesideGuards();
  RoundsForTargets(needs);
}

// One attempt's layout, step by step: the bands of floor, the drops, the shaft and the
// ladders planned; the rooms of each band; the ladders, the shaft or the hall's catwalks; the
// ways in and out; the mechanisms on the story's road and the ways out closed off behind one;
// then what the rooms and corridors hold. False, with why, where a step finds no room.
bool Generator::Lay(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
                    const StageNeeds& needs, int stageNumber) {
  piecesUsed.clear();
  placedRooms.clear();
  slots_.clear();
  stageNumber_ = stageNumber;
  std::fill(std::begin(uses_), std::end(uses_), 0);
  records_ = 0;
  hideouts_ = 0;
  Bands();
  open_.assign(bands_.size(), std::vector<bool>(static_cast<size_t>(width_), false));
  Shell();
  Byte(stage_record::kScreensX) = static_cast<char>(stage_.screensX);
  Byte(stage_record::kScreensY) = static_cast<char>(stage_.screensY);
  PlanDrops(needs);
  if (!PlanShaft()) return false;
  PlanLadders();
  std::vector<const RoomPiece*> wanted;
  for (const char* name : palette.signature) {
    if (const RoomPiece* p = FindRoomPiece(name)) wanted.push_back(p);
  }
  for (size_t b = 0; b < bands_.size(); ++b) Compose(static_cast<int>(b), palette, wanted);
  if (!wanted.empty()) return Fail(std::string("no room for ") + wanted.front()->name);
  if (!Ladders()) return Fail("no ladder");
  if (shape_ == ShapeFamily::kShaft && !Shaft()) return Fail("no shaft");
  if (shape_ == ShapeFamily::kHall && !Catwalks()) return Fail("no catwalk");
  OpenTheDrops();
  if (!Place(doors, startCode, targets)) return Fail("no room for the ways in and out");
  if (!OnTheRoad(needs)) return Fail("no room on the road for its mechanisms");
  if (!CloseOffWaysOut(needs)) return Fail("no room to close a way out off");
  if (!KeepArrivalsClearOfHud(needs)) return false;
  Slots(palette, stageNumber);
  Terminals();
  if (!KeepUpFeaturesApart(needs)) return false;
  Corridors(palette);
  Lights(palette);
  OpenTheDrops();
  return KeepGoalsClearOfArrivals(needs);
}

bool Generator::Fail(const std::string& why) {
  why_ = why;
  return false;
}

}  // namespace dataset::stage_maps
