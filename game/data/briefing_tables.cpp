/*
 * Joins each route node's map place with its door links into one table built at compile time, and
 * answers lookups of stage icons, names, route nodes, sheet pieces and recipes. Only RouteNodeAt
 * checks its indexes; the other lookups index their tables directly.
 */
#include "game/data/briefing_tables.h"

#include <array>
#include <cstddef>

namespace {

// The nodes: their places on the map with the doors they join (briefing_tables.h).
constexpr auto kNodes = [] {
  std::array<std::array<RouteNode, kMaxStagesPerArea>, kMapAreas> nodes{};
  for (int a = 0; a < kMapAreas; ++a) {
    for (int n = 0; n < kMaxStagesPerArea; ++n) {
      RouteNode& node = nodes[a][n];
      node.x = kNodePlaces[a][n].x;
      node.y = kNodePlaces[a][n].y;
      node.panel = kNodePlaces[a][n].panel;
      node.type = kRouteLinks[a][n].type;
      for (int d = 0; d < 6; ++d) node.dest[d] = kRouteLinks[a][n].dest[d];
    }
  }
  return nodes;
}();

constexpr int8_t kRecipes[8][4] = {{1, -1, -1, -1}, {3, -1, -1, 1}, {-1, 1, -1, -1}, {-1, 2, -1, 1},
                                   {-1, -1, 1, -1}, {-1, -1, 2, 1}, {-1, 2, 2, -1},  {-1, -1, 3, 2}};

}  // namespace

const StageIcon& StageIconAt(int area, int stage) { return kStageIcons[area][stage]; }
const char* StageName(int area, int stage) { return kStageNames[area][stage]; }

const RouteNode* RouteNodeAt(int area, int node) {
  // The bound is the area's listed node count, not the array size: area 0 lists 5 nodes, so node 5
  // there returns null even though its zero-filled slot exists.
  if (area < 0 || area >= kMapAreas || node < 0 || node >= kListedNodes[area]) return nullptr;
  return &kNodes[static_cast<size_t>(area)][static_cast<size_t>(node)];
}

// The mask keeps any kind inside the eight pieces; kind 9, for example, draws piece 1.
const PieceRect& IconPiece(int kind) { return kIconPieces[kind & 7]; }
const PieceRect& PanelPiece(int kind) { return kPanelPieces[kind & 7]; }
int Recipe(int weapon, int material) { return kRecipes[weapon][material]; }
