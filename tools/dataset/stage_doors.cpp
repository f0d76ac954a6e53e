// The briefing map's route table: its nodes and their branches, the door of each stage that
// leads to each node, and "bin/Door.tbl", the door code at which each branch's stage is
// entered.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace {

// The briefing map's route nodes (branch type; destinations d0..d5), per area, as its table
// lists them.
const std::vector<std::vector<RouteNode>>& Nodes() {
  static const std::vector<std::vector<RouteNode>> nodes = [] {
    std::vector<std::vector<RouteNode>> areas(stage_maps::kAreaCount);
    for (int area = 0; area < stage_maps::kAreaCount; ++area) {
      for (int n = 0; n < kListedNodes[area]; ++n) {
        RouteNode node;
        node.branchType = kRouteLinks[area][n].type;
        for (int d = 0; d < 6; ++d) node.destinations[d] = kRouteLinks[area][n].dest[d];
        areas[static_cast<size_t>(area)].push_back(node);
      }
    }
    return areas;
  }();
  return nodes;
}

}  // namespace

namespace stage_maps {

namespace {

// The door codes of a map node's branches: branches sharing a table byte are entered through
// the same code, the one a stage of theirs already has to the node, else the first code none
// of their stages uses.
void PlanNodeDoors(DoorPlan* p, int area, int node) {
  std::map<int, std::vector<std::pair<int, int>>> byByte;
  for (const RouteBranch& b : BranchesOf(area, node)) byByte[b.doorByte].push_back({b.area, b.subStage});
  for (const auto& [byte, stages] : byByte) {
    int code = 0;
    for (const auto& stage : stages) {
      for (const StageDoor& d : p->stageDoors[stage]) {
        if (d.nodeArea == area && d.nodeIndex == node) code = d.code;
      }
    }
    for (int candidate = 1; code == 0 && candidate <= 9; ++candidate) {
      bool free = true;
      for (const auto& stage : stages) {
        for (const StageDoor& d : p->stageDoors[stage]) free = free && d.code != candidate;
      }
      if (free) code = candidate;
    }
    if (code == 0) throw std::logic_error("a stage has more than nine doors");
    p->table[area][node][byte] = code;
    for (const auto& stage : stages) {
      std::vector<StageDoor>& doors = p->stageDoors[stage];
      const bool known = std::any_of(doors.begin(), doors.end(), [&](const StageDoor& d) { return d.code == code; });
      if (!known) doors.push_back(StageDoor{code, area, node});
    }
  }
}

// No map node lists a stage of area 6 from elsewhere: the way into that area is a door of the
// research centre (area 5, stage 5) that opens onto the area's first node.
void PlanAreaEntries(DoorPlan* p) {
  struct AreaEntry {
    int area, stage, nodeArea, node;
  };
  static const AreaEntry kAreaEntries[] = {{5, 5, 6, 0}};
  for (const AreaEntry& e : kAreaEntries) {
    std::vector<StageDoor>& doors = p->stageDoors[{e.area, e.stage}];
    int code = 1;
    while (code <= 9 && std::any_of(doors.begin(), doors.end(), [&](const StageDoor& d) { return d.code == code; })) ++code;
    if (code > 9) throw std::logic_error("a stage has more than nine doors");
    doors.push_back(StageDoor{code, e.nodeArea, e.node});
  }
}

}  // namespace

const DoorPlan& Plan() {
  static const DoorPlan plan = [] {
    DoorPlan p;
    p.table.resize(kAreaCount);
    for (int area = 0; area < kAreaCount; ++area) {
      p.table[area].assign(kRoomsPerArea[area], std::array<int, kDoorBytesPerNode>{});
      for (int node = 0; node < static_cast<int>(Nodes()[area].size()); ++node) PlanNodeDoors(&p, area, node);
    }
    PlanAreaEntries(&p);
    return p;
  }();
  return plan;
}

}  // namespace stage_maps

std::vector<RouteBranch> BranchesOf(int area, int node) {
  std::vector<RouteBranch> branches;
  if (area < 0 || area >= stage_maps::kAreaCount || node < 0 || node >= static_cast<int>(Nodes()[area].size())) return branches;
  const RouteNode& n = Nodes()[area][node];
  // Which table byte each destination is entered with: 2 × row + column; the third row uses
  // byte 4 for both of its destinations.
  std::vector<std::pair<int, int>> uses;  // (byte, destination index)
  switch (n.branchType) {
    case 0: uses = {{0, 0}, {1, 1}}; break;
    case 1: uses = {{0, 0}, {2, 2}}; break;
    case 5: uses = {{0, 0}, {2, 2}, {4, 4}, {4, 5}}; break;
    default: uses = {{0, 0}, {1, 1}, {2, 2}, {3, 3}}; break;
  }
  // Left from these nodes leads to a fixed stage whatever the first destination says.
  struct FixedExit {
    int area, node, toArea, toStage;
  };
  static const FixedExit kFixedExits[] = {{0, 3, 0, 3}, {1, 6, 1, 9}, {4, 5, 0, 4}, {6, 3, 6, 6}};
  for (const auto& [byte, d] : uses) {
    RouteBranch b;
    b.doorByte = byte;
    bool known = DecodeDestination(area, n.destinations[d], &b.area, &b.subStage);
    for (const FixedExit& e : kFixedExits) {
      if (d == 0 && e.area == area && e.node == node) {
        b.area = e.toArea;
        b.subStage = e.toStage;
        known = true;
      }
    }
    if (known) branches.push_back(b);
  }
  return branches;
}

std::vector<StageDoor> DoorsOf(int area, int subStage) {
  const auto& doors = stage_maps::Plan().stageDoors;
  const auto it = doors.find({area, subStage});
  return it == doors.end() ? std::vector<StageDoor>{} : it->second;
}

std::string RouteDoorTable() {
  std::string bytes;
  for (int area = 0; area < stage_maps::kAreaCount; ++area) {
    for (const auto& node : stage_maps::Plan().table[area]) {
      for (int code : node) bytes.push_back(static_cast<char>(code));
    }
  }
  return bytes;
}

}  // namespace dataset
