/*
 * Works out which mechanisms each road through a stage record depends on. A RoadFinder keeps one
 * Layer built from the record with its watched cells blocked. It builds a second Layer only when
 * needed, from the record with the terminal-wrecked machines removed. Each Layer caches its Routes
 * by spot and route state. PlanRoad tries the watched layer first and only then goes by way of a
 * terminal, carrying the state from one map to the other. MechanismsNeeded plans every road once,
 * then replays the roads that meet a mechanism on a finder built without it.
 */
#include "tools/dataset/stage_roads.h"

#include <map>
#include <utility>

#include "game/data/enemy_kinds.h"
#include "game/data/stage_format.h"
#include "tools/dataset/stage_watch.h"

namespace stage_route {
namespace {

// The grid is row-major and kColumns wide, so column 3, row 2 reads byte 2 * kColumns + 3; the
// cast to uint8_t keeps codes above 127 from going negative.
int CodeAt(const std::string& record, int column, int row) {
  return static_cast<uint8_t>(record[static_cast<size_t>(row * kColumns + column)]);
}

// Only the grid's kColumns * kRows bytes are scanned, not the records after them; both ends of the
// range count.
bool Holds(const std::string& record, int first, int last) {
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    if (code >= first && code <= last) return true;
  }
  return false;
}

// The record without the machines a terminal switches off.
std::string WithoutMachines(std::string record) {
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int code = static_cast<uint8_t>(record[static_cast<size_t>(i)]);
    // Only enemy cells are looked at; the enemy's kind is the first byte of its record, found by
    // its index times kEnemyRecordBytes.
    if (code < tile::kEnemyFirst || code > tile::kEnemyLast) continue;
    const int kind = static_cast<uint8_t>(
        record[static_cast<size_t>(stage_record::kEnemyRecords + (code - tile::kEnemyFirst) * stage_record::kEnemyRecordBytes)]);
    // Clearing the cell takes the machine off the map; its record bytes are left as they are.
    if (WreckedByTerminal(kind)) record[static_cast<size_t>(i)] = 0;
  }
  return record;
}

// A route's state on one map as the same on another made from the same stage: the shutters
// open and the targets broken are found by their places.
RouteState Carried(const StageMap& from, const StageMap& to, const RouteState& state) {
  RouteState out;
  // Bits below kFirstTargetBit carry over unchanged; the open and target bits are matched again
  // below, because their indices belong to each map's own lists.
  out.collected = state.collected & ((uint64_t{1} << kFirstTargetBit) - 1);
  for (size_t i = 0; i < from.Shutters().size(); ++i) {
    // An open shutter stays open only if the other map has a shutter at the same column and row;
    // otherwise it is dropped.
    if ((state.open >> i & 1) == 0) continue;
    for (size_t j = 0; j < to.Shutters().size(); ++j) {
      if (to.Shutters()[j].column == from.Shutters()[i].column && to.Shutters()[j].row == from.Shutters()[i].row) out.open |= 1u << j;
    }
  }
  // Broken targets are matched by their left and top edges, and take the other map's bit.
  for (const StageMap::Area& t : from.Targets()) {
    if ((state.collected >> t.bit & 1) == 0) continue;
    for (const StageMap::Area& u : to.Targets()) {
      if (u.left == t.left && u.top == t.top) out.collected |= uint64_t{1} << u.bit;
    }
  }
  return out;
}

}  // namespace

// Every way in is paired with every target, except a door target equal to the door it came in by.
// For example, a way in by door 3 with targets door 3, door 5 and the goal gives roads to door 5
// and the goal; goal targets have door 0 and are always kept.
std::vector<Road> RoadsBetween(const std::vector<WayIn>& in, const std::vector<Target>& out) {
  std::vector<Road> roads;
  for (const WayIn& w : in) {
    for (const Target& t : out) {
      if (t.door == 0 || t.door != w.door) roads.push_back({w, t});
    }
  }
  return roads;
}

// A record as the routes see it, its map and its move graph, and the routes worked out on it
// from a spot and state.
struct RoadFinder::Layer {
  // The map reads record.data(), so record must be declared and built before map, and map before
  // graph; Allow narrows the graph's moves to the given abilities.
  Layer(std::string bytes, int character, const Abilities& abilities, size_t limit)
      : record(std::move(bytes)), map(reinterpret_cast<const uint8_t*>(record.data()), character), graph(map, limit) {
    graph.Allow(abilities);
  }
  const Routes& From(Spot spot, const RouteState& state = {}) {
    // The key puts the cell index (column * kRows + row) in the low bits, the open-shutter mask
    // from bit 12 up, and the collected bits as the second half, so each spot and state is
    // searched once.
    const std::pair<uint64_t, uint64_t> key{static_cast<uint64_t>(spot.column * kRows + spot.row) | uint64_t{state.open} << 12,
                                            state.collected};
    auto it = routes.find(key);
    // The Routes live behind unique_ptr in the map, so the reference returned stays valid for the
    // Layer's lifetime.
    if (it == routes.end()) it = routes.emplace(key, std::make_unique<Routes>(graph, spot, state)).first;
    return *it->second;
  }

  std::string record;
  StageMap map;
  MoveGraph graph;
  std::map<std::pair<uint64_t, uint64_t>, std::unique_ptr<Routes>> routes;
};

RoadFinder::RoadFinder(const std::string& record, int character, const Abilities& abilities, size_t limit)
    : record_(record),
      character_(character),
      abilities_(abilities),
      limit_(limit),
      watched_(std::make_unique<Layer>(BlockWatchedCells(record), character, abilities, limit)) {}

RoadFinder::~RoadFinder() = default;

const StageMap& RoadFinder::Map() const { return watched_->map; }

const Routes& RoadFinder::From(Spot spot) { return watched_->From(spot); }

// Either layer hitting its limit counts; MechanismsNeeded uses this to avoid marking a need when a
// search was cut short.
bool RoadFinder::Exceeded() const {
  return watched_->graph.Exceeded() || (switchedOff_ != nullptr && switchedOff_->graph.Exceeded());
}

RoadFinder::Layer& RoadFinder::SwitchedOff() {
  if (switchedOff_ == nullptr) {
    // Built at most once, on the first plan that goes by way of a terminal.
    switchedOff_ = std::make_unique<Layer>(BlockWatchedCells(WithoutMachines(record_)), character_, abilities_, limit_);
  }
  return *switchedOff_;
}

RoadFinder::Plan RoadFinder::PlanRoad(const Road& road) {
  const Routes& routes = From(road.from.spot);
  Plan plan{routes.PlanTo(road.to), false};
  // The direct plan is returned as it is when it was found, when terminals aren't allowed, or when
  // the record holds no terminal.
  if (!plan.moves.empty() || !abilities_.terminal || !Holds(record_, tile::kTerminal, tile::kTerminal)) return plan;
  // By way of a terminal: from the first place within its reach that leads on.
  const std::vector<Routes::Place> places = routes.Places();
  for (size_t i = 0; i < places.size(); ++i) {
    const Spot s = places[i].spot;
    if ((Map().ThingsNear(s.WorldX(), s.WorldY()) & kMetTerminal) == 0) continue;
    Layer& off = SwitchedOff();
    const std::vector<Move> on = off.From(s, Carried(Map(), off.map, places[i].state)).PlanTo(road.to);
    if (on.empty()) continue;
    plan.moves = routes.PathToPlace(i);
    plan.moves.insert(plan.moves.end(), on.begin(), on.end());
    plan.switchedOff = true;
    return plan;
  }
  return plan;
}

const char* MechanismName(Mechanism m) {
  switch (m) {
    case Mechanism::kShutter: return "shutter and key";
    case Mechanism::kNumberedShutter: return "numbered shutter and key";
    case Mechanism::kJumpPad: return "jump pad";
    case Mechanism::kGivingFloor: return "floor that gives way";
    case Mechanism::kLedgeHang: return "ledge hang";
    case Mechanism::kPipe: return "pipe";
    case Mechanism::kTerminal: return "terminal";
  }
  // Reached only for a value outside the enum.
  return "?";
}

std::string WithoutMechanism(const std::string& record, Mechanism m) {
  std::string out = record;
  // Codes are read from the unchanged record and written to the copy, so a cell set here never
  // changes what a later cell reads.
  const auto set = [&](int column, int row, int code) { out[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(code); };
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int code = CodeAt(record, column, row);
      switch (m) {
        case Mechanism::kShutter:
          if (code == tile::kShutterKey) set(column, row, 0);
          break;
        case Mechanism::kNumberedShutter:
          if (code >= tile::kOneTimePickupFirst && code <= tile::kOneTimePickupFirst + 8) set(column, row, 0);
          break;
        case Mechanism::kJumpPad:
          // A block of the pad's two cells.
          if (code >= 83 && code <= 85) set(column, row, 35);
          break;
        case Mechanism::kGivingFloor:
          if (code == 59 || code == 60) set(column, row, tile::kBlock);
          // A pitfall's two cells as two ledges, its height.
          if (code == 61 || code == 62) {
            set(column, row, 30);
            // The right-hand cell becomes a ledge only if it was empty in the original record.
            if (column + 1 < kColumns && CodeAt(record, column + 1, row) == 0) set(column + 1, row, 30);
          }
          break;
        case Mechanism::kPipe:
          if (tile::IsPipe(code)) set(column, row, 0);
          break;
        case Mechanism::kTerminal:
          if (code == tile::kTerminal) set(column, row, 0);
          break;
        // The record stays as it is; the hang is taken away through the abilities instead.
        case Mechanism::kLedgeHang: break;
      }
    }
  }
  return out;
}

std::vector<uint32_t> MechanismsNeeded(const std::string& record, int character, const Abilities& abilities,
                                       const std::vector<Road>& roads) {
  return RoadFinder(record, character, abilities).MechanismsNeeded(roads);
}

std::vector<uint32_t> RoadFinder::MechanismsNeeded(const std::vector<Road>& roads, uint32_t which) {
  const std::string& record = record_;
  std::vector<uint32_t> needed(roads.size(), 0);
  std::vector<Plan> plans;
  // Each road is planned once with every mechanism present; these plans decide which roads are
  // replayed.
  for (const Road& road : roads) plans.push_back(PlanRoad(road));
  for (int i = 0; i < kMechanismCount; ++i) {
    const Mechanism m = static_cast<Mechanism>(i);
    if ((which & MechanismBit(m)) == 0) continue;
    // A road whose cheapest plan never meets the mechanism is finished without it; the others
    // are played again without it. A road that switched the machines off needs its terminal:
    // without one, only the routes with every machine watching are left.
    uint32_t met = 0;
    switch (m) {
      case Mechanism::kShutter:
        // A shutter counts as met only if the record holds the key's code; otherwise no plan is
        // replayed for it.
        met = Holds(record, 58, 58) ? uint32_t{kMetShutter} : 0;
        break;
      case Mechanism::kNumberedShutter:
        met = Holds(record, 66, 74) ? uint32_t{kMetShutter} : 0;
        break;
      case Mechanism::kJumpPad: met = kMetJumpPad; break;
      case Mechanism::kGivingFloor: met = kMetCrumbling | kMetPitfall; break;
      case Mechanism::kLedgeHang: met = abilities_.hang ? uint32_t{kMetLedge} : 0; break;
      case Mechanism::kPipe: met = kMetPipe; break;
      case Mechanism::kTerminal:
        // A terminal is needed exactly when the plan had to switch the machines off; nothing is
        // replayed.
        for (size_t r = 0; r < roads.size(); ++r) needed[r] |= plans[r].switchedOff ? MechanismBit(m) : 0;
        continue;
    }
    // The finder without the mechanism is built on the first road that meets it, and shared by the
    // later roads.
    std::unique_ptr<RoadFinder> without;
    for (size_t r = 0; r < roads.size(); ++r) {
      if ((MetOnPlan(plans[r].moves) & met) == 0) continue;
      if (without == nullptr) {
        Abilities fewer = abilities_;
        fewer.hang = abilities_.hang && m != Mechanism::kLedgeHang;
        without = std::make_unique<RoadFinder>(WithoutMechanism(record, m), character_, fewer, limit_);
      }
      // A search that exceeded its limit never marks a need, so a cut-off search is not taken as
      // proof.
      if (!without->Finishable(roads[r]) && !without->Exceeded()) needed[r] |= MechanismBit(m);
    }
  }
  return needed;
}

}  // namespace stage_route
