// The stage generator: lays a stage's record out of bands of floor, designed rooms and
// corridors, posts its enemies and things, and tries again with the next seed until the route
// checks prove every road through it fair. One generator lays one stage; its steps live in
// the stage_generator*.cpp files, one concern each (named at each group below).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/stage_format.h"
#include "tools/dataset/canvas.h"
#include "tools/dataset/room_designs.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_maps_internal.h"
#include "tools/dataset/stage_roads.h"
#include "tools/dataset/stage_route.h"

namespace dataset::stage_maps {

struct Band {
  int top = 1;    // first room row
  int floor = 4;  // the floor row
  int Feet() const { return floor - 1; }
};

class Generator {
 public:
  Generator(const StageInfo& stage, uint32_t seed) : stage_(stage), random_(seed) {
    width_ = stage.screensX * kScreenColumns;
    height_ = stage.screensY * kScreenRows;
  }

  void SetPeople(std::vector<StoryPeopleAt> people) { people_ = std::move(people); }
  void SetShape(ShapeFamily shape) { shape_ = shape; }
  void SetLook(int skin, int shutter, int armed, int goalCode, int character) {
    character_ = character;
    skin_ = skin;
    shutter_ = shutter;
    armed_ = armed;
    goalCode_ = goalCode;
  }

  // The stage's record, from the first layout that passes every check (stage_generator.cpp);
  // throws std::logic_error when none of the attempts does.
  std::string Build(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
                    bool stealth, const StageNeeds& needs, int stageNumber);

  std::vector<std::string> piecesUsed;
  std::vector<PlacedRoom> placedRooms;

 private:
  struct Slot {
    char kind;
    int column, row;
  };

  // ---- The layout, step by step (stage_generator.cpp) ----
  bool Lay(const Palette& palette, const std::vector<StageDoor>& doors, int startCode, int targets,
           const StageNeeds& needs, int stageNumber);
  bool Proven(const StageNeeds& needs);
  void WriteHeader(const Palette& palette, const std::vector<StageDoor>& doors, bool stealth);
  bool MarkTheStory(const StageNeeds& needs);
  void EaseTheRoads(const StageNeeds& needs);
  // Notes why the attempt failed; false.
  bool Fail(const std::string& why);

  // ---- Floors, ladders and the shapes (stage_generator_floors.cpp) ----
  void Bands();
  void Shell();
  void PlanDrops(const StageNeeds& needs);
  void OpenTheDrops();
  bool PlanShaft();
  bool Reserved(int band, int first, int last) const;
  void PlanLadders();
  bool Ladders();
  bool Shaft();
  bool Catwalks();
  bool ReachesFromFloor(const Band& band, int column, stage_route::Spot spot);
  int PickOpen(int band, int first, int last, int margin = 1);

  // ---- Rooms and corridors (stage_generator_rooms.cpp) ----
  static bool OpenFloor(const RoomPiece& p);
  static bool Fit(const RoomPiece& piece, int height, RoomPiece* out);
  static bool FitRows(const RoomPiece& piece, int height, bool keepHeadRoom, RoomPiece* out);
  const RoomPiece* Pick(const Palette& palette, PieceUse use, int band, int room, std::vector<const RoomPiece*>& wanted);
  void Compose(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted);
  void Fill(int band, const Palette& palette, std::vector<const RoomPiece*>& wanted, int first, int last);
  void StampRoom(const RoomPiece& piece, int band, int at, std::vector<const RoomPiece*>& wanted);
  void Stamp(const RoomPiece& piece, int left, int top);
  int CodeOf(char ch);
  int Variant(char kind, int count);

  // ---- The ways in and out, and ways out closed off behind a mechanism
  // (stage_generator_ways.cpp) ----
  bool Place(const std::vector<StageDoor>& doors, int startCode, int targets);
  bool PlaceStart(int startCode, int* band, int* screen);
  bool WayOut(int i, int startBand, int startScreen, int* band, int* column);
  bool PlaceHideout();
  bool PlaceTargets(int targets);
  bool CloseOffWaysOut(const StageNeeds& needs);
  std::pair<int, int> Find(int code) const;
  static bool Kept(int code, int door);
  bool ShuttersKeepTheirKeys() const;
  std::vector<std::pair<int, int>> Intruders(int band, int first, int last) const;
  bool Claimable(int band, int side, int j1, int j2, bool floor, int door) const;
  void ClearRooms(int band, int side, int j1, int j2, bool floor);
  void MoveDoor(int door, std::pair<int, int> from, int band, int column, int row);
  void EndRoom(int band, int side, int w, int porch, int door, int at);
  bool FloorFree(int band, int side, std::initializer_list<int> js) const;
  bool CloseOff(stage_route::Mechanism m, int door, int band, int side);
  int RoomRows(int band) const;
  bool CloseOffWithShutter(stage_route::Mechanism m, int door, int band, int side);
  bool CloseOffWithTerminal(int door, int band, int side);
  bool CloseOffWithPipe(int door, int band, int side);
  bool CloseOffWithJumpPad(int door, int band, int side);
  bool CloseOffWithGivingFloor(int door, int band, int side);
  bool CloseOffWithLedgeHang(int door, int band, int side);
  bool FreeLike(int c, int column, int row, int rows) const;
  void MoveEntry(std::pair<int, int> from, int column);
  bool KeepUpFeaturesApart(const StageNeeds& needs);
  bool KeepArrivalsClearOfHud(const StageNeeds& needs);
  bool KeepGoalsClearOfArrivals(const StageNeeds& needs);

  // ---- The mechanisms on the story's road (stage_generator_road.cpp) ----
  // A stretch of floor the road walks along: the columns of a band strictly between two spots
  // it stops at.
  struct Stretch {
    int band, first, last;
  };
  bool OnTheRoad(const StageNeeds& needs);
  bool RoadStretches(const StageNeeds& needs, std::vector<Stretch>* stretches);
  bool PlainOnRoad(const std::vector<bool>& used, int band, int c) const;
  bool LayOnRoad(const std::vector<Stretch>& stretches, std::vector<bool>* used, int width, int minRoom, int maxRoom,
                 bool (Generator::*build)(const Band& b, int a));
  bool PipeOverSpikes(const Band& b, int a);
  bool ShutterAndKeys(const Band& b, int a);
  bool Conveyor(const Band& b, int a);
  bool CrumblingBlocks(const Band& b, int a);
  bool Pitfall(const Band& b, int a);
  bool BreakableBlock(const Band& b, int a);
  bool TerminalUnderCamera(const Band& b, int a);

  // ---- What the rooms hold: items, enemies, machines, lights (stage_generator_contents.cpp) ----
  void Slots(const Palette& palette, int stageNumber);
  void Terminals();
  bool MachineNear(int column, int row) const;
  void Corridors(const Palette& palette);
  bool PlaceEnemy(const std::vector<int>& kinds, int c, int row, bool standing = false);
  bool NearTheShaft(int c) const;
  bool Commit(const uint8_t* e, int c, int row);
  bool PlaceMachine(const std::vector<int>& kinds, int c, int row);
  bool Aim(uint8_t* e, std::vector<int> angles, int c, int row);
  bool FacesAnEntry(int c, int row) const;
  void Lights(const Palette& palette);

  // ---- The checks that keep the roads fair, and everything within reach
  // (stage_generator_fair.cpp) ----
  bool Playable(const StageNeeds& needs);
  bool RoadsNeedTheirMechanisms(const StageNeeds& needs);
  bool RoadKeepsOffTheShaft(const StageNeeds& needs);
  bool WidenStepsOverPits(const StageNeeds& needs);
  bool Soften();
  void ClearArrivals(const StageNeeds& needs);
  void QuietTheTeachingGuards(const StageNeeds& needs, std::vector<Arrival>* places);
  void ClearRoad(const StageNeeds& needs);
  void ClearAlong(const std::vector<stage_route::Spot>& road, const std::vector<stage_route::Spot>& shots = {});
  void ClearThreats(const std::vector<stage_route::Threat>& threats);
  void DropIdleTerminals();
  bool Teaching() const;
  void DartsAtTheWaysIn(const StageNeeds& needs);
  void HidingBesideGuards();
  void RoundsForTargets(const StageNeeds& needs);
  bool WithinReach(const StageNeeds& needs);
  bool TargetPractice() const;
  bool QuietStandsForTargets(const StageNeeds& needs);
  // A place a thing out of reach may move to: lower scores first.
  struct NearPlace {
    int score, row, column;
  };
  bool MoveWithinReach(const Unreached& u, const std::vector<std::vector<bool>>& reached,
                       const std::vector<std::pair<int, int>>& arrivals, const stage_route::StageMap& map);
  std::vector<NearPlace> PlacesNear(const Unreached& u, const std::vector<bool>& stands,
                                    const std::vector<std::pair<int, int>>& arrivals, const stage_route::StageMap& map) const;
  bool ShotFromAStand(const Unreached& u, int column, int row, const std::vector<bool>& stands) const;

  // ---- The story's triggers and people (stage_generator_story.cpp) ----
  bool PlaceTrigger(int code, const StageNeeds& needs);
  bool PlacePeople();

  // ---- The record ----
  bool Story() const { return stage_.family == StageFamily::kFirstStory || stage_.family == StageFamily::kSecondStory; }
  bool Open(int band, int c) const {
    return c > 0 && c < width_ - 1 && open_[static_cast<size_t>(band)][static_cast<size_t>(c)];
  }
  void Close(int band, int c) { open_[static_cast<size_t>(band)][static_cast<size_t>(c)] = false; }
  // The column `j` cells in from the stage's wall on `side` (-1 the left, 1 the right).
  int In(int side, int j) const { return side > 0 ? width_ - 1 - j : j; }
  void SetIn(int side, int j, int row, int code) { Set(In(side, j), row, code); }
  char& Byte(int offset) { return record_[static_cast<size_t>(offset)]; }
  int Cell(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
    return static_cast<uint8_t>(record_[static_cast<size_t>(row * kColumns + column)]);
  }
  void Set(int column, int row, int code) { record_[static_cast<size_t>(row * kColumns + column)] = static_cast<char>(code); }

  const StageInfo& stage_;
  Random random_;
  std::string record_;
  int width_ = 0;
  int height_ = 0;
  int skin_ = 0;
  int character_ = 0;  // 0, 1 or 2: the second never picks up item 187
  int stageNumber_ = 0;
  int uses_[128] = {};
  int shutter_ = 0;
  int armed_ = 0;
  int goalCode_ = tile::kGoal;
  int records_ = 0;
  int hideouts_ = 0;
  std::vector<Band> bands_;
  std::vector<std::vector<bool>> open_;  // [band][column]: a corridor cell, free for what comes
  std::vector<int> dropColumns_;
  ShapeFamily shape_ = ShapeFamily::kStacked;
  int hallBand_ = -1;              // the band a hall takes, two bands high
  std::vector<int> shaftColumns_;  // the shaft's ladder and the opening beside it
  std::vector<std::vector<int>> ladderPlan_;  // [band]: columns of the ladders down to the next band
  std::vector<Slot> slots_;
  std::vector<StoryPeopleAt> people_;
  std::vector<std::pair<int, stage_route::Spot>> triggerSpots_;  // (trigger code, the spot it was laid at)
  std::string why_;
  std::vector<std::pair<int, int>> entries_;  // (band, column) of the start, the doors and the goal
  std::vector<bool> claimed_;  // [row * kColumns + column]: cells of the ends closed off
  std::unique_ptr<stage_route::RoadFinder> finder_;  // the roads Playable last found
};

}  // namespace dataset::stage_maps
