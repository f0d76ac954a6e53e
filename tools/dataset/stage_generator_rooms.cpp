// The rooms of a band: designed pieces (room_designs.h) fitted to its height, picked by the
// palette, and the corridors between them, stamped into the record.
#include "tools/dataset/stage_generator.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dataset::stage_maps {

bool Generator::OpenFloor(const RoomPiece& p) {
  for (char ch : p.rows.back()) {
    if (std::string(".cCpPVQRH=").find(ch) != std::string::npos) return true;
  }
  return false;
}

// The piece fitted to a band's height: walls that reach the ceiling grow with it and what
// hangs from the ceiling stays there; a room shrinks by a row its walls repeat or an empty
// top row.
bool Generator::Fit(const RoomPiece& piece, int height, RoomPiece* out) {
  if (!FitRows(piece, height, false, out)) return false;
  // A room that fits keeps a row over what a player stands at under its top: a repeated row
  // lower down goes instead of the empty top one.
  RoomPiece mended;
  if (FitRows(piece, height, true, &mended)) *out = mended;
  return true;
}

bool Generator::FitRows(const RoomPiece& piece, int height, bool keepHeadRoom, RoomPiece* out) {
  *out = piece;
  const std::string hanging = "#uv{-}";
  while (out->Height() < height) {
    std::string& top = out->rows.front();
    std::string added(top.size(), '.');
    for (size_t c = 0; c < top.size(); ++c) {
      if (hanging.find(top[c]) == std::string::npos) continue;
      added[c] = top[c];
      if (top[c] != '#') top[c] = '.';
    }
    out->rows.insert(out->rows.begin(), added);
  }
  while (out->Height() > height) {
    if (out->rows.front().find_first_not_of('.') == std::string::npos) {
      size_t row = 0;
      if (keepHeadRoom && out->rows[1].find_first_of("$ikth") != std::string::npos) {
        for (size_t r = 1; row == 0 && r + 2 < out->rows.size(); ++r) {
          if (out->rows[r] == out->rows[r + 1]) row = r + 1;
        }
        if (row == 0) return false;
      }
      out->rows.erase(out->rows.begin() + static_cast<std::ptrdiff_t>(row));
    } else if (out->Height() > 2 && out->rows[1] == out->rows[0]) {
      out->rows.erase(out->rows.begin() + 1);
    } else {
      return false;
    }
  }
  // A ledge keeps two rows over it for the player standing on it.
  for (int r = 0; r < 2 && r + 1 < out->Height(); ++r) {
    if (out->rows[static_cast<size_t>(r)].find('=') != std::string::npos) return false;
  }
  return true;
}

const RoomPiece* Generator::Pick(const Palette& palette, PieceUse use, int band, int room, std::vector<const RoomPiece*>& wanted) {
  const bool bottom = band + 1 == static_cast<int>(bands_.size());
  const int height = bands_[static_cast<size_t>(band)].floor - bands_[static_cast<size_t>(band)].top + 1;
  RoomPiece fitted;
  auto fits = [&](const RoomPiece& p) {
    return p.use == use && p.Width() <= room && height - 1 >= p.minRoomRows && !(bottom && OpenFloor(p)) &&
           Fit(p, height, &fitted);
  };
  for (const RoomPiece* p : wanted) {
    if (fits(*p)) return p;
  }
  std::vector<const RoomPiece*> pool;
  for (const RoomPiece& p : RoomPieces()) {
    const bool favourite = std::any_of(palette.favourites.begin(), palette.favourites.end(),
                                       [&](const char* name) { return std::string(name) == p.name; });
    const bool leftOut = std::any_of(palette.plainLeftOut.begin(), palette.plainLeftOut.end(),
                                     [&](const char* name) { return std::string(name) == p.name; });
    if (palette.lessonOnly ? !favourite && (!PlainRoom(p.name) || leftOut) : (p.themes & palette.themes) == 0) continue;
    if (!fits(p)) continue;
    const int weight = favourite ? 6 : 2;
    for (int i = 0; i < weight; ++i) pool.push_back(&p);
  }
  if (pool.empty()) return nullptr;
  return pool[static_cast<size_t>(random_.Below(static_cast<int>(pool.size())))];
}

// A band from wall to wall: rooms joined by corridors of their own lengths, and now and
// then a side room at one end.
void Generator::Compose(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted) {
  int first = 1, last = width_ - 2;
  // Side rooms close an end of the band; both ends stay open for a one-screen stage's
  // single band sometimes, so that the corridors keep room for the doors.
  // A hall is one space from wall to wall, for its catwalks; the rooms go to the other bands.
  if (band == hallBand_) {
    for (int c = first; c <= last; ++c) open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = true;
    return;
  }
  const bool passageWanted = std::any_of(wanted.begin(), wanted.end(), [](const RoomPiece* p) { return p->use == PieceUse::kPassage; });
  for (int side = 0; side < 2; ++side) {
    if (random_.Below(3) == 0 && wanted.empty()) continue;
    // A one-screen band keeps room for a wanted passage, and has one side room at most.
    if (stage_.screensX == 1 && (first > 1 || (passageWanted && random_.Below(2) == 0))) break;
    const RoomPiece* p = Pick(palette, PieceUse::kSideRoom, band, last - first - 8, wanted);
    if (p == nullptr) continue;
    if (side == 0) {
      if (Reserved(band, first, first + p->Width())) continue;
      StampRoom(Mirrored(*p), band, first, wanted);
      first += p->Width();
    } else {
      if (Reserved(band, last - p->Width() + 1, last)) continue;
      StampRoom(*p, band, last - p->Width() + 1, wanted);
      last -= p->Width();
    }
  }
  // A wanted room goes in first, where no ladder stands, and the corridors fill around it.
  for (const RoomPiece* w : wanted) {
    if (w->use != PieceUse::kPassage) continue;
    const RoomPiece* p = Pick(palette, PieceUse::kPassage, band, last - first - 3, wanted);
    if (p == nullptr || p != w) break;
    std::vector<int> places;
    for (int c = first + 2; c + p->Width() - 1 <= last - 2; ++c) {
      if (!Reserved(band, c, c + p->Width() - 1)) places.push_back(c);
    }
    if (places.empty()) break;
    const int c = places[static_cast<size_t>(random_.Below(static_cast<int>(places.size())))];
    StampRoom(random_.Below(2) == 0 ? *p : Mirrored(*p), band, c, wanted);
    Fill(band, palette, wanted, first, c - 1);
    Fill(band, palette, wanted, c + p->Width(), last);
    return;
  }
  Fill(band, palette, wanted, first, last);
}

// A band from column `first` to `last` filled with corridors of two to six cells and rooms
// between them.
void Generator::Fill(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted, int first, int last) {
  int at = first;
  while (at <= last) {
    const int corridor = 2 + random_.Below(5);
    for (int c = at; c < at + corridor && c <= last; ++c) open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = true;
    at += corridor;
    if (at > last) break;
    // The room up to the next ladder's corridor or the end of the range.
    int room = 0;
    while (at + room <= last - 1 && !Reserved(band, at, at + room)) ++room;
    const RoomPiece* p = Pick(palette, PieceUse::kPassage, band, room, wanted);
    if (p == nullptr) continue;
    StampRoom(random_.Below(2) == 0 ? *p : Mirrored(*p), band, at, wanted);
    at += p->Width();
  }
}

// A room laid into a band at column `at`: fitted to the band's height, stamped, and noted as
// laid and no longer wanted.
void Generator::StampRoom(const RoomPiece& piece, int band, int at, std::vector<const RoomPiece*>& wanted) {
  const Band& b = bands_[static_cast<size_t>(band)];
  const int height = b.floor - b.top + 1;
  RoomPiece fitted;
  Fit(piece, height, &fitted);
  Stamp(fitted, at, b.top);
  piecesUsed.push_back(piece.name);
  placedRooms.push_back({piece.name, at, b.top, fitted.Width(), fitted.Height(), piece.use == PieceUse::kSideRoom});
  const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const RoomPiece* w) { return std::string(w->name) == piece.name; });
  if (it != wanted.end()) wanted.erase(it);
}

void Generator::Stamp(const RoomPiece& piece, int left, int top) {
  for (int r = 0; r < piece.Height(); ++r) {
    for (int c = 0; c < piece.Width(); ++c) {
      const char ch = piece.rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
      const int column = left + c, row = top + r;
      const int code = CodeOf(ch);
      if (code >= 0) {
        Set(column, row, code);
      } else if (ch != '.') {
        slots_.push_back({ch, column, row});
      }
    }
  }
}

// The tile of a piece character; -1 for the slots filled later.
int Generator::CodeOf(char ch) {
  switch (ch) {
    case '.': return 0;
    case '#': return tile::kBlock + skin_;
    case '=': return 30 + skin_;
    case 'H': return tile::kLadder;
    case 'h': ++hideouts_; return tile::kHidingPlace;
    case 'S': return 21;
    case 'v': return 22;
    case '>': return 23;
    case '<': return 24;
    case 'c': return 59;
    case 'C': return 60;
    case 'p': return 61;
    case 'P': return 62;
    case 'K': return 58;
    case 'k': return 177;
    case 'T': return 66 + shutter_;
    case 't': return 181 + shutter_;
    case '(': return 75;
    case ')': return 76;
    case 'E': return 77;
    case 'V': return 79 + Variant('V', 3);  // the three rhythms take turns
    case 'Q': return 80;
    case 'R': return 81;
    case 'G': return 82;
    case 'B': return 90;
    case 'b': return 89;
    case 'f': return 92;
    case 'n': return 91;
    case 'J': return 83 + Variant('J', 3);
    case '{': return 86;
    case '-': return 87;
    case '}': return 88;
    case 'x': return 47 + Variant('x', 9);
    case 'X': return 35 + Variant('X', 3);
    case 'I': return 41 + Variant('I', 3);
    case 'L': return 44 + Variant('L', 3);
    case '3': return 38 + Variant('3', 3);
    case 'F': return 56 + Variant('F', 2);
    case 'm': return 11;
    case 'o': return 10;
    case 'd': return 100 + Variant('d', 21);
    default: return -1;
  }
}

// The skins of blocks and decoration take turns from stage to stage, so that each is seen.
int Generator::Variant(char kind, int count) { return (stageNumber_ + uses_[static_cast<unsigned char>(kind) % 128]++) % count; }

}  // namespace dataset::stage_maps
