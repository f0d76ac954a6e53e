// The floors of a stage: bands of rooms down the stage, the outer walls, the ladders between
// the bands, and the shapes drawn across them (the shaft and the hall's catwalks).
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace dataset::stage_maps {

// Bands of four to six rows (three to five of room and the floor) down the stage.
void Generator::Bands() {
  bands_.clear();
  const int rows = height_ - 1;
  const int count = (rows + 2) / 5;
  std::vector<int> heights(static_cast<size_t>(count), 4);
  for (int left = rows - 4 * count; left > 0;) {
    const int b = random_.Below(count);
    if (heights[static_cast<size_t>(b)] < 6) {
      ++heights[static_cast<size_t>(b)];
      --left;
    }
  }
  // A hall is two bands with the floor between them left out: the two highest, so that its
  // catwalks leave room above and below.
  hallBand_ = -1;
  if (shape_ == ShapeFamily::kHall && count >= 2) {
    hallBand_ = random_.Below(count - 1);
    for (int b = 0; b + 1 < count; ++b) {
      const auto height = [&](int i) { return heights[static_cast<size_t>(i)] + heights[static_cast<size_t>(i + 1)]; };
      if (height(b) > height(hallBand_)) hallBand_ = b;
    }
    heights[static_cast<size_t>(hallBand_)] += heights[static_cast<size_t>(hallBand_ + 1)];
    heights.erase(heights.begin() + hallBand_ + 1);
  }
  int top = 1;
  for (int h : heights) {
    bands_.push_back(Band{top, top + h - 1});
    top += h;
  }
}

void Generator::Shell() {
  for (int c = 0; c < width_; ++c) Set(c, 0, tile::kBlock);
  for (int r = 0; r < height_; ++r) {
    Set(0, r, tile::kBlock);
    Set(width_ - 1, r, tile::kBlock);
  }
  for (const Band& b : bands_) {
    for (int c = 1; c < width_ - 1; ++c) Set(c, b.floor, tile::kBlock);
  }
}

// Columns a band keeps as corridor: where the ladders to the bands above and below stand
// and, in the first band, the shaft a story scene drops the player through.
bool Generator::Reserved(int band, int first, int last) const {
  auto near = [&](int c) { return c >= first - 1 && c <= last + 1; };
  if (band == 0 && std::any_of(dropColumns_.begin(), dropColumns_.end(), near)) return true;
  if (std::any_of(shaftColumns_.begin(), shaftColumns_.end(), near)) return true;
  for (int b : {band - 1, band}) {
    if (b < 0 || b >= static_cast<int>(ladderPlan_.size())) continue;
    if (std::any_of(ladderPlan_[static_cast<size_t>(b)].begin(), ladderPlan_[static_cast<size_t>(b)].end(), near)) return true;
  }
  return false;
}

// The columns a story scene drops the player down through from above the stage: the landing
// and a cell either side, kept clear down to the first floor.
void Generator::PlanDrops(const StageNeeds& needs) {
  dropColumns_.clear();
  for (const Landing& l : needs.landings) {
    for (int c = (l.x - 15) / kCellSize; c <= (l.x + 15) / kCellSize; ++c) {
      if (c > 0 && c < width_ - 1) dropColumns_.push_back(c);
    }
  }
}

// The drops cleared again of what the rooms, the shapes or the contents laid there.
void Generator::OpenTheDrops() {
  for (int c : dropColumns_) {
    for (int r = 0; r < bands_[0].floor; ++r) Set(c, r, 0);
  }
}

// The shaft's columns, chosen before the rooms so that they leave it its corridor: its ladder
// and the opening beside it, away from the drops. False when they leave it no room.
bool Generator::PlanShaft() {
  shaftColumns_.clear();
  if (shape_ == ShapeFamily::kShaft) {
    const int s = 3 + random_.Below(width_ - 8);
    for (int o : dropColumns_) {
      if (std::abs(o - s) <= 4 || std::abs(o - s - 2) <= 4) return Fail("no room for the shaft");
    }
    shaftColumns_ = {s, s + 1, s + 2};
  }
  return true;
}

// Ladders from each band down to the next, one to as many as the stage has screens,
// never straight above another, chosen before the rooms so that the rooms leave them
// their corridor.
void Generator::PlanLadders() {
  ladderPlan_.assign(bands_.size() > 0 ? bands_.size() - 1 : 0, {});
  for (size_t b = 0; b < ladderPlan_.size(); ++b) {
    const int count = 1 + random_.Below(stage_.screensX);
    for (int attempt = 0; attempt < 40 && static_cast<int>(ladderPlan_[b].size()) < count; ++attempt) {
      // A one-screen stage climbs in a zigzag by its walls and keeps its middle for rooms.
      int c = 2 + random_.Below(width_ - 4);
      if (stage_.screensX == 1) c = (b + static_cast<size_t>(attempt)) % 2 == 0 ? 2 + random_.Below(3) : width_ - 3 - random_.Below(3);
      bool apart = true;
      if (b > 0) {
        for (int o : ladderPlan_[b - 1]) apart = apart && std::abs(o - c) > 2;
      }
      for (int o : ladderPlan_[b]) apart = apart && std::abs(o - c) > 8;
      if (b == 0) {
        for (int o : dropColumns_) apart = apart && std::abs(o - c) > 2;
      }
      for (int o : shaftColumns_) apart = apart && std::abs(o - c) > 2;
      if (apart) ladderPlan_[b].push_back(c);
    }
  }
}

bool Generator::Ladders() {
  for (size_t b = 0; b < ladderPlan_.size(); ++b) {
    if (ladderPlan_[b].empty()) return false;
    for (int c : ladderPlan_[b]) {
      if (!Open(static_cast<int>(b), c) || !Open(static_cast<int>(b + 1), c)) return false;
      for (int r = bands_[b].floor; r < bands_[b + 1].floor; ++r) Set(c, r, tile::kLadder);
      Close(static_cast<int>(b), c);
      Close(static_cast<int>(b + 1), c);
    }
  }
  return true;
}

// The shaft: a ladder from the top floor down to the bottom one beside an opening two cells
// wide through every floor between, the quick way down; climbing it leads only to the top.
bool Generator::Shaft() {
  if (shaftColumns_.empty() || bands_.size() < 3) return false;
  const int s = shaftColumns_.front();
  for (size_t b = 0; b < bands_.size(); ++b) {
    for (int c : shaftColumns_) {
      if (!Open(static_cast<int>(b), c)) return false;
      for (int r = bands_[b].top; r < bands_[b].floor; ++r) {
        if (Cell(c, r) != 0) return false;
      }
    }
  }
  for (int r = bands_.front().floor; r < bands_.back().floor; ++r) Set(s, r, tile::kLadder);
  for (size_t b = 0; b + 1 < bands_.size(); ++b) {
    Set(s + 1, bands_[b].floor, 0);
    Set(s + 2, bands_[b].floor, 0);
  }
  for (size_t b = 0; b < bands_.size(); ++b) {
    for (int c : shaftColumns_) Close(static_cast<int>(b), c);
  }
  return true;
}

// Catwalks across the hall, halfway up: each climbed by a ladder at one end or reached by a
// jump pad beside it, with something to fetch at its far end. They span a little more than
// half of the hall at most, so that it stays one space.
bool Generator::Catwalks() {
  if (hallBand_ < 0) return false;
  const Band& b = bands_[static_cast<size_t>(hallBand_)];
  // Four rows under a catwalk, so that a player jumps there without knocking against it.
  const int row = b.floor - 5;
  if (row - b.top < 2) return false;
  const auto free = [&](int c) {
    if (c < 2 || c > width_ - 3 || !Open(hallBand_, c) || Reserved(hallBand_, c, c)) return false;
    for (int r = b.top; r < b.floor; ++r) {
      if (Cell(c, r) != 0) return false;
    }
    return true;
  };
  int laid = 0, cells = 0, pads = 0;
  for (int c = 2; c < width_ - 2;) {
    if (!free(c)) {
      ++c;
      continue;
    }
    int run = 0;
    while (free(c + run)) ++run;
    const int length = std::min(run - 2, 5 + random_.Below(4));
    if (length < 4 || (cells + length) * 100 > (width_ - 2) * 55) {
      c += run;
      continue;
    }
    const int a = c + 1, e = a + length - 1;
    // Nothing is posted under a catwalk: the ways in, the guards and the targets stand in
    // the open.
    for (int x = a; x <= e; ++x) {
      Set(x, row, 30 + skin_);
      Close(hallBand_, x);
    }
    const bool ladderLeft = random_.Below(2) == 0;
    const int foot = ladderLeft ? a : e, far = ladderLeft ? e : a;
    // Every other catwalk is reached by a jump pad on the floor beside it, where one throws
    // the player onto it; else by a ladder.
    bool reached = false;
    if (laid % 2 == 1) {
      const int pad = ladderLeft ? a - 1 : e + 1;
      const int before = Cell(pad, b.floor);
      Set(pad, b.floor, 83 + Variant('J', 3));
      if (ReachesFromFloor(b, foot, stage_route::Spot{far, row - 1})) {
        reached = true;
        Close(hallBand_, pad);
        ++pads;
      } else {
        Set(pad, b.floor, before);
      }
    }
    if (!reached) {
      for (int r = row; r < b.floor; ++r) Set(foot, r, tile::kLadder);
      Close(hallBand_, foot);
    }
    slots_.push_back({'$', far, row - 1});
    ++laid;
    cells += length;
    c = e + 4;
  }
  return laid > 0;
}

// Whether a player standing on a band's floor at `column` reaches `spot`, by the map as laid
// so far.
bool Generator::ReachesFromFloor(const Band& band, int column, stage_route::Spot spot) {
  if (column < 1 || column > width_ - 2) return false;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()), character_);
  stage_route::MoveGraph graph(map, kMaxRouteSpots);
  return stage_route::Routes(graph, stage_route::Spot{column, band.Feet()}).Visits(spot);
}

// An open corridor cell of a band within [first, last] with its neighbours open too.
int Generator::PickOpen(int band, int first, int last, int margin) {
  first = std::max(first, 2);
  last = std::min(last, width_ - 3);
  if (last < first) return -1;
  const int span = last - first + 1;
  const int offset = random_.Below(span);
  for (int i = 0; i < span; ++i) {
    const int c = first + (offset + i) % span;
    bool ok = true;
    for (int d = -margin; d <= margin; ++d) ok = ok && Open(band, c + d);
    for (int o : dropColumns_) ok = ok && std::abs(o - c) > 1;
    if (ok) return c;
  }
  return -1;
}

}  // namespace dataset::stage_maps
