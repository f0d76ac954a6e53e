// User files that exist but cannot be read: each kind is left as it is, the game plays on
// with what it has in memory, the player is told once, and nothing replaces the file until
// the player agrees. A folder in the file's place stands for an unreadable file (it is one
// for every user, root too).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "game/editor/vr_menu.h"
#include "game/data/action_mapping.h"
#include "game/data/user_files.h"
#include "game/shell/notice_screens.h"
#include "game/shell/save_select.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
namespace key = platform::key;

// A folder in the place of a user file, with a file inside that shows it was left alone.
class UnreadableFile {
 public:
  explicit UnreadableFile(const std::string& path) : path_(path) {
    std::filesystem::create_directories(path_);
    WriteFileBytes(path_ + "/kept", "player data");
  }
  bool LeftAlone() const { return std::filesystem::is_directory(path_) && ReadFileBytes(path_ + "/kept") == "player data"; }
  // The player mends the file's place, so that a write can be seen going through.
  void Mend() const { std::filesystem::remove_all(path_); }

 private:
  std::string path_;
};

// One frame of the question with the given actions held.
void Answer(int action) {
  game.shell.action[kActionConfirm] = game.shell.action[kActionCancel] = 0;
  UpdateUserFileQuestion();  // keys released: the question takes answers from now on
  game.shell.action[action] = 1;
  UpdateUserFileQuestion();
  game.shell.action[action] = 0;
}

class UnreadableSettingsTest : public shell_test::ShellTest {
 protected:
  UnreadableSettingsTest() {
    game.files.bgmVolume = 100;
    for (int i = 1; i <= 8; ++i) game.files.keyAssign[i] = i;
  }
  // Reads the settings as start-up does; what was written on the standard error.
  static std::string ReadSettings() {
    testing::internal::CaptureStderr();
    ReadSettingsFile();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(UnreadableSettingsTest, DefaultsInMemoryFileLeftAndTheNoticeShownOnce) {
  const UnreadableFile file(File("pre.dat"));
  const std::string errors = ReadSettings();
  EXPECT_NE(errors.find("cannot read pre.dat"), std::string::npos) << errors;
  EXPECT_TRUE(file.LeftAlone());
  EXPECT_TRUE(UserFileHeld("pre.dat"));
  EXPECT_EQ(game.files.bgmVolume, 100);
  EXPECT_EQ(game.files.keyAssign[3], 3);
  ASSERT_NE(UserFileNotice(), nullptr);
  EXPECT_STREQ(UserFileNotice(), "設定を読み込めませんでした。");
  EXPECT_FALSE(UserFileQuestionOpen()) << "reading asks nothing";

  ClearUserFileNotice();
  ReadSettings();
  EXPECT_EQ(UserFileNotice(), nullptr) << "told once a run";
}

TEST_F(UnreadableSettingsTest, AChangedOptionAsksAndOnlyYesReplacesTheFile) {
  const UnreadableFile file(File("pre.dat"));
  ReadSettings();

  game.files.bgmVolume = 30;
  WriteSettingsFile();
  ASSERT_TRUE(UserFileQuestionOpen());
  EXPECT_TRUE(file.LeftAlone());
  // The press that changed the option is still held: it is no answer.
  game.shell.action[kActionConfirm] = 1;
  UpdateUserFileQuestion();
  EXPECT_TRUE(UserFileQuestionOpen());
  Answer(kActionCancel);
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_TRUE(file.LeftAlone());
  EXPECT_TRUE(UserFileHeld("pre.dat"));

  game.files.bgmVolume = 50;
  WriteSettingsFile();
  ASSERT_TRUE(UserFileQuestionOpen()) << "every change asks again";
  file.Mend();
  Answer(kActionConfirm);
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_FALSE(UserFileHeld("pre.dat"));
  const std::string written = ReadFileBytes(File("pre.dat"));
  ASSERT_EQ(written.size(), 50u);
  EXPECT_EQ(static_cast<uint8_t>(written[9]), 50) << "the latest settings";
}

TEST_F(UnreadableSettingsTest, AnUnlockNoticeThatGrantsNothingAsksNothing) {
  const UnreadableFile file(File("pre.dat"));
  ReadSettings();
  game.shell.character = 1;
  game.shell.difficulty = 1;
  game.shell.detections = 5;
  game.shell.incapacitations = 20;
  game.shell.gameState = STATE_UNLOCK_NOTICE;
  UpdateUnlockNotice(0);
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_TRUE(file.LeftAlone());
}

class UnreadableRunTest : public shell_test::GameRunTest {};

// The frame loop gives the frames to the question while it is open: the screen behind waits.
TEST_F(UnreadableRunTest, TheGameStartsOnDefaultsAndWaitsForTheAnswer) {
  const UnreadableFile file(File("pre.dat"));
  testing::internal::CaptureStderr();
  StartToTitle();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_TRUE(file.LeftAlone());
  EXPECT_NE(errors.find("cannot read pre.dat"), std::string::npos) << errors;

  WriteSettingsFile();
  ASSERT_TRUE(UserFileQuestionOpen());
  Frame({key::kZ});  // held from before: not yet an answer
  ASSERT_TRUE(UserFileQuestionOpen());
  EXPECT_EQ(game.shell.gameState, STATE_TITLE) << "the title did not see the confirm key";
  Frame();
  Frame({key::kX});
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_TRUE(file.LeftAlone());
}

// The settings through a link out of the data folder, as the player meets them: the question
// names the file a yes would replace; a yes replaces a regular file only (its mode kept),
// and a FIFO, device or folder at the link's end is refused, named, and left as it was.
TEST_F(UnreadableRunTest, ALinkOutOfTheFolderIsNamedAndOnlyAFileIsReplaced) {
  std::filesystem::create_directories(File("T/folder"));
  ASSERT_EQ(mkfifo(File("T/fifo").c_str(), 0600), 0);
  // Only the superuser makes a device node: the null device's numbers, in the test's folder.
  const bool device = geteuid() == 0 && mknod(File("T/anode").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  WriteFileBytes(File("T/file"), std::string(70, 'u'));  // longer than any settings file
  ASSERT_EQ(chmod(File("T/file").c_str(), 0600), 0);
  const std::string realT = std::filesystem::canonical(File("T")).string();
  std::filesystem::create_symlink(File("T/fifo"), File("pre.dat"));
  testing::internal::CaptureStderr();
  StartToTitle();
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(game.shell.gameState, STATE_TITLE);
  const struct {
    std::string end;
    const char* refusal;  // nullptr: replaced
  } kEnds[] = {
      {"fifo", "設定を保存できませんでした（ファイルの所にFIFOがあります）。"},
      {"anode", "設定を保存できませんでした（ファイルの所にデバイスがあります）。"},
      {"folder", "設定を保存できませんでした（ファイルの所にフォルダがあります）。"},
      {"file", nullptr},
  };
  for (const auto& c : kEnds) {
    if (c.end == "anode" && !device) continue;
    SCOPED_TRACE(c.end);
    const std::string end = realT + "/" + c.end;
    if (c.end != "fifo") {  // the start read the first
      std::filesystem::remove(File("pre.dat"));
      std::filesystem::create_symlink(File("T/" + c.end), File("pre.dat"));
      ResetUserFiles();
      testing::internal::CaptureStderr();
      ReadSettingsFile();
      testing::internal::GetCapturedStderr();
    }
    ASSERT_TRUE(UserFileHeld("pre.dat"));
    struct stat before {};
    ASSERT_EQ(lstat(end.c_str(), &before), 0);
    ClearUserFileNotice();
    WriteSettingsFile();
    ASSERT_TRUE(UserFileQuestionOpen());
    ASSERT_NE(UserFileQuestionTarget(), nullptr);
    EXPECT_EQ(UserFileQuestionTarget(), end);
    Frame();
    testing::internal::CaptureStderr();
    Frame({key::kZ});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(UserFileQuestionOpen());
    EXPECT_TRUE(std::filesystem::is_symlink(File("pre.dat")));
    struct stat after {};
    ASSERT_EQ(lstat(end.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.refusal != nullptr) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the end is the same";
      ASSERT_NE(UserFileNotice(), nullptr);
      EXPECT_STREQ(UserFileNotice(0), c.refusal);
      EXPECT_EQ(UserFileNotice(1), end + " はそのまま残してあります。");
      EXPECT_NE(errors.find("cannot write pre.dat: " + end), std::string::npos) << errors;
    } else {
      EXPECT_EQ(ReadFileBytes(end).size(), 50u);
      EXPECT_EQ(UserFileNotice(), nullptr);
    }
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("T")), std::filesystem::directory_iterator()),
            device ? 4 : 3);
}

// A held file in the data folder's own place is not named: the question says which file.
TEST_F(UnreadableSettingsTest, TheQuestionNamesNoFileInItsOwnPlace) {
  const UnreadableFile file(File("pre.dat"));
  ReadSettings();
  WriteSettingsFile();
  ASSERT_TRUE(UserFileQuestionOpen());
  EXPECT_EQ(UserFileQuestionTarget(), nullptr);
}

class UnreadableSaveTest : public shell_test::GameRunTest {
 protected:
  void SetUp() override {
    for (const char* picture : {"patch/start_menu.png", "gsx/briefing11.png", "gsx/briefing_back.png"}) {
      WriteData(picture, SolidPng(64, 64, {40, 40, 90, 255}));
    }
    StartToTitle();
  }

  void EnterSaveSelect() {
    Frame({key::kZ});
    ASSERT_EQ(game.shell.gameState, STATE_SAVE_SELECT);
    for (int i = 0; i < 100 && screen().phase() != SaveSelect::kChooseSlot; ++i) Frame();
    ASSERT_EQ(screen().phase(), SaveSelect::kChooseSlot);
  }
  SaveSelect& screen() { return *game.saveSelect.get(); }

  // Opens the start of the second slot.
  void StartSecondSlot() {
    Press(key::kDown);
    Press(key::kZ);
    ASSERT_EQ(screen().phase(), SaveSelect::kActionMenu);
    ASSERT_EQ(game.shell.screenFade, 0);
    Press(key::kZ);
  }
};

TEST_F(UnreadableSaveTest, TheSlotShowsUnreadableAndANewGameAsksFirst) {
  std::filesystem::create_directories(File("data"));
  const UnreadableFile file(File("data/save2.dat"));
  testing::internal::CaptureStderr();
  EnterSaveSelect();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(file.LeftAlone()) << "not made into an empty slot";
  EXPECT_TRUE(screen().slot(1).unreadable);
  EXPECT_FALSE(screen().slot(1).Used());
  EXPECT_FALSE(screen().slot(0).unreadable);
  EXPECT_STREQ(UserFileNotice(), "セーブデータを読み込めませんでした。");

  StartSecondSlot();
  ASSERT_EQ(screen().phase(), SaveSelect::kConfirmReplace);
  EXPECT_EQ(game.shell.screenFade, 1) << "the answer starts on no";
  Press(key::kZ);
  EXPECT_EQ(screen().phase(), SaveSelect::kActionMenu);
  EXPECT_TRUE(file.LeftAlone());
  EXPECT_TRUE(UserFileHeld("data/save2.dat"));

  Press(key::kZ);
  ASSERT_EQ(screen().phase(), SaveSelect::kConfirmReplace);
  Press(key::kUp);
  Press(key::kZ);
  EXPECT_EQ(screen().phase(), SaveSelect::kFadeToStart);
  EXPECT_FALSE(UserFileHeld("data/save2.dat")) << "yes lets the new game's saves through";
}

TEST_F(UnreadableSaveTest, LoadingOrAutosavingIntoAnUnreadableSlotWritesNothing) {
  std::filesystem::create_directories(File("data"));
  const UnreadableFile file(File("data/save3.dat"));
  game.shell.area = 2;
  game.shell.subStage = 4;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadSaveRecord("data/save3.dat"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(game.shell.area, 2);
  EXPECT_EQ(game.shell.subStage, 4);
  EXPECT_TRUE(file.LeftAlone());

  WriteSaveRecord("data/save3.dat", 1);
  EXPECT_TRUE(UserFileQuestionOpen());
  EXPECT_TRUE(file.LeftAlone());
}

// A record naming a stage outside the stage tables is damaged: not loaded, shown as
// unreadable, and its bytes reach neither the game nor the tables.
TEST_F(UnreadableSaveTest, ARecordNamingNoStageIsNotLoaded) {
  struct Case {
    const char* name;
    int area, subStage;
    bool loads;
  };
  const Case cases[] = {
      {"last area, last sub-stage slot", 7, 10, true},
      {"area past the tables", 8, 0, false},
      {"sub-stage past the tables", 0, 11, false},
      {"both at their largest byte", 255, 255, false},
  };
  for (const Case& c : cases) {
    std::string record(512, '\0');
    record[0] = 1;
    record[8] = static_cast<char>(c.area);
    record[9] = static_cast<char>(c.subStage);
    WriteData("data/save1.dat", record);
    game.shell.area = 3;
    game.shell.subStage = 3;
    ResetUserFiles();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadSaveRecord("data/save1.dat"), c.loads) << c.name;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.shell.area, c.loads ? c.area : 3) << c.name;
    EXPECT_EQ(game.shell.subStage, c.loads ? c.subStage : 3) << c.name;
    EXPECT_EQ(UserFileNotice() != nullptr, !c.loads) << c.name;
    EXPECT_EQ(ReadFileBytes(File("data/save1.dat")), record) << c.name;
  }
  std::string record(512, '\0');
  record[0] = 1;
  record[8] = 9;
  WriteData("data/save1.dat", record);
  EnterSaveSelect();
  EXPECT_TRUE(screen().slot(0).unreadable);
}

class UnreadableVrTest : public shell_test::ShellTest {};

TEST_F(UnreadableVrTest, RecordsLeftAloneUntilAFinishedMissionAndAYes) {
  const UnreadableFile file(File("time.dat"));
  game.shell.gameState = STATE_VR_MENU;
  testing::internal::CaptureStderr();
  VrMenu* menu = game.vrMenu.Create();
  menu->Update(0);  // entry: marks and version, which a readable file gets written at once
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(file.LeftAlone());
  EXPECT_FALSE(UserFileQuestionOpen());
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU) << "not the damaged-data notice";
  EXPECT_STREQ(UserFileNotice(), "記録を読み込めませんでした。");
  EXPECT_TRUE(IsEmptyVrTime(menu->records[0][0][0]));

  game.shell.vrCategory = 1;
  game.shell.vrMission = 0;
  const uint16_t times[3][3] = {{0, 9, 0}, {59, 59, 99}, {59, 59, 99}};
  for (int p = 0; p < 3; ++p) {
    for (int f = 0; f < 3; ++f) game.shell.vrResultTimes[p][f] = times[p][f];
  }
  game.shell.vrResultMark = kVrMarkNone;
  game.shell.vrResultPending = 1;
  menu->Update(0);
  EXPECT_EQ(menu->records[0][0][0][1], 9) << "the result is kept in memory";
  ASSERT_TRUE(UserFileQuestionOpen());
  EXPECT_TRUE(file.LeftAlone());
  file.Mend();
  Answer(kActionConfirm);
  game.vrMenu.Delete();

  VrMenu reread;
  EXPECT_EQ(reread.records[0][0][0][1], 9);
}

}  // namespace
