// The ways in and out of a stage (the start, the doors, the goal) with its hiding places and
// targets, and the ways out closed off at the end of a band behind a mechanism.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace dataset::stage_maps {
namespace {

// How far along its floor a thing the up key starts moves out of a door's or a ladder's reach.
constexpr int kUpFeatureSteps = 4;
// How far along its floor a way in moves from under the HUD.
constexpr int kArrivalSteps = 4;
// How far along its floor a goal moves from beside where a player arrives on that floor.
constexpr int kGoalSteps = 4;

}  // namespace

// Start, doors, goal and targets: the start and the ways out on different floors and
// screens, as far apart as the corridors allow.
bool Generator::Place(const std::vector<StageDoor>& doors, int startCode, int targets) {
  entries_.clear();
  int startBand = 0, startScreen = 0;
  if (!PlaceStart(startCode, &startBand, &startScreen)) return false;
  for (size_t i = 0; i < doors.size(); ++i) {
    int b = 0, col = 0;
    if (!WayOut(static_cast<int>(i), startBand, startScreen, &b, &col)) return false;
    Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, doors[i].code);
    Close(b, col);
    entries_.push_back({b, col});
  }
  if (stage_.hasGoal) {
    int b = 0, col = 0;
    if (!WayOut(static_cast<int>(doors.size()), startBand, startScreen, &b, &col)) return false;
    Set(col, bands_[static_cast<size_t>(b)].Feet(), goalCode_);
    Close(b, col);
    Close(b, col + 1);
    entries_.push_back({b, col});
  }
  if (!PlaceHideout()) return false;
  return PlaceTargets(targets);
}

// The start, on a band and a screen drawn for it; false where the band has no room.
bool Generator::PlaceStart(int startCode, int* band, int* screen) {
  const int bands = static_cast<int>(bands_.size());
  // A shaft's road runs from its top to its foot, or up from the foot.
  const int startBand = shape_ == ShapeFamily::kShaft ? (random_.Below(2) == 0 ? 0 : bands - 1) : random_.Below(bands);
  const int startScreen = random_.Below(stage_.screensX);
  *band = startBand;
  *screen = startScreen;
  int c = PickOpen(startBand, startScreen * kScreenColumns + 1, startScreen * kScreenColumns + kScreenColumns - 2);
  if (c < 0) c = PickOpen(startBand, 1, width_ - 2);
  if (c < 0) return false;
  Set(c, bands_[static_cast<size_t>(startBand)].Feet(), startCode);
  Close(startBand, c);
  entries_.push_back({startBand, c});
  return true;
}

// The place of the `i`th way out: on another band than the start's (a shaft's at its other
// end), on the screen across from the start's, apart from the ways placed before it where the
// band leaves room.
bool Generator::WayOut(int i, int startBand, int startScreen, int* band, int* column) {
  const int bands = static_cast<int>(bands_.size());
  const int farScreen = stage_.screensX - 1 - startScreen;
  for (int tries = 0; tries < 4 * bands; ++tries) {
    int b = (startBand + 1 + i + tries) % bands;
    if (shape_ == ShapeFamily::kShaft) b = startBand == 0 ? bands - 1 - (i + tries) % bands : (i + tries) % bands;
    if (b == startBand && bands > 1) continue;
    int screen = (farScreen + i) % stage_.screensX;
    if (tries >= 2 * bands) screen = random_.Below(stage_.screensX);
    const int first = screen * kScreenColumns + 1, last = first + kScreenColumns - 3;
    const int col = PickOpen(b, first, last);
    if (col < 0) continue;
    bool apart = true;
    for (const auto& e : entries_) apart = apart && (e.first != b || std::abs(e.second - col) > 8);
    if (!apart && tries < 3 * bands) continue;
    *band = b;
    *column = col;
    return true;
  }
  return false;
}

// Every stage has somewhere to hide: where its rooms hold no hiding place, one goes on a floor,
// the lowest with room.
bool Generator::PlaceHideout() {
  const int bands = static_cast<int>(bands_.size());
  for (int b = bands - 1; b >= 0 && hideouts_ == 0; --b) {
    const int col = PickOpen(b, 1, width_ - 2);
    if (col < 0) continue;
    Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, tile::kHidingPlace);
    Close(b, col);
    ++hideouts_;
  }
  return hideouts_ != 0;
}

// Every target stands, or the goal that waits for them would never open.
bool Generator::PlaceTargets(int targets) {
  const int bands = static_cast<int>(bands_.size());
  for (int i = 0; i < targets; ++i) {
    int b = random_.Below(bands), col = -1;
    for (int tries = 0; tries < 2 * bands && col < 0; ++tries) {
      b = (b + 1) % bands;
      col = PickOpen(b, 1, width_ - 2, tries < bands ? 1 : 0);
    }
    if (col < 0) return false;
    Set(col, bands_[static_cast<size_t>(b)].Feet() - 1, tile::kTarget);
    Close(b, col);
  }
  return true;
}

// Each mechanism the stage's roads are to need closes off a way out of its own: the door
// moves to the end of a band, walled off from the rest of the band up to the ceiling with no
// ladder there, and the one way into that end, and out of it, is through the mechanism.
bool Generator::CloseOffWaysOut(const StageNeeds& needs) {
  if (needs.mechanisms == 0) return true;
  claimed_.assign(static_cast<size_t>(kColumns * kRows), false);
  std::vector<int> doors;
  for (int code = 1; code <= tile::kLastDoor; ++code) {
    if (Find(code).first >= 0) doors.push_back(code);
  }
  size_t next = 0;
  for (int i = 0; i < stage_route::kMechanismCount; ++i) {
    const auto m = static_cast<stage_route::Mechanism>(i);
    if ((needs.mechanisms & stage_route::MechanismBit(m)) == 0) continue;
    if (next >= doors.size()) return false;
    bool done = false;
    for (int attempt = 0; attempt < 40 && !done; ++attempt) {
      done = CloseOff(m, doors[next], random_.Below(static_cast<int>(bands_.size())), random_.Below(2) == 0 ? -1 : 1);
    }
    if (!done) return false;
    ++next;
  }
  return ShuttersKeepTheirKeys();
}

// The cell of a tile code; (-1, -1) none.
std::pair<int, int> Generator::Find(int code) const {
  for (int r = 0; r < height_; ++r) {
    for (int c = 0; c < width_; ++c) {
      if (Cell(c, r) == code) return {c, r};
    }
  }
  return {-1, -1};
}

// The things a closed-off end may not wipe: the ways in and out (but the door that moves
// there), targets, hiding places, pipes, story props and enemies.
bool Generator::Kept(int code, int door) {
  return (code >= 1 && code <= tile::kLastDoor && code != door) || code == tile::kTarget || code == tile::kHidingPlace ||
         tile::IsPipe(code) || (code >= tile::kStartFirst && code <= tile::kGoal) || (code >= tile::kStoryObjectFirst && code <= tile::kStoryObjectLast) ||
         code >= tile::kEnemyFirst;
}

// Every shutter left has its key somewhere: a closed-off end may have wiped a room's key.
bool Generator::ShuttersKeepTheirKeys() const {
  bool codes[256] = {};
  for (int i = 0; i < kColumns * kRows; ++i) codes[Cell(i % kColumns, i / kColumns)] = true;
  if (codes[58] && !codes[tile::kShutterKey]) return false;
  for (int gate = 66; gate <= 74; ++gate) {
    if (codes[gate] && !codes[gate + 115]) return false;
  }
  return true;
}

// Cells outside the rooms of a band between two columns whose blocks reach into them.
std::vector<std::pair<int, int>> Generator::Intruders(int band, int first, int last) const {
  const Band& b = bands_[static_cast<size_t>(band)];
  std::vector<std::pair<int, int>> cells;
  for (int r = std::max(0, b.top - 3); r <= b.Feet(); ++r) {
    for (int c = std::max(0, first - 3); c <= last; ++c) {
      if (r >= b.top && c >= first) continue;
      const ObjectBox box = BoxForKind(Cell(c, r));
      if (!box.solid || Cell(c, r) == 0) continue;
      const int left = c * kCellSize + box.left, right = c * kCellSize + box.right;
      const int top = r * kCellSize + box.top, bottom = r * kCellSize + box.bottom;
      if (left < (last + 1) * kCellSize && right > first * kCellSize && top < b.floor * kCellSize && bottom > b.top * kCellSize) {
        cells.push_back({c, r});
      }
    }
  }
  return cells;
}

// Whether the rooms of a band from `j1` to `j2` cells in from a wall, and its floor row there
// with `floor`, may be laid out again: no ladder passes, nothing there that the stage keeps
// (Kept), no block from beyond reaches in but a plain one, and no cell of an end closed
// off before.
bool Generator::Claimable(int band, int side, int j1, int j2, bool floor, int door) const {
  if (band < 0 || band >= static_cast<int>(bands_.size())) return false;
  const Band& b = bands_[static_cast<size_t>(band)];
  const int first = std::min(In(side, j1), In(side, j2)), last = std::max(In(side, j1), In(side, j2));
  if (first < 1 || last > width_ - 2) return false;
  const auto crosses = [&](int gap) {
    if (gap < 0 || gap >= static_cast<int>(ladderPlan_.size())) return false;
    return std::any_of(ladderPlan_[static_cast<size_t>(gap)].begin(), ladderPlan_[static_cast<size_t>(gap)].end(),
                       [&](int c) { return c >= first && c <= last; });
  };
  if (crosses(band - 1) || (floor && crosses(band))) return false;
  if (std::any_of(dropColumns_.begin(), dropColumns_.end(), [&](int c) { return c >= first - 1 && c <= last + 1; })) return false;
  for (int r = b.top - 1; r <= b.floor; ++r) {
    for (int c = first; c <= last; ++c) {
      if (claimed_[static_cast<size_t>(r * kColumns + c)]) return false;
      if (r >= b.top && r <= b.Feet() && Kept(Cell(c, r), door)) return false;
    }
  }
  for (const auto& [c, r] : Intruders(band, first, last)) {
    const int code = Cell(c, r);
    if (code < tile::kBlock || (code > 57 && code < 89) || code > 92) return false;
  }
  return true;
}

// Clears the rooms of a band from `j1` to `j2` cells in from a wall (Claimable), with what
// was to come there and the plain blocks reaching in; with `floor`, its floor row there is
// made solid.
void Generator::ClearRooms(int band, int side, int j1, int j2, bool floor) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int first = std::min(In(side, j1), In(side, j2)), last = std::max(In(side, j1), In(side, j2));
  for (const auto& [c, r] : Intruders(band, first, last)) Set(c, r, 0);
  for (int r = b.top; r <= (floor ? b.floor : b.Feet()); ++r) {
    for (int c = first; c <= last; ++c) {
      Set(c, r, r == b.floor ? tile::kBlock + skin_ : 0);
      claimed_[static_cast<size_t>(r * kColumns + c)] = true;
    }
  }
  for (int c = first; c <= last; ++c) Close(band, c);
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                              [&](const Slot& s) { return s.column >= first && s.column <= last && s.row >= b.top && s.row <= b.Feet(); }),
               slots_.end());
}

// Moves a door from `from` (its cell when the end was chosen; cleared since, maybe) to
// (column, row) of a band.
void Generator::MoveDoor(int door, std::pair<int, int> from, int band, int column, int row) {
  for (auto& e : entries_) {
    if (e.second == from.first && bands_[static_cast<size_t>(e.first)].Feet() - 1 == from.second) e = {band, column};
  }
  Set(from.first, from.second, 0);
  Set(column, row, door);
}

// The end of a band closed off: `w` cells from the stage's wall behind a wall to the ceiling
// (`w` + 1 cells in), its ceiling and floor solid, the door `at` cells in; the rooms are
// cleared `porch` cells further, before the wall.
void Generator::EndRoom(int band, int side, int w, int porch, int door, int at) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const std::pair<int, int> from = Find(door);
  ClearRooms(band, side, 1, w + 1 + porch, true);
  for (int j = 1; j <= w + 1; ++j) {
    if (b.top > 1) Set(In(side, j), b.top - 1, tile::kBlock + skin_);
    claimed_[static_cast<size_t>((b.top - 1) * kColumns + In(side, j))] = true;
  }
  for (int r = b.top; r <= b.Feet(); ++r) Set(In(side, w + 1), r, tile::kBlock + skin_);
  MoveDoor(door, from, band, In(side, at), b.Feet() - 1);
}

// Floor cells of a band that a closed-off end needs solid (or holding a jump pad): no
// ladder comes up through them and no closed-off end holds them.
bool Generator::FloorFree(int band, int side, std::initializer_list<int> js) const {
  if (band < 0 || band >= static_cast<int>(bands_.size())) return false;
  const int row = bands_[static_cast<size_t>(band)].floor;
  for (int j : js) {
    const int c = In(side, j);
    if (c < 1 || c > width_ - 2 || claimed_[static_cast<size_t>(row * kColumns + c)]) return false;
    if (band < static_cast<int>(ladderPlan_.size())) {
      const auto& ladders = ladderPlan_[static_cast<size_t>(band)];
      if (std::find(ladders.begin(), ladders.end(), c) != ladders.end()) return false;
    }
  }
  return true;
}

// One way out closed off at an end of a band, reached through the mechanism.
bool Generator::CloseOff(stage_route::Mechanism m, int door, int band, int side) {
  using stage_route::Mechanism;
  if (Find(door).first < 0) return false;
  switch (m) {
    case Mechanism::kShutter:
    case Mechanism::kNumberedShutter: return CloseOffWithShutter(m, door, band, side);
    case Mechanism::kTerminal: return CloseOffWithTerminal(door, band, side);
    case Mechanism::kPipe: return CloseOffWithPipe(door, band, side);
    case Mechanism::kJumpPad: return CloseOffWithJumpPad(door, band, side);
    case Mechanism::kGivingFloor: return CloseOffWithGivingFloor(door, band, side);
    case Mechanism::kLedgeHang: return CloseOffWithLedgeHang(door, band, side);
  }
  return false;
}

// The rows of room over a band's floor; 0 for a band beyond the stage's.
int Generator::RoomRows(int band) const {
  const int bands = static_cast<int>(bands_.size());
  return band < 0 || band >= bands ? 0 : bands_[static_cast<size_t>(band)].floor - bands_[static_cast<size_t>(band)].top;
}

// A shutter in the wall; its key inside, for the way back, and on another floor.
bool Generator::CloseOffWithShutter(stage_route::Mechanism m, int door, int band, int side) {
  using stage_route::Mechanism;
  const int bands = static_cast<int>(bands_.size());
  const Band& b = bands_[static_cast<size_t>(band)];
  const int w = 3 + random_.Below(3);
  if (RoomRows(band) < 2 || !Claimable(band, side, 1, w + 3, true, door)) return false;
  int n = shutter_;
  if (character_ == 1 && 181 + n == 187) n = (n + 1) % 9;  // the second character never takes item 187
  const int gate = m == Mechanism::kShutter ? 58 : 66 + n, key = m == Mechanism::kShutter ? tile::kShutterKey : 181 + n;
  int keyBand = -1, keyColumn = -1;
  for (int k = 1; k < bands && keyColumn < 0; ++k) {
    keyBand = (band + k) % bands;
    keyColumn = PickOpen(keyBand, 1, width_ - 2, 0);
  }
  if (keyColumn < 0) return false;
  EndRoom(band, side, w, 2, door, 1);
  SetIn(side, w + 1, b.Feet() - 1, gate);
  SetIn(side, w + 1, b.Feet(), 0);
  SetIn(side, w, b.Feet(), key);
  Set(keyColumn, bands_[static_cast<size_t>(keyBand)].Feet(), key);
  Close(keyBand, keyColumn);
  return true;
}

// A doorway in the wall under a camera that never blinks, and a terminal on each side
// that switches it off; all three on one screen.
bool Generator::CloseOffWithTerminal(int door, int band, int side) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int w = 3 + random_.Below(3);
  if (RoomRows(band) < 3 || records_ >= stage_record::kEnemyRecordCount || !Claimable(band, side, 1, w + 4, true, door)) return false;
  const int screen = In(side, w + 1) / kScreenColumns;
  if (In(side, w) / kScreenColumns != screen || In(side, w + 3) / kScreenColumns != screen) return false;
  EndRoom(band, side, w, 3, door, 1);
  for (int r = b.Feet() - 2; r <= b.Feet(); ++r) SetIn(side, w + 1, r, 0);
  const uint8_t camera[10] = {3, 0, 0, 0, 90, 0, 0, 0, 0, 0};
  Commit(camera, In(side, w + 1), b.Feet() - 2);
  SetIn(side, w, b.Feet(), tile::kTerminal);
  SetIn(side, w + 3, b.Feet(), tile::kTerminal);
  return true;
}

// A pit of four spikes before the end, too wide to jump, under a pipe from wall to
// wall that reaches two cells past it on each side.
bool Generator::CloseOffWithPipe(int door, int band, int side) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int solid = tile::kBlock + skin_;
  const int w = 3 + random_.Below(2);
  if (RoomRows(band) < 4 || RoomRows(band) > 5 || !Claimable(band, side, 1, w + 9, true, door)) return false;
  const std::pair<int, int> from = Find(door);
  ClearRooms(band, side, 1, w + 9, true);
  for (int j = 1; j <= w + 8; ++j) {
    if (b.top > 1) SetIn(side, j, b.top - 1, solid);
    claimed_[static_cast<size_t>((b.top - 1) * kColumns + In(side, j))] = true;
  }
  SetIn(side, w - 2, b.top, solid);
  SetIn(side, w + 7, b.top, solid);
  for (int j = w - 1; j <= w + 6; ++j) SetIn(side, j, b.top, 87);
  SetIn(side, side > 0 ? w + 6 : w - 1, b.top, 86);
  SetIn(side, side > 0 ? w - 1 : w + 6, b.top, 88);
  for (int j = w + 1; j <= w + 4; ++j) SetIn(side, j, b.floor, 21);
  MoveDoor(door, from, band, In(side, 1), b.Feet() - 1);
  return true;
}

// A hole in the floor of the end over a jump pad on the floor below, with a cell of it
// beside the pad to drop back down through.
bool Generator::CloseOffWithJumpPad(int door, int band, int side) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int solid = tile::kBlock + skin_;
  const int p = 4 + random_.Below(3), w = p + 2 + random_.Below(2);
  const int below = RoomRows(band + 1);
  if (RoomRows(band) < 2 || below < 3 || !Claimable(band, side, 1, w + 1, true, door) ||
      !Claimable(band + 1, side, 1, w + 2, false, door) || !FloorFree(band + 1, side, {p - 1, p, p + 1})) {
    return false;
  }
  const Band& under = bands_[static_cast<size_t>(band + 1)];
  EndRoom(band, side, w, 0, door, 1);
  ClearRooms(band + 1, side, 1, w + 2, false);
  for (int j = p - 1; j <= p + 1; ++j) SetIn(side, j, b.floor, 0);
  // Strong enough to throw the player over the floor above from the one below.
  const int rise = (below + 1) * kCellSize;
  const int pad = 83 + (rise <= 180 ? 0 : rise <= 290 ? 1 : 2);
  SetIn(side, p - 1, under.floor, solid);
  Set(std::min(In(side, p), In(side, p + 1)), under.floor, pad);
  Set(std::max(In(side, p), In(side, p + 1)), under.floor, 0);
  for (int j = p - 1; j <= p + 1; ++j) claimed_[static_cast<size_t>(under.floor * kColumns + In(side, j))] = true;
  return true;
}

// A crumbling block or a pitfall in the ceiling of the end, the floor of the band
// above, and a hole in its floor to leave by, too high to jump back up through.
bool Generator::CloseOffWithGivingFloor(int door, int band, int side) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int solid = tile::kBlock + skin_;
  const int w = 5 + random_.Below(2);
  if (RoomRows(band) < 2 || RoomRows(band - 1) < 2 || RoomRows(band + 1) < 3 || !Claimable(band, side, 1, w + 1, true, door) ||
      !Claimable(band - 1, side, 1, w + 2, false, door) || !Claimable(band + 1, side, 1, w + 2, false, door) ||
      !FloorFree(band + 1, side, {w})) {
    return false;
  }
  EndRoom(band, side, w, 0, door, 1);
  ClearRooms(band - 1, side, 1, w + 2, false);
  ClearRooms(band + 1, side, 1, w + 2, false);
  const int kind = random_.Below(3);
  if (kind < 2) {
    SetIn(side, 3, b.top - 1, 59 + kind);
  } else {
    Set(std::min(In(side, 3), In(side, 4)), b.top - 1, 61 + random_.Below(2));
    Set(std::max(In(side, 3), In(side, 4)), b.top - 1, 0);
  }
  SetIn(side, w, b.floor, 0);
  SetIn(side, w, bands_[static_cast<size_t>(band + 1)].floor, solid);
  claimed_[static_cast<size_t>(bands_[static_cast<size_t>(band + 1)].floor * kColumns + In(side, w))] = true;
  return true;
}

// A hole in the floor of the end beside a wall of the band below, four or five cells
// high with the floor above: too high to jump, a player hangs from its top and climbs.
bool Generator::CloseOffWithLedgeHang(int door, int band, int side) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int solid = tile::kBlock + skin_;
  const int w = 4 + random_.Below(2);
  const int below = RoomRows(band + 1);
  if (RoomRows(band) < 2 || below < 3 || below > 4 || !Claimable(band, side, 1, w + 1, true, door) ||
      !Claimable(band + 1, side, 1, w + 2, false, door) || !FloorFree(band + 1, side, {2})) {
    return false;
  }
  const Band& under = bands_[static_cast<size_t>(band + 1)];
  EndRoom(band, side, w, 0, door, 3);
  ClearRooms(band + 1, side, 1, w + 2, false);
  SetIn(side, 2, b.floor, 0);
  for (int r = under.top; r <= under.Feet(); ++r) SetIn(side, 1, r, solid);
  SetIn(side, 2, under.floor, solid);
  claimed_[static_cast<size_t>(under.floor * kColumns + In(side, 2))] = true;
  return true;
}

// Whether (c, row) is free and stands over what (column, row) does, for the rows given.
bool Generator::FreeLike(int c, int column, int row, int rows) const {
  if (c < 1 || c > width_ - 2) return false;
  const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
  for (int r = row; r < row + rows; ++r) {
    if (Cell(c, r) != 0 || map.SolidOverlaps(c * kCellSize, r * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize)) return false;
  }
  for (int r = row + rows; r <= row + rows + 1; ++r) {
    if (Cell(c, r) != Cell(column, r)) return false;
    if (Cell(column, r) != 0) break;
  }
  return true;
}

// A terminal or a hiding place within a door's reach, or over a ladder's top or at its foot
// where up climbs, steps along its floor out of it, to the nearest cell like its own (free,
// with the same below it) that neither a door nor a ladder reaches, a terminal staying near
// its machines. Where the story's road is to meet a terminal and would no longer, the terminal
// goes to the nearest such free cell that the road meets, over a floor first, else on the wall
// over a place the player stands at, so that the doors keep their places; with none such, a
// door it stood at steps along its floor instead, the road then walking past the terminal. A
// ladder at a door cannot move. False when nothing finds a cell. A layout with none of them is
// left as it is.
bool Generator::KeepUpFeaturesApart(const StageNeeds& needs) {
  for (const UpFeatureClash& u : UpFeatureClashes(record_)) {
    if (u.code == tile::kLadder) return Fail("a ladder at a door");
    const bool atDoor = u.with != tile::kLadder;
    // A ladder's climb meets only its own column: either side will do.
    const std::pair<int, int> door = atDoor ? Find(u.with) : std::pair<int, int>{u.column, u.row};
    const int away = u.column < door.first ? -1 : 1;
    const stage_route::StageMap map(reinterpret_cast<const uint8_t*>(record_.data()));
    const uint32_t roadMeets = u.code == tile::kTerminal ? needs.roadMechanics & stage_route::kMetTerminal : 0;
    // Moves the thing at `from` to `to`; kept when it leaves what it shared its place with and
    // the road still meets a terminal.
    const auto step = [&](int code, std::pair<int, int> from, std::pair<int, int> to) {
      Set(from.first, from.second, 0);
      Set(to.first, to.second, code);
      const std::vector<UpFeatureClash> left = UpFeatureClashes(record_);
      const bool apart = std::none_of(left.begin(), left.end(), [&](const UpFeatureClash& f) {
        return (atDoor && f.with == u.with) || (f.code == u.code && f.column == to.first && f.row == to.second);
      });
      if (apart && (roadMeets == 0 || (RoadMechanics(record_, needs, character_) & roadMeets) != 0)) {
        return true;
      }
      Set(to.first, to.second, 0);
      Set(from.first, from.second, code);
      return false;
    };
    bool moved = false;
    for (int d = 1; d <= kUpFeatureSteps && !moved; ++d) {
      for (int c : {u.column + away * d, u.column - away * d}) {
        if (FreeLike(c, u.column, u.row, 1) && (u.code != tile::kTerminal || MachineNear(c, u.row)) &&
            step(u.code, {u.column, u.row}, {c, u.row})) {
          moved = true;
          break;
        }
      }
    }
    if (!moved && roadMeets != 0) {
      // A cell over a floor, or else one on the wall a row over a place the player stands at, a
      // floor or a ladder's top (the cell right over a ladder's top lies within its climb).
      const auto free = [&](int c, int r) {
        return Cell(c, r) == 0 && !map.SolidOverlaps(c * kCellSize, r * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize);
      };
      const auto floor = [&](int c, int r) {
        return map.SolidOverlaps(c * kCellSize, r * kCellSize, (c + 1) * kCellSize, (r + 1) * kCellSize);
      };
      std::vector<std::pair<int, int>> cells;
      for (int r = 1; r < height_ - 2; ++r) {
        for (int c = 1; c <= width_ - 2; ++c) {
          const bool overStand = free(c, r + 1) && (floor(c, r + 2) || Cell(c, r + 2) == tile::kLadder);
          if (free(c, r) && (floor(c, r + 1) || overStand) && UpReachSharedWith(record_, u.code, c, r) == 0 && MachineNear(c, r)) {
            cells.emplace_back(c, r);
          }
        }
      }
      const auto order = [&](const std::pair<int, int>& p) {
        return std::make_pair(!floor(p.first, p.second + 1), std::abs(p.first - u.column) + std::abs(p.second - u.row));
      };
      std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
      for (const std::pair<int, int>& to : cells) {
        if (step(u.code, {u.column, u.row}, to)) {
          moved = true;
          break;
        }
      }
    }
    for (int d = 1; d <= kUpFeatureSteps && !moved && atDoor && u.code == tile::kTerminal; ++d) {
      for (int c : {door.first - away * d, door.first + away * d}) {
        if (FreeLike(c, door.first, door.second, 2) && step(u.with, door, {c, door.second})) {
          MoveEntry(door, c);
          moved = true;
          break;
        }
      }
    }
    if (!moved) return Fail("no room for what the up key starts apart from a door or a ladder");
  }
  return true;
}

// The start or a door kept in entries_ follows its code to `column`.
void Generator::MoveEntry(std::pair<int, int> from, int column) {
  for (auto& e : entries_) {
    const int feet = bands_[static_cast<size_t>(e.first)].Feet();
    if (e.second == from.first && (feet - 1 == from.second || feet == from.second)) e.second = column;
  }
}

// A way in (the start or a door) where a player who comes in stands under the HUD's weapon
// panel or life bar steps along its floor toward the middle of the screen, to the nearest cell
// like its own where the player stands clear of them. False when none has one. A layout with
// none is left as it is.
bool Generator::KeepArrivalsClearOfHud(const StageNeeds& needs) {
  for (const HiddenArrival& h : ArrivalsUnderHud(record_, needs)) {
    const int door = h.arrival.door;
    std::pair<int, int> at{-1, -1};
    int code = door;
    for (int c = tile::kStartFirst; door == 0 && c <= tile::kStartLast && at.first < 0; ++c) {
      at = Find(c);
      code = c;
    }
    if (at.first < 0) return Fail("no start");
    const int rows = door != 0 ? 2 : 1;
    const int inward = h.x < kScreenColumns * kCellSize / 2 ? 1 : -1;
    const auto hidden = [&] {
      const std::vector<HiddenArrival> now = ArrivalsUnderHud(record_, needs);
      return std::any_of(now.begin(), now.end(), [&](const HiddenArrival& n) { return n.arrival.door == door; });
    };
    bool moved = false;
    for (int d = 1; d <= kArrivalSteps && !moved; ++d) {
      const int c = at.first + inward * d;
      if (!FreeLike(c, at.first, at.second, rows)) continue;
      Set(at.first, at.second, 0);
      Set(c, at.second, code);
      if (hidden()) {
        Set(c, at.second, 0);
        Set(at.first, at.second, code);
        continue;
      }
      MoveEntry(at, c);
      moved = true;
    }
    if (!moved) return Fail("no room for a way in clear of the HUD");
  }
  return true;
}

// A goal a short step from where a player comes to rest arriving on its floor (a way in, a
// ladder's foot or top, a drop's landing: ArrivalsBesideGoals) steps along its floor, away
// from that place first, to the nearest two cells like its own where nothing arrives beside
// it: a player who comes down the ladder and taps a direction toward the goal would otherwise
// stop on the margin of its picture. False when no such cells are found. A layout with none
// is left as it is.
bool Generator::KeepGoalsClearOfArrivals(const StageNeeds& needs) {
  for (int round = 0; round < 4; ++round) {
    const std::vector<GoalArrival> found = ArrivalsBesideGoals(record_, needs, character_);
    if (found.empty()) return true;
    const GoalArrival& a = found.front();
    const int code = Cell(a.goalColumn, a.goalRow);
    const int away = a.column < a.goalColumn ? 1 : -1;
    const auto clear = [&](int column) {
      const std::vector<GoalArrival> now = ArrivalsBesideGoals(record_, needs, character_);
      return std::none_of(now.begin(), now.end(), [&](const GoalArrival& n) { return n.goalColumn == column && n.goalRow == a.goalRow; });
    };
    bool moved = false;
    Set(a.goalColumn, a.goalRow, 0);
    for (int d = 1; d <= kGoalSteps && !moved; ++d) {
      for (int c : {a.goalColumn + away * d, a.goalColumn - away * d}) {
        if (!FreeLike(c, a.goalColumn, a.goalRow, 1) || !FreeLike(c + 1, a.goalColumn + 1, a.goalRow, 1)) continue;
        Set(c, a.goalRow, code);
        if (clear(c)) {
          MoveEntry({a.goalColumn, a.goalRow}, c);
          moved = true;
          break;
        }
        Set(c, a.goalRow, 0);
      }
    }
    if (!moved) {
      Set(a.goalColumn, a.goalRow, code);
      return Fail("no room for the goal clear of where a player arrives beside it");
    }
  }
  return ArrivalsBesideGoals(record_, needs, character_).empty() || Fail("no room for the goal clear of where a player arrives beside it");
}

}  // namespace dataset::stage_maps
