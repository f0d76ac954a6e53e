// Every kind of user file against every way its place can hold something the game did not
// write: what the screen that reads it shows, and that the bytes (or the folder, or the
// FIFO) are there as they were after the read and after the game's next write to it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/editor/stage_editor.h"
#include "game/editor/vr_record.h"
#include "game/editor/vr_menu.h"
#include "game/data/user_files.h"
#include "game/shell/save_select.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

enum class Kind { kSettings, kSave, kVrRecord, kStage };
enum class Place {
  kMissing, kNoPermission, kFolder, kFifo, kShort, kDamaged, kLonger,
  kLinkToFile,    // a symbolic link to a good file in another folder
  kDanglingLink,  // a link to a folder that is not there (a drive not mounted)
  kLinkLoop,      // a link to itself
};
// What the reading screen shows.
enum class Shown {
  kMade,        // nothing to tell: the file is made as the game makes a missing one
  kAsRead,      // read as it stands
  kUnreadable,  // shown as unreadable, the file held
  kDamageRule,  // the kind's own damage rule: the keys' notice, an unnamed stage
};

struct Row {
  Kind kind;
  Place place;
  Shown shown;
};

const char* PathOf(Kind kind) {
  switch (kind) {
    case Kind::kSettings: return "pre.dat";
    case Kind::kSave: return "data/save2.dat";
    case Kind::kVrRecord: return "time.dat";
    case Kind::kStage: return "stage/02.stg";
  }
  return "";
}

int SizeOf(Kind kind) {
  switch (kind) {
    case Kind::kSettings: return kSettingsBytes;
    case Kind::kSave: return kSaveRecordBytes;
    case Kind::kVrRecord: return 2048;
    case Kind::kStage: return kStageRecordBytes;
  }
  return 0;
}

// A file as the game writes it.
std::string GoodFile(Kind kind) {
  std::string bytes(static_cast<size_t>(SizeOf(kind)), '\0');
  switch (kind) {
    case Kind::kSettings:
      for (int i = 1; i <= 8; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
      break;
    case Kind::kSave: break;  // an empty slot
    case Kind::kVrRecord: {
      VrTimes records;
      VrMarks marks;
      InitialiseVrRecords(records, marks);
      EncodeVrRecords(records, marks, reinterpret_cast<uint8_t*>(bytes.data()));
      bytes.replace(vr_file::kMarker, 3, "abc");
      break;
    }
    case Kind::kStage: bytes.replace(stage_record::kName, 6, "LINKED"); break;
  }
  return bytes;
}

// A whole file as the game writes it, but for one byte it never writes there.
std::string DamagedFile(Kind kind) {
  std::string bytes(static_cast<size_t>(SizeOf(kind)), '\0');
  switch (kind) {
    case Kind::kSettings:
      for (int i = 1; i <= 8; ++i) bytes[static_cast<size_t>(i)] = 1;  // every button on one action
      break;
    case Kind::kSave:
      bytes[0] = 4;  // in use: none of 0..3
      bytes[3] = 100;
      break;
    case Kind::kVrRecord:
      bytes = GoodFile(kind);
      bytes[3] = static_cast<char>(bytes[3] + 2);  // the first copy's value no longer the second's
      break;
    case Kind::kStage:
      bytes.assign(bytes.size(), '\xFF');  // an erased file: its name cannot be shown
      break;
  }
  return bytes;
}

std::string Content(Kind kind, Place place) {
  switch (place) {
    case Place::kShort: {
      // The first half of a file the game could have written: the settings' keys in order.
      std::string bytes(static_cast<size_t>(SizeOf(kind) / 2), '\0');
      for (int i = 1; i <= 8 && kind == Kind::kSettings; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(i);
      if (kind == Kind::kSave) bytes[0] = 1;
      return bytes;
    }
    case Place::kLonger: {
      std::string bytes(static_cast<size_t>(SizeOf(kind)) + 16, '\0');
      if (kind == Kind::kSave) bytes[0] = 1;
      return bytes;
    }
    default: return DamagedFile(kind);
  }
}

class UserFileKindsTest : public shell_test::GameRunTest {
 protected:
  void SetUp() override {
    WriteBootData();
    Start();
  }

  // Puts what the row names at the kind's path.
  void Prepare(const Row& row) {
    const std::string path = File(PathOf(row.kind));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (row.place) {
      case Place::kMissing: return;
      case Place::kFolder:
        std::filesystem::create_directories(path + "/inside");
        return;
      case Place::kFifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); return;
      case Place::kNoPermission:
        WriteFileBytes(path, DamagedFile(row.kind));
        chmod(path.c_str(), 0);
        return;
      case Place::kLinkToFile:
        std::filesystem::create_directories(File("elsewhere"));
        WriteFileBytes(LinkTarget(), GoodFile(row.kind));
        std::filesystem::create_symlink(LinkTarget(), path);
        return;
      case Place::kDanglingLink: std::filesystem::create_symlink(File("unmounted/drive/file"), path); return;
      case Place::kLinkLoop: std::filesystem::create_symlink(path, path); return;
      default: WriteFileBytes(path, Content(row.kind, row.place));
    }
  }

  std::string LinkTarget() const { return File("elsewhere/file"); }
  static std::string Filler(size_t size) { return std::string(size, 'Z'); }

  // True when the path holds what Prepare put there; a link to a file may lead to the bytes
  // the game wrote since (written is their length, 0 before the game's write).
  bool AsPrepared(const Row& row, size_t written = 0) const {
    const std::string path = File(PathOf(row.kind));
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return false;
    switch (row.place) {
      case Place::kLinkToFile: {
        if (!S_ISLNK(st.st_mode) || std::filesystem::read_symlink(path) != LinkTarget()) return false;
        const std::string bytes = ReadFileBytes(LinkTarget());
        return written == 0 ? bytes == GoodFile(row.kind) : bytes.size() == written && bytes != Filler(written);
      }
      case Place::kDanglingLink:
        return S_ISLNK(st.st_mode) && std::filesystem::read_symlink(path) == File("unmounted/drive/file") &&
               !std::filesystem::exists(File("unmounted"));
      case Place::kLinkLoop: return S_ISLNK(st.st_mode) && std::filesystem::read_symlink(path) == path;
      case Place::kFolder: return S_ISDIR(st.st_mode) && std::filesystem::exists(path + "/inside");
      case Place::kFifo: return S_ISFIFO(st.st_mode);
      case Place::kNoPermission:
        chmod(path.c_str(), 0600);
        return ReadFileBytes(path) == DamagedFile(row.kind);
      default: return ReadFileBytes(path) == Content(row.kind, row.place);
    }
  }

  // Reads the file as its screen does; what the screen shows.
  Shown ReadAsTheScreen(const Row& row) {
    ClearUserFileNotice();
    switch (row.kind) {
      case Kind::kSettings: {
        testing::internal::CaptureStderr();
        ReadSettingsFile();
        testing::internal::GetCapturedStderr();
        const char* notice = UserFileNotice();
        if (notice == nullptr) return row.place == Place::kMissing ? Shown::kMade : Shown::kAsRead;
        if (std::string(notice) == "設定のキー割り当てが壊れていました。") return Shown::kDamageRule;
        EXPECT_TRUE(UserFileHeld(PathOf(row.kind)));
        return Shown::kUnreadable;
      }
      case Kind::kSave: {
        SaveSelect screen;
        const SaveSlotInfo& slot = screen.slot(1);
        if (slot.unreadable) {
          EXPECT_STREQ(UserFileNotice(), row.place == Place::kFolder || row.place == Place::kFifo ||
                                                 row.place == Place::kNoPermission ||
                                                 row.place == Place::kDanglingLink || row.place == Place::kLinkLoop
                                             ? "セーブデータを読み込めませんでした。"
                                             : "セーブデータが壊れているため、読み込めませんでした。");
          EXPECT_TRUE(UserFileHeld(PathOf(row.kind)));
          return Shown::kUnreadable;
        }
        return row.place == Place::kMissing ? Shown::kMade : Shown::kAsRead;
      }
      case Kind::kVrRecord: {
        game.shell.gameState = STATE_VR_MENU;
        game.vrMenu.Create();
        if (UserFileHeld(PathOf(row.kind))) return Shown::kUnreadable;
        return row.place == Place::kMissing ? Shown::kMade : Shown::kAsRead;
      }
      case Kind::kStage: {
        StageEditor& editor = *game.editor.Create();
        editor.mode = edit_mode::kSlotList;
        editor.BuildButtons();
        const std::string label = editor.buttons[1].label;
        if (label == "（読み込めないデータ）") {
          EXPECT_TRUE(UserFileHeld(PathOf(row.kind)));
          editor.slotNumber = 2;
          EXPECT_EQ(editor.ReadStageFile(), -1) << "Edit takes nothing from it";
          return Shown::kUnreadable;
        }
        if (label == "（名前が読めません）") return Shown::kDamageRule;
        editor.slotNumber = 2;
        if (label == "LINKED") return Shown::kAsRead;
        EXPECT_EQ(label, "No Data");
        return Shown::kMade;
      }
    }
    return Shown::kAsRead;
  }

  // The game's next write of the kind, as its screen makes it.
  void WriteAsTheGame(Kind kind) {
    switch (kind) {
      case Kind::kSettings: WriteSettingsFile(); return;
      case Kind::kSave: WriteSaveRecord(PathOf(kind), 1); return;
      case Kind::kVrRecord: game.vrMenu.get()->StoreRecords(0); return;
      case Kind::kStage: game.editor.get()->WriteStageFile(); return;
    }
  }
};

const char* Name(Kind kind) {
  static const char* const kNames[] = {"settings", "save", "VR record", "stage"};
  return kNames[static_cast<int>(kind)];
}
const char* Name(Place place) {
  static const char* const kNames[] = {"missing", "no permission", "a folder",   "a FIFO",       "short",
                                       "damaged", "longer",        "link to a file", "dangling link", "link loop"};
  return kNames[static_cast<int>(place)];
}

TEST_F(UserFileKindsTest, EachKindShowsWhatItCannotTakeAndKeepsIt) {
  using enum Kind;
  using enum Place;
  using enum Shown;
  const Row rows[] = {
      // The settings: a short file keeps the defaults past its end, as it always did.
      {kSettings, kMissing, kMade},       {kSettings, kNoPermission, kUnreadable}, {kSettings, kFolder, kUnreadable},
      {kSettings, kFifo, kUnreadable},    {kSettings, kShort, kAsRead},            {kSettings, kDamaged, kDamageRule},
      {kSettings, kLonger, kUnreadable},
      {kSave, kMissing, kMade},           {kSave, kNoPermission, kUnreadable},     {kSave, kFolder, kUnreadable},
      {kSave, kFifo, kUnreadable},        {kSave, kShort, kUnreadable},            {kSave, kDamaged, kUnreadable},
      {kSave, kLonger, kUnreadable},
      // A VR record whose copies disagree is held as every damaged file is.
      {kVrRecord, kMissing, kMade},       {kVrRecord, kNoPermission, kUnreadable}, {kVrRecord, kFolder, kUnreadable},
      {kVrRecord, kFifo, kUnreadable},    {kVrRecord, kShort, kUnreadable},        {kVrRecord, kDamaged, kUnreadable},
      {kVrRecord, kLonger, kUnreadable},
      // A stage's content is taken as stored; only its name is judged for showing.
      {kStage, kMissing, kMade},          {kStage, kNoPermission, kUnreadable},    {kStage, kFolder, kUnreadable},
      {kStage, kFifo, kUnreadable},       {kStage, kShort, kUnreadable},           {kStage, kDamaged, kDamageRule},
      {kStage, kLonger, kUnreadable},
      // A link is the user's: read through, written through, never replaced by a plain file;
      // one that leads nowhere is held as a file that cannot be read.
      {kSettings, kLinkToFile, kAsRead},  {kSettings, kDanglingLink, kUnreadable}, {kSettings, kLinkLoop, kUnreadable},
      {kSave, kLinkToFile, kAsRead},      {kSave, kDanglingLink, kUnreadable},     {kSave, kLinkLoop, kUnreadable},
      {kVrRecord, kLinkToFile, kAsRead},  {kVrRecord, kDanglingLink, kUnreadable}, {kVrRecord, kLinkLoop, kUnreadable},
      {kStage, kLinkToFile, kAsRead},     {kStage, kDanglingLink, kUnreadable},    {kStage, kLinkLoop, kUnreadable},
  };
  const bool root = geteuid() == 0;
  for (const Row& row : rows) {
    // Permissions do not stop the superuser.
    if (row.place == kNoPermission && root) continue;
    SCOPED_TRACE(std::string(Name(row.kind)) + ", " + Name(row.place));
    ResetUserFiles();
    std::filesystem::remove_all(File(PathOf(row.kind)));
    Prepare(row);
    EXPECT_EQ(ReadAsTheScreen(row), row.shown);
    if (row.shown == kMade || row.shown == kDamageRule) {
      game.vrMenu.Delete();
      game.editor.Delete();
      continue;
    }
    EXPECT_TRUE(AsPrepared(row)) << "after the read";
    if (row.shown == kUnreadable) {
      WriteAsTheGame(row.kind);
      // The VR menu keeps even its question for a finished mission's result.
      EXPECT_EQ(UserFileQuestionOpen(), row.kind != kVrRecord);
      EXPECT_TRUE(AsPrepared(row)) << "after the game's next write";
    }
    if (row.place == kLinkToFile) {
      const size_t size = static_cast<size_t>(SizeOf(row.kind));
      WriteFileBytes(LinkTarget(), Filler(size));
      WriteAsTheGame(row.kind);
      EXPECT_FALSE(UserFileQuestionOpen());
      EXPECT_TRUE(AsPrepared(row, size)) << "the link stays and leads to the game's new bytes";
    }
    game.vrMenu.Delete();
    game.editor.Delete();
  }
}

}  // namespace
