// The stories' roads to their endings along the briefing map, and what the story asks of each
// stage: its triggers and landings, the road across it and what that road shows, the
// mechanisms the stages off the roads are laid out for, and the people its scenes meet.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/data/story_people.h"
#include "tools/dataset/stage_maps_internal.h"
#include "tools/dataset/story_scripts.h"

namespace dataset {
namespace {

// Whether a stage has room to close a way out off with the mechanism. A jump pad, a floor that
// gives way and a ledge to hang from join the end of a band to the floor above or below it,
// away from the ladders: a stage one screen wide climbs by its walls and has few such ends. A
// floor that gives way takes a floor above the way out and one below, and a stage one screen
// high has one such band, in the middle, crossed by ladders from either side.
bool Fits(stage_route::Mechanism m, const StageInfo& stage) {
  using stage_route::Mechanism;
  switch (m) {
    case Mechanism::kGivingFloor: return stage.screensX > 1 && stage.screensY > 1;
    case Mechanism::kJumpPad:
    case Mechanism::kLedgeHang: return stage.screensX > 1;
    default: return true;
  }
}

// The mechanisms each story stage off the roads to the endings is laid out for its roads to
// need: in every area each one at least once, dealt over those stages in turn (the first
// character's, then the second's) to those it fits, one a way out at most, the most exacting
// first; a stage left without one then takes one of those that fit every stage.
uint32_t MechanismsDealt(const StageInfo& stage) {
  static const std::map<std::string, uint32_t> dealt = [] {
    using stage_route::Mechanism;
    std::map<std::string, uint32_t> out;
    std::map<std::string, int> left;  // ways out without a mechanism yet
    for (int area = 0; area < stage_maps::kAreaCount; ++area) {
      std::vector<const StageInfo*> offRoad;
      for (StageFamily family : {StageFamily::kFirstStory, StageFamily::kSecondStory}) {
        const std::vector<RoadStage> road = ShortestStoryRoad(family);
        for (const StageInfo& s : BuiltInStages()) {
          if (s.family != family || s.area != area) continue;
          if (std::any_of(road.begin(), road.end(), [&](const RoadStage& r) { return r.area == s.area && r.subStage == s.index; })) continue;
          offRoad.push_back(&s);
          left[s.path] = static_cast<int>(DoorsOf(area, s.index).size()) + (s.hasGoal ? 1 : 0);
        }
      }
      size_t next = 0;
      const auto deal = [&](Mechanism m) {
        for (size_t k = 0; k < offRoad.size(); ++k) {
          const StageInfo& s = *offRoad[(next + k) % offRoad.size()];
          if (left[s.path] == 0 || !Fits(m, s)) continue;
          out[s.path] |= stage_route::MechanismBit(m);
          --left[s.path];
          next = (next + k + 1) % offRoad.size();
          return;
        }
      };
      for (Mechanism m : {Mechanism::kGivingFloor, Mechanism::kJumpPad, Mechanism::kLedgeHang, Mechanism::kShutter,
                          Mechanism::kNumberedShutter, Mechanism::kPipe, Mechanism::kTerminal}) {
        deal(m);
      }
      static constexpr Mechanism kOneFloor[] = {Mechanism::kShutter, Mechanism::kTerminal, Mechanism::kNumberedShutter,
                                                Mechanism::kPipe};
      size_t turn = 0;
      for (const StageInfo* s : offRoad) {
        if (out[s->path] == 0 && left[s->path] > 0) out[s->path] = stage_route::MechanismBit(kOneFloor[turn++ % std::size(kOneFloor)]);
      }
    }
    return out;
  }();
  const auto it = dealt.find(stage.path);
  return it == dealt.end() ? 0 : it->second;
}

// The scene number at a slot of the scene table, 0 where no entry names it.
int CinemaByte(int area, int subStage, int byte) {
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && e.area == area && e.subStage == subStage && e.byte == byte) return e.number;
  }
  return 0;
}

// The stories' roads to their endings: where each stage is entered and left. A new player
// meets the ship's mechanisms on the first character's road through the first two areas,
// two a stage in turn.
void NeedsOfTheRoad(const StageInfo& stage, StageNeeds* needs) {
  using namespace stage_route;
  static constexpr uint32_t kLessons[] = {
      kMetShutter | kMetCrumbling, kMetTerminal | kMetBreakable, kMetPipe | kMetConveyor, kMetPitfall | kMetTerminal,
      kMetConveyor | kMetBreakable, kMetShutter | kMetBreakable, kMetCrumbling | kMetTerminal, kMetConveyor | kMetPitfall,
  };
  static const std::vector<RoadStage> first = ShortestStoryRoad(StageFamily::kFirstStory);
  static const std::vector<RoadStage> second = ShortestStoryRoad(StageFamily::kSecondStory);
  const bool lessons = stage.family == StageFamily::kFirstStory;
  size_t lesson = 0;
  for (const RoadStage& r : lessons ? first : second) {
    if (r.area == stage.area && r.subStage == stage.index) {
      needs->onRoad = true;
      needs->roadFrom = r.entryDoor;
      needs->roadTo = r.exitDoor;
      if (lessons && r.area < 2 && r.exitDoor != 0) needs->roadMechanics = kLessons[lesson % std::size(kLessons)];
    }
    if (r.area < 2) ++lesson;
  }
  if (!needs->onRoad) needs->mechanisms = MechanismsDealt(stage);
}

}  // namespace

namespace stage_maps {

// The story's people stand where a scene of the stage meets them, and only where the game
// shows them until that very scene has been seen: beside the scene's trigger.
std::vector<StoryPeopleAt> PeopleOf(const StageInfo& stage) {
  std::vector<StoryPeopleAt> people;
  if (stage.family != StageFamily::kFirstStory && stage.family != StageFamily::kSecondStory) return people;
  const int character = RouteCharacter(stage.family);
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (!e.scene || (e.characters & CharacterOf(stage.family)) == 0 || e.area != stage.area || e.subStage != stage.index) continue;
    for (const story_people::SceneMeeting& m : story_people::kSceneMeetings) {
      if (m.scene != e.number) continue;
      for (const story_people::StoryPerson& p : story_people::kStoryPeople) {
        const bool shownHere = !p.onlyThere || (p.area == stage.area && p.subStage == stage.index);
        if (p.character != character || p.firstKind != m.firstKind || p.lastKind != m.lastKind || !shownHere) continue;
        if (CinemaByte(p.area, p.subStage, p.which) != e.number) continue;
        people.push_back({17 + e.byte, m.firstKind, m.lastKind});
        break;
      }
    }
  }
  return people;
}

}  // namespace stage_maps

int StoryRoads::StagesToEnding(int area, int subStage) {
  using Stage = std::pair<int, int>;
  const Stage from{area, subStage};
  if (const auto it = memo_.find(from); it != memo_.end()) return it->second;
  // Breadth first along the doors and the map nodes' branches.
  std::map<Stage, int> depth{{from, 1}};
  std::vector<Stage> queue{from};
  int found = kNever;
  for (size_t i = 0; i < queue.size() && found == kNever; ++i) {
    const Stage st = queue[i];
    if (st == ending_) found = depth[st];
    for (const StageDoor& d : DoorsOf(st.first, st.second)) {
      for (const RouteBranch& b : BranchesOf(d.nodeArea, d.nodeIndex)) {
        if (depth.emplace(Stage{b.area, b.subStage}, depth[st] + 1).second) queue.push_back({b.area, b.subStage});
      }
    }
  }
  return memo_[from] = found;
}

bool StoryRoads::BestBranch(int nodeArea, int nodeIndex, RouteBranch* best) {
  int count = kNever;
  for (const RouteBranch& b : BranchesOf(nodeArea, nodeIndex)) {
    const int n = StagesToEnding(b.area, b.subStage);
    if (n < count) *best = b, count = n;
  }
  return count != kNever;
}

bool StoryRoads::BestExit(int area, int subStage, StageDoor* best) {
  if (std::pair<int, int>{area, subStage} == ending_) return false;
  int count = kNever;
  for (const StageDoor& d : DoorsOf(area, subStage)) {
    RouteBranch b;
    const int n = BestBranch(d.nodeArea, d.nodeIndex, &b) ? StagesToEnding(b.area, b.subStage) : kNever;
    if (n < count) *best = d, count = n;
  }
  return count != kNever;
}

std::vector<RoadStage> ShortestStoryRoad(StageFamily family) {
  if (family != StageFamily::kFirstStory && family != StageFamily::kSecondStory) return {};
  const int character = family == StageFamily::kFirstStory ? kStoryFirstCharacter : kStorySecondCharacter;
  std::pair<int, int> ending{7, 7};
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if (e.scene && (e.number == 15 || e.number == 16) && (e.characters & character) != 0) ending = {e.area, e.subStage};
  }
  StoryRoads roads(ending.first, ending.second);
  std::vector<RoadStage> road;
  // The first character glides onto the first stage; the second drops from the helicopter
  // into area 3, sub-stage 5.
  RoadStage at;
  if (family == StageFamily::kSecondStory) at = RoadStage{2, 4, 0, 0};
  for (int guard = 0; guard < 64; ++guard) {
    if (std::pair<int, int>{at.area, at.subStage} == ending) {
      road.push_back(at);
      break;
    }
    StageDoor exit;
    RouteBranch next;
    if (!roads.BestExit(at.area, at.subStage, &exit) || !roads.BestBranch(exit.nodeArea, exit.nodeIndex, &next)) break;
    at.exitDoor = exit.code;
    road.push_back(at);
    at = RoadStage{next.area, next.subStage, stage_maps::Plan().table[exit.nodeArea][exit.nodeIndex][next.doorByte], 0};
  }
  return road;
}

stage_route::Abilities AbilitiesOf(const StageNeeds& needs) {
  stage_route::Abilities abilities;
  abilities.sink = abilities.terminal = needs.mechanisms != 0;
  return abilities;
}

StageNeeds NeedsOf(const StageInfo& stage) {
  StageNeeds needs;
  const int character = stage_maps::CharacterOf(stage.family);
  // The third character's missions keep sub-stage 0 of their area.
  const int subStage = stage.family == StageFamily::kThirdStory ? 0 : stage.index;
  for (const StoryTableEntry& e : StoryTableEntries()) {
    if ((e.characters & character) == 0 || e.area != stage.area || e.subStage != subStage) continue;
    needs.triggers.push_back((e.scene ? 17 : 15) + e.byte);
  }
  if (stage.family == StageFamily::kThirdStory) {
    // The missions with a fixed script of their own.
    for (int mission : {1, 8, 10, 20, 21, 24}) {
      if (stage.index + 1 == mission) needs.triggers.push_back(19);
    }
  }
  // The openings: the first character glides down onto the first stage, the second drops from
  // the helicopter into area 3, sub-stage 5.
  if (stage.family == StageFamily::kFirstStory && stage.area == 0 && stage.index == 0) needs.landings.push_back({240, -100});
  if (stage.family == StageFamily::kSecondStory && stage.area == 2 && stage.index == 4) needs.landings.push_back({100, -250});
  // A target rule opens the goal of the third story and the VR training once every target
  // is broken; a stage without targets has its goal open from the start.
  needs.waitingGoal = (stage.family == StageFamily::kThirdStory || stage.family == StageFamily::kVr) && stage_maps::TargetsOf(stage) > 0;
  if (stage.family == StageFamily::kFirstStory || stage.family == StageFamily::kSecondStory) NeedsOfTheRoad(stage, &needs);
  return needs;
}

}  // namespace dataset
