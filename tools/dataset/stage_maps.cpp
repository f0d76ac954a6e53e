// Each built-in stage made once: its palette, doors and needs handed to the generator
// (stage_generator.h), tried in the shape drawn for it and then in the others, and the
// record kept for the builder and the checks to ask again.
#include "tools/dataset/stage_maps.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/whole_file.h"
#include "tools/dataset/little_endian.h"
#include "tools/dataset/stage_generator.h"
#include "tools/dataset/stage_maps_internal.h"

namespace dataset {
namespace stage_maps {
namespace {

// What the built-in stages take in the shared file, about: a larger file is read again whole.
constexpr size_t kSharedBytesGuess = 2u << 20;

struct MadeStage {
  std::string record;
  std::vector<std::string> rooms;
  std::vector<PlacedRoom> places;
};

MadeStage MakeStage(const StageInfo& stage);

// The stages made so far, by path, and the file of stages made elsewhere to take them from.
struct MadeStore {
  std::mutex mutex;
  std::map<std::string, MadeStage> made;
  std::string sharedFile;
};

MadeStore& Store() {
  static MadeStore store;
  return store;
}

void PutString(std::string& out, const std::string& s) {
  PutLe32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// Reads the shared file's fields in order; any field that runs past the end fails the whole.
class FieldReader {
 public:
  explicit FieldReader(const std::string& bytes) : bytes_(bytes) {}
  bool Number(uint32_t* v) {
    if (bytes_.size() - at_ < 4) return false;
    *v = 0;
    for (int i = 3; i >= 0; --i) *v = (*v << 8) | static_cast<unsigned char>(bytes_[at_ + i]);
    at_ += 4;
    return true;
  }
  bool Signed(int* v) {
    uint32_t u = 0;
    if (!Number(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool String(std::string* s) {
    uint32_t size = 0;
    if (!Number(&size) || bytes_.size() - at_ < size) return false;
    s->assign(bytes_, at_, size);
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

constexpr char kSharedMagic[] = "made stages 1";

// The stages of a shared file, or false when the bytes are not one whole.
bool ParseShared(const std::string& bytes, std::map<std::string, MadeStage>* out) {
  FieldReader in(bytes);
  std::string magic;
  uint32_t count = 0;
  if (!in.String(&magic) || magic != kSharedMagic || !in.Number(&count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string path;
    MadeStage stage;
    uint32_t rooms = 0, places = 0;
    if (!in.String(&path) || !in.String(&stage.record) || !in.Number(&rooms)) return false;
    for (uint32_t r = 0; r < rooms; ++r) {
      if (!in.String(&stage.rooms.emplace_back())) return false;
    }
    if (!in.Number(&places)) return false;
    for (uint32_t r = 0; r < places; ++r) {
      PlacedRoom& p = stage.places.emplace_back();
      uint32_t side = 0;
      if (!in.String(&p.name) || !in.Signed(&p.left) || !in.Signed(&p.top) || !in.Signed(&p.width) ||
          !in.Signed(&p.height) || !in.Number(&side)) {
        return false;
      }
      p.sideRoom = side != 0;
    }
    (*out)[path] = std::move(stage);
  }
  return in.AtEnd();
}

// Takes the shared file's stages into the store, once; called with the store's lock held.
void TakeShared(MadeStore& store) {
  if (store.sharedFile.empty()) return;
  const std::string path = std::move(store.sharedFile);
  store.sharedFile.clear();
  std::string bytes(kSharedBytesGuess, '\0');
  platform::WholeRead read = platform::ReadWholeFile(path, bytes.data(), bytes.size());
  if (read.status == platform::WholeReadStatus::kRead && static_cast<size_t>(read.size) > read.got) {
    bytes.resize(static_cast<size_t>(read.size));
    read = platform::ReadWholeFile(path, bytes.data(), bytes.size());
  }
  if (read.status != platform::WholeReadStatus::kRead || static_cast<size_t>(read.size) != read.got) return;
  bytes.resize(read.got);
  std::map<std::string, MadeStage> shared;
  if (!ParseShared(bytes, &shared)) return;
  for (auto& [stagePath, stage] : shared) store.made.emplace(stagePath, std::move(stage));
}

// Each stage is laid out and proven playable once; the builder and the checks ask again.
const MadeStage& Made(const StageInfo& stage) {
  MadeStore& store = Store();
  {
    const std::lock_guard<std::mutex> lock(store.mutex);
    TakeShared(store);
    const auto it = store.made.find(stage.path);
    if (it != store.made.end()) return it->second;
  }
  MadeStage fresh = MakeStage(stage);
  const std::lock_guard<std::mutex> lock(store.mutex);
  return store.made.emplace(stage.path, std::move(fresh)).first->second;
}

// What a stage is built with besides its needs: the palette, the doors, the start's code and
// whether it is a stealth stage.
struct StageKit {
  Palette palette;
  std::vector<StageDoor> doors;
  int startCode = 95;
  bool stealth = false;
};

StageKit KitOf(const StageInfo& stage) {
  StageKit kit;
  switch (stage.family) {
    case StageFamily::kFirstStory:
    case StageFamily::kSecondStory: {
      const bool first = stage.family == StageFamily::kFirstStory;
      kit.palette = AreaPalette(stage.area, stage.index, first ? 0 : 1);
      kit.doors = DoorsOf(stage.area, stage.index);
      kit.startCode = first ? 95 : 96;
      // The heavily guarded passage of the research section is a stealth stage.
      kit.stealth = stage.area == 5 && stage.index == 2;
      break;
    }
    case StageFamily::kThirdStory:
      // The third character's missions cross the areas with rooms of the next area mixed in.
      kit.palette = AreaPalette(stage.area, stage.index % 3, 2);
      kit.palette.themes |= AreaPalette(std::min(stage.area + 1, 7), 0, 2).themes;
      kit.palette.density += stage.index;
      kit.startCode = 97;
      break;
    case StageFamily::kVr:
      kit.palette = VrPalette(stage.area, stage.index);
      kit.stealth = stage.area == 0;
      break;
  }
  return kit;
}

// The shapes a stage is tried in: a stage drawn as a hall that finds no layout is tried as a
// shaft, and the other way round; the stacked corridors hold whatever a stage needs.
std::vector<ShapeFamily> ShapesToTry(const StageInfo& stage) {
  const ShapeFamily wish = DrawnShape(stage);
  std::vector<ShapeFamily> tries = {wish};
  if (wish == ShapeFamily::kHall) tries.push_back(ShapeFamily::kShaft);
  if (wish == ShapeFamily::kShaft) tries.push_back(ShapeFamily::kHall);
  if (wish != ShapeFamily::kStacked) tries.push_back(ShapeFamily::kStacked);
  return tries;
}

MadeStage MakeStage(const StageInfo& stage) {
  uint32_t seed = 2166136261u;
  for (unsigned char c : stage.path) seed = (seed ^ c) * 16777619u;
  const StageNeeds needs = NeedsOf(stage);
  const int targets = TargetsOf(stage);
  const int number = StageNumber(stage);
  const StageKit kit = KitOf(stage);
  const int character = RouteCharacter(stage.family);
  MadeStage made;
  const std::vector<ShapeFamily> tries = ShapesToTry(stage);
  for (size_t i = 0;; ++i) {
    Generator generator(stage, seed);
    generator.SetLook(stage.area % 5, number % 9, kit.palette.armed, needs.waitingGoal ? tile::kWaitingGoal : tile::kGoal,
                      character);
    generator.SetPeople(PeopleOf(stage));
    generator.SetShape(tries[i]);
    try {
      made.record = generator.Build(kit.palette, kit.doors, kit.startCode, targets, kit.stealth, needs, number);
      made.rooms = generator.piecesUsed;
      made.places = generator.placedRooms;
      return made;
    } catch (const std::logic_error&) {
      if (i + 1 == tries.size()) throw;
    }
  }
}

}  // namespace

}  // namespace stage_maps

std::string StageRecord(const StageInfo& stage) { return stage_maps::Made(stage).record; }

std::vector<std::string> StageRooms(const StageInfo& stage) { return stage_maps::Made(stage).rooms; }

std::string MadeStagesBytes() {
  std::string out;
  stage_maps::PutString(out, stage_maps::kSharedMagic);
  const std::vector<StageInfo>& stages = BuiltInStages();
  PutLe32(out, static_cast<uint32_t>(stages.size()));
  for (const StageInfo& info : stages) {
    const stage_maps::MadeStage& stage = stage_maps::Made(info);
    stage_maps::PutString(out, info.path);
    stage_maps::PutString(out, stage.record);
    PutLe32(out, static_cast<uint32_t>(stage.rooms.size()));
    for (const std::string& room : stage.rooms) stage_maps::PutString(out, room);
    PutLe32(out, static_cast<uint32_t>(stage.places.size()));
    for (const PlacedRoom& p : stage.places) {
      stage_maps::PutString(out, p.name);
      for (int v : {p.left, p.top, p.width, p.height}) PutLe32(out, static_cast<uint32_t>(v));
      PutLe32(out, p.sideRoom ? 1 : 0);
    }
  }
  return out;
}

void TakeMadeStagesFrom(const std::string& path) {
  stage_maps::MadeStore& store = stage_maps::Store();
  const std::lock_guard<std::mutex> lock(store.mutex);
  store.sharedFile = path;
}

std::string StageRecordMadeAgain(const StageInfo& stage) { return stage_maps::MakeStage(stage).record; }

}  // namespace dataset
