/*
 * Exercises the shell's user files: the 50-byte settings file pre.dat, the 512-byte save slot
 * records under data/, and stage files written through WriteUserFile. Each test sets the global
 * game and player state, calls a reader or writer, and checks both the bytes on disk and the
 * globals read back. Failures are provoked through the filesystem (folders, FIFOs, links,
 * read-only modes, a file-size limit in a forked child) or by installing a FailingFileReplacer
 * that fails one chosen replace step with a chosen errno. Stderr is captured around calls that
 * report errors, and the on-screen notice is checked through UserFileNotice.
 */
#include "game/data/user_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "game/data/save_layout.h"
#include "platform/system/file_replace.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The defaults the entry function sets before reading the settings.
void SetEntryDefaults() {
  game.files.autoSave = 1;
  game.files.fullScreen = 0;
  // Index 0 is unused, and buttons 1 to 8 each get the action of their own number; this identity
  // mapping is the set of defaults that the key-assignment tests expect after a rejected file.
  for (int i = 1; i <= 8; ++i) game.files.keyAssign[i] = i;
  game.files.bgmVolume = 100;
  game.files.seVolume = 100;
  game.files.graphicsLevel = 0;
}

// Starts from size zero bytes (50 by default, the length of the settings file) and sets each
// listed offset. The value goes through char, so 200 or 255 land as those unsigned byte values.
std::string Bytes(std::initializer_list<std::pair<int, int>> set, size_t size = 50) {
  std::string bytes(size, '\0');
  for (auto [offset, value] : set) bytes[static_cast<size_t>(offset)] = static_cast<char>(value);
  return bytes;
}

// Reading through at() throws on an offset past the end rather than reading beyond the string, and
// the cast to uint8_t makes bytes above 127 compare as 128 to 255 instead of as negative chars.
uint8_t At(const std::string& bytes, size_t offset) { return static_cast<uint8_t>(bytes.at(offset)); }

// A failing replacer in force for one scope.
class ScopedFailingReplacer {
 public:
  // Only a pointer to failing_ is handed over, so the guard must stay alive while writes can use
  // it; the destructor clears the pointer with nullptr when the scope ends.
  ScopedFailingReplacer() { platform::SetFileReplacer(&failing_); }
  ~ScopedFailingReplacer() { platform::SetFileReplacer(nullptr); }
  // Lets a test call FailAt and lastTemporary on the replacer through the guard.
  platform::FailingFileReplacer* operator->() { return &failing_; }

 private:
  platform::FailingFileReplacer failing_;
};

class SettingsFileTest : public shell_test::ShellTest {
 protected:
  // Every settings test starts from the same values the game's entry sets, so a field absent from
  // a short file shows as its default.
  SettingsFileTest() { SetEntryDefaults(); }
};

TEST_F(SettingsFileTest, MissingFileIsMadeFromTheDefaults) {
  ReadSettingsFile();
  const std::string bytes = ReadFileBytes(File("pre.dat"));
  ASSERT_EQ(bytes.size(), 50u);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(At(bytes, i), i);
  EXPECT_EQ(At(bytes, 9), 100);
  EXPECT_EQ(At(bytes, 10), 100);
  // The auto-save flag is stored inverted: the in-memory 1 becomes byte 0.
  EXPECT_EQ(At(bytes, 12), 0) << "auto-save on is stored as 0";
  EXPECT_EQ(game.files.bgmVolume, 100);
}

TEST_F(SettingsFileTest, FieldsRoundTripThroughTheFile) {
  // Nine entries so that the index equals the button number; entry 0 is never used. The values
  // form a permutation of 1 to 8, so the read-back keeps them.
  const int keys[9] = {0, 3, 1, 2, 8, 7, 6, 5, 4};
  for (int i = 1; i <= 8; ++i) game.files.keyAssign[i] = keys[i];
  game.files.bgmVolume = 30;
  game.files.seVolume = 0;
  game.files.graphicsLevel = 2;
  game.files.autoSave = 0;
  game.files.fullScreen = 1;
  game.files.windowScale = 2;
  game.files.fixedStageBgm = 9;
  // Byte 22 is none of the named fields, so it shows that the image travels through the file
  // unchanged.
  game.files.prefsFile[22] = 1;  // an unlock carried by the image
  WriteSettingsFile();

  const std::string bytes = ReadFileBytes(File("pre.dat"));
  ASSERT_EQ(bytes.size(), 50u);
  EXPECT_EQ(At(bytes, 12), 1) << "auto-save off is stored as 1";
  EXPECT_EQ(At(bytes, 40), 1);
  EXPECT_EQ(At(bytes, 41), 2);
  EXPECT_EQ(At(bytes, 42), 9);
  EXPECT_EQ(At(bytes, 22), 1);

  // Resetting and then setting the defaults again means every value checked below can only have
  // come from the file.
  shell_test::ResetGameGlobals();
  SetEntryDefaults();
  ReadSettingsFile();
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(game.files.keyAssign[i], keys[i]) << i;
  EXPECT_EQ(game.files.bgmVolume, 30);
  EXPECT_EQ(game.files.seVolume, 0);
  EXPECT_EQ(game.files.graphicsLevel, 2);
  EXPECT_EQ(game.files.autoSave, 0);
  EXPECT_EQ(game.files.fullScreen, 1);
  EXPECT_EQ(game.files.windowScale, 2);
  EXPECT_EQ(game.files.fixedStageBgm, 9);
  EXPECT_EQ(game.files.prefsFile[22], 1);
}

TEST_F(SettingsFileTest, OutOfRangeValuesFallBackWhenRead) {
  // The fields differ in type, so each case sets exactly one of the two member pointers and leaves
  // the other null.
  struct Case {
    const char* name;
    int offset, stored;
    int SettingsAndSaves::*wide;
    uint8_t SettingsAndSaves::*narrow;
    int expected;
  };
  // The cases mark each edge: window scale 2 is kept but 3 falls back to 0, stage music 10 is kept
  // but 11 falls back to 0, and a sound volume of 55 is read as 50.
  const Case cases[] = {
      {"window scale 3 gives 1.0", 41, 3, nullptr, &SettingsAndSaves::windowScale, 0},
      {"window scale 2 stays", 41, 2, nullptr, &SettingsAndSaves::windowScale, 2},
      {"stage music 11 gives music by stage", 42, 11, nullptr, &SettingsAndSaves::fixedStageBgm, 0},
      {"stage music 10 stays", 42, 10, nullptr, &SettingsAndSaves::fixedStageBgm, 10},
      {"graphics level 3 gives high", 11, 3, nullptr, &SettingsAndSaves::graphicsLevel, 0},
      {"music volume 150 gives 100", 9, 150, &SettingsAndSaves::bgmVolume, nullptr, 100},
      {"sound volume 255 gives 100", 10, 255, &SettingsAndSaves::seVolume, nullptr, 100},
      {"sound volume 55 comes down onto a step", 10, 55, &SettingsAndSaves::seVolume, nullptr, 50},
      {"full screen any non-zero", 40, 7, &SettingsAndSaves::fullScreen, nullptr, 1},
  };
  for (const Case& c : cases) {
    shell_test::ResetGameGlobals();
    SetEntryDefaults();
    // Volumes 100 at bytes 9 and 10 make the rest of the file valid, so only the byte overwritten
    // next can cause a fallback.
    std::string bytes = Bytes({{9, 100}, {10, 100}});
    bytes[static_cast<size_t>(c.offset)] = static_cast<char>(c.stored);
    WriteFileBytes(File("pre.dat"), bytes);
    ReadSettingsFile();
    // Reads through whichever member pointer the case set.
    const int got = c.wide != nullptr ? game.files.*c.wide : game.files.*c.narrow;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The eight key bytes are taken only when they give each action to one button; otherwise
// all eight take the defaults, while the other fields keep their own checks.
TEST_F(SettingsFileTest, KeyAssignmentIsTakenOnlyAsAWhole) {
  struct Case {
    const char* name;
    std::string bytes;
    std::array<int, 8> keys;
  };
  const std::array<int, 8> defaults = {1, 2, 3, 4, 5, 6, 7, 8};
  // In the short-file cases the bytes "\0\2\1" give buttons 1 and 2 the actions 2 and 1, and
  // buttons 3 to 8 keep their defaults, so together they form a permutation and are kept. "\0\3\1"
  // gives button 1 action 3, which button 3 still holds by default, so all eight are reset.
  const Case cases[] = {
      {"a permutation is kept", Bytes({{1, 3}, {2, 1}, {3, 2}, {4, 8}, {5, 7}, {6, 6}, {7, 5}, {8, 4}}),
       {3, 1, 2, 8, 7, 6, 5, 4}},
      {"all zero", Bytes({}), defaults},
      {"one key beyond the actions", Bytes({{1, 9}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}),
       defaults},
      {"one key zero", Bytes({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 0}}), defaults},
      {"one action twice", Bytes({{1, 1}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}), defaults},
      {"short file: its keys and the defaults make a whole", std::string("\0\2\1", 3), {2, 1, 3, 4, 5, 6, 7, 8}},
      {"short file: its keys repeat a default", std::string("\0\3\1", 3), defaults},
  };
  for (const Case& c : cases) {
    shell_test::ResetGameGlobals();
    SetEntryDefaults();
    WriteFileBytes(File("pre.dat"), c.bytes);
    // The rejected cases report to stderr; capturing stderr keeps that report out of the test
    // output and lets it be checked.
    testing::internal::CaptureStderr();
    ReadSettingsFile();
    const std::string errors = testing::internal::GetCapturedStderr();
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(game.files.keyAssign[i], c.keys[i - 1]) << c.name << ", button " << i;
    // No case stores the identity permutation, so expecting the defaults here means the keys were
    // rejected. A rejection must name pre.dat on stderr and leave a notice, and a kept permutation
    // must do neither.
    const bool reset = c.keys == defaults;
    EXPECT_EQ(errors.find("pre.dat") != std::string::npos, reset) << c.name << ": " << errors;
    // The player is told too, on the screen, as of any other damaged file.
    EXPECT_EQ(UserFileNotice() != nullptr, reset) << c.name;
  }
}

TEST_F(SettingsFileTest, DamagedKeysAreToldOnceARun) {
  // Buttons 1 and 2 both hold action 1, so the keys are rejected.
  WriteFileBytes(File("pre.dat"), Bytes({{1, 1}, {2, 1}}));
  testing::internal::CaptureStderr();
  ReadSettingsFile();
  ASSERT_NE(UserFileNotice(), nullptr);
  // The notice text is compared exactly.
  EXPECT_STREQ(UserFileNotice(), "設定のキー割り当てが壊れていました。");
  ClearUserFileNotice();
  // After the notice is cleared, a second read of the same damaged file raises no new notice in
  // the same run.
  ReadSettingsFile();
  // Capture ends only after both reads, so the reports of both reads are kept out of the test
  // output.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(UserFileNotice(), nullptr);
  // The damage to the keys does not hold the file back from being written later.
  EXPECT_FALSE(UserFileHeld("pre.dat")) << "the other settings were read: the file is not held";
}

TEST_F(SettingsFileTest, DamagedKeysLeaveTheOtherFieldsAndUnlocksAsRead) {
  // Byte 1 holding 200 rejects the keys. Volumes 30 and 250 read as 30 and 100, byte 12 holding 1
  // gives auto-save 0, a window scale of 9 gives 0, and stage music 4 is kept.
  WriteFileBytes(File("pre.dat"),
                 Bytes({{1, 200}, {9, 30}, {10, 250}, {11, 1}, {12, 1}, {15, 1}, {22, 7}, {41, 9}, {42, 4}}));
  testing::internal::CaptureStderr();
  ReadSettingsFile();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(game.files.keyAssign[1], 1);
  EXPECT_EQ(game.files.bgmVolume, 30);
  EXPECT_EQ(game.files.seVolume, 100);
  EXPECT_EQ(game.files.graphicsLevel, 1);
  EXPECT_EQ(game.files.autoSave, 0);
  EXPECT_EQ(game.files.windowScale, 0);
  EXPECT_EQ(game.files.fixedStageBgm, 4);
  EXPECT_EQ(game.files.prefsFile[15], 1);
  // The unlock bytes are not range-checked, so a 7 reads back as 7.
  EXPECT_EQ(game.files.prefsFile[22], 7) << "unlock bytes stay as the file gives them";
}

TEST_F(SettingsFileTest, ShortFileKeepsTheDefaultsPastItsEnd) {
  // The file ends after byte 2, so volume and auto-save keep the entry defaults instead of being
  // read as zero.
  WriteFileBytes(File("pre.dat"), std::string("\0\2\1", 3));
  ReadSettingsFile();
  EXPECT_EQ(game.files.bgmVolume, 100);
  EXPECT_EQ(game.files.autoSave, 1);
}

TEST_F(SettingsFileTest, FailedWriteIsReportedAndTheImageStillChanges) {
  // A folder with content sits where pre.dat should be, so the write cannot replace it.
  std::filesystem::create_directories(File("pre.dat/inside"));
  game.files.bgmVolume = 40;
  testing::internal::CaptureStderr();
  WriteSettingsFile();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("pre.dat"), std::string::npos) << errors;
  // The image is updated before the write, so byte 9 holds the new volume even though nothing
  // reached the disk.
  EXPECT_EQ(game.files.prefsFile[9], 40);
  EXPECT_TRUE(std::filesystem::is_directory(File("pre.dat/inside")));
}

TEST_F(SettingsFileTest, WriteThatFailsMidwayKeepsTheOldSettings) {
  // A valid file with volume 70, kept in before for comparison.
  WriteFileBytes(File("pre.dat"), Bytes({{1, 2}, {2, 1}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 70}}));
  const std::string before = ReadFileBytes(File("pre.dat"));
  ScopedFailingReplacer failing;
  // Fails the write step with ENOSPC; the last argument is passed to the replacer as it stands.
  failing->FailAt(platform::ReplaceStep::kWrite, ENOSPC, 20);
  game.files.bgmVolume = 10;
  testing::internal::CaptureStderr();
  WriteSettingsFile();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadFileBytes(File("pre.dat")), before);
  // The temporary file used for the failed write is removed.
  EXPECT_FALSE(FileExists(failing->lastTemporary()));
  // The report has the form "cannot write <name>: <strerror text>".
  EXPECT_NE(errors.find("cannot write pre.dat: " + std::string(std::strerror(ENOSPC))), std::string::npos) << errors;
}

TEST_F(SettingsFileTest, FailedWriteLeavesANoticeOfWhatAndWhy) {
  struct Case {
    const char* path;
    int error;
    const char* notice;
  };
  // The first part of the notice names the kind of file, chosen by path (pre.dat, data/, stage/),
  // and the part in brackets is chosen by the errno of the failure.
  const Case cases[] = {
      {"pre.dat", ENOSPC, "設定を保存できませんでした（空き容量が足りません）。"},
      {"data/save2.dat", EROFS, "セーブデータを保存できませんでした（書き込みが許可されていません）。"},
      {"stage/03.stg", EIO, "ステージを保存できませんでした（書き込みに失敗しました）。"},
  };
  const unsigned char bytes[4] = {1, 2, 3, 4};
  for (const Case& c : cases) {
    ClearUserFileNotice();
    // The parent folder is made first so the failure can only come from the replacer.
    std::filesystem::create_directories(std::filesystem::path(File(c.path)).parent_path());
    WriteFileBytes(File(c.path), "old");
    ScopedFailingReplacer failing;
    failing->FailAt(platform::ReplaceStep::kWrite, c.error, 0);
    testing::internal::CaptureStderr();
    // WriteUserFile returns false when the write fails.
    EXPECT_FALSE(WriteUserFile(c.path, bytes, 4));
    testing::internal::GetCapturedStderr();
    ASSERT_NE(UserFileNotice(), nullptr) << c.path;
    EXPECT_STREQ(UserFileNotice(), c.notice);
    EXPECT_EQ(ReadFileBytes(File(c.path)), "old");
  }
  // The notice stays a few seconds, then goes; a write that succeeds leaves none. (Before the
  // title the start's notices keep their time.)
  game.shell.gameState = STATE_OPTIONS;
  // Each call counts one frame of the notice. With the game past the title, 300 frames are enough
  // for it to go.
  for (int i = 0; i < 300; ++i) DrawUserFileNotice();
  EXPECT_EQ(UserFileNotice(), nullptr);
  // A successful write returns true and sets no notice.
  EXPECT_TRUE(WriteUserFile("pre.dat", bytes, 4));
  EXPECT_EQ(UserFileNotice(), nullptr);
}

// A file the player made read-only is not written by the key configuration, an autosave or
// the editor: the write fails as every failed write does, with its notice, and the old bytes
// and the mark stay.
TEST_F(SettingsFileTest, AReadOnlyFileIsNotWrittenAndTheNoticeSaysSo) {
  const unsigned char stage[4] = {1, 2, 3, 4};
  const struct {
    const char* path;
    std::function<void()> write;
    const char* notice;
  } kCases[] = {
      {"pre.dat", [] { WriteSettingsFile(); }, "設定を保存できませんでした（書き込みが許可されていません）。"},
      {"data/save1.dat", [] { WriteSaveRecord("data/save1.dat", 1); },
       "セーブデータを保存できませんでした（書き込みが許可されていません）。"},
      {"stage/01.stg", [&] { EXPECT_FALSE(WriteUserFile("stage/01.stg", stage, 4)); },
       "ステージを保存できませんでした（書き込みが許可されていません）。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    ClearUserFileNotice();
    std::filesystem::create_directories(std::filesystem::path(File(c.path)).parent_path());
    WriteFileBytes(File(c.path), "old");
    // Mode 0444 makes the file read-only for the owner as well, so opening it for writing fails
    // with EACCES.
    ASSERT_EQ(chmod(File(c.path).c_str(), 0444), 0);
    testing::internal::CaptureStderr();
    c.write();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot write " + std::string(c.path) + ": " + std::strerror(EACCES)), std::string::npos)
        << errors;
    // The notice has two lines: index 0 says what failed and why, and index 1 says the previous
    // data is still there.
    EXPECT_STREQ(UserFileNotice(0), c.notice);
    EXPECT_STREQ(UserFileNotice(1), "前のデータはそのまま残っています。");
    EXPECT_EQ(ReadFileBytes(File(c.path)), "old");
    struct stat st {};
    ASSERT_EQ(stat(File(c.path).c_str(), &st), 0);
    // Masking with 07777 also checks the setuid, setgid and sticky bits, so any change of mode by
    // the writer would show.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
  }
}

class SaveRecordTest : public shell_test::ShellTest {
 protected:
  // Each save test starts with the data folder present; tests that need it missing or replaced
  // remove it first.
  SaveRecordTest() { std::filesystem::create_directory(File("data")); }

  // Puts in values at the edges: 255 and 0xFFFF for the counters, 254 for a weapon, and kNotOwned
  // for every slot not named, so each field's byte and the way a not-owned entry is stored both
  // show.
  void FillRun() {
    game.shell.difficulty = 1;
    player.life = 77;
    game.shell.nextArea = 3;
    game.shell.nextSubStage = 255;
    game.shell.area = 2;
    game.shell.subStage = 6;
    game.shell.character = 1;
    game.shell.costume = 1;
    game.shell.detections = 0x1234;
    game.shell.incapacitations = 0xFFFF;
    player.selectedWeapon = 8;
    player.selectedGadget = 4;
    for (int i = 0; i < 20; ++i) player.weapons[i] = kNotOwned;
    player.weapons[0] = 30;
    player.weapons[10] = 5;
    player.weapons[11] = 6;
    player.weapons[12] = 254;
    for (int i = 0; i < 10; ++i) player.items[i] = kNotOwned;
    player.items[6] = 2;
    for (int i = 0; i < 20; ++i) player.gadgets[i] = kNotOwned;
    player.gadgets[0] = 1;
    player.gadgets[12] = 0;
  }
};

TEST_F(SaveRecordTest, FieldsLandAtTheirBytes) {
  FillRun();
  // Byte 300 must still be 9 after the save, so the save leaves the bytes it does not write.
  game.files.saveRecord[300] = 9;  // a mission-play byte the shell never touches
  WriteSaveRecord("data/save1.dat", 0);
  EXPECT_FALSE(FileExists(File("data/save1.dat"))) << "flag 0 writes no file";
  const uint8_t* r = game.files.saveRecord;
  struct Field {
    int offset, value;
  };
  // For example, detections 0x1234 land big-endian as 0x12 at byte 490 and 0x34 at byte 491.
  // Weapon 0's 30 lands at byte 13, and not-owned entries appear as 255 at bytes 26 and 27.
  const Field fields[] = {{0, 1},    {3, 77},    {6, 3},     {7, 255},   {8, 2},     {9, 6},
                          {10, 1},   {11, 1},    {12, 1},    {13, 30},   {23, 5},    {25, 254},
                          {26, 255}, {27, 255},  {33, 2},    {34, 1},    {46, 0},    {490, 0x12},
                          {491, 0x34}, {492, 0xFF}, {493, 0xFF}, {496, 8}, {497, 4}, {300, 9}};
  for (const Field& f : fields) EXPECT_EQ(r[f.offset], f.value) << "byte " << f.offset;

  int now[6];
  // Called after the save, so the year, month and day match unless the date changed in between.
  GetDateTime(now);
  EXPECT_EQ(r[500] * 256 + r[501], now[0]) << "the year is big-endian";
  EXPECT_EQ(r[502], now[1]);
  EXPECT_EQ(r[503], now[2]);
}

TEST_F(SaveRecordTest, OutOfRangeCharacterAndCostumeKeepTheirBytes) {
  // Bytes from an earlier save. The out-of-range character 5 and costume 2 must not overwrite
  // them.
  game.files.saveRecord[10] = 2;
  game.files.saveRecord[11] = 1;
  game.shell.character = 5;
  game.shell.costume = 2;
  WriteSaveRecord("data/save1.dat", 0);
  EXPECT_EQ(game.files.saveRecord[10], 2);
  EXPECT_EQ(game.files.saveRecord[11], 1);
}

TEST_F(SaveRecordTest, RoundTripThroughTheSlotFileDropsWeaponsTenAndEleven) {
  // The data folder is removed first, so the 512-byte file below also shows that the write makes
  // the folder.
  std::filesystem::remove_all(File("data"));
  FillRun();
  WriteSaveRecord("data/save2.dat", 1);
  ASSERT_EQ(ReadFileBytes(File("data/save2.dat")).size(), 512u) << "the save directory is made";

  shell_test::ResetGameGlobals();
  // Set before the load and expected as 0 after it, which shows that the load clears the stored
  // gadget.
  player.storedGadget = 3;
  ReadSaveRecord("data/save2.dat");
  EXPECT_EQ(game.shell.difficulty, 1);
  EXPECT_EQ(player.life, 77);
  EXPECT_EQ(game.shell.nextArea, 3);
  EXPECT_EQ(game.shell.nextSubStage, 255);
  EXPECT_EQ(game.shell.area, 2);
  EXPECT_EQ(game.shell.subStage, 6);
  EXPECT_EQ(game.shell.character, 1);
  EXPECT_EQ(game.shell.costume, 1);
  EXPECT_EQ(game.shell.detections, 0x1234);
  EXPECT_EQ(game.shell.incapacitations, 0xFFFF);
  EXPECT_EQ(player.selectedWeapon, 8);
  EXPECT_EQ(player.selectedGadget, 4);
  EXPECT_EQ(player.storedGadget, 0);
  EXPECT_EQ(player.weapons[0], 30);
  // Weapon 1 was kNotOwned, stored as 255, and reads back as kNotOwned.
  EXPECT_EQ(player.weapons[1], kNotOwned) << "a stored 255 reads back as not owned";
  // Weapons 10 and 11 were saved as 5 and 6 but come back as not owned, while weapon 12 keeps its
  // 254.
  EXPECT_EQ(player.weapons[10], kNotOwned);
  EXPECT_EQ(player.weapons[11], kNotOwned);
  EXPECT_EQ(player.weapons[12], 254);
  EXPECT_EQ(player.items[6], 2);
  EXPECT_EQ(player.items[0], kNotOwned);
  EXPECT_EQ(player.gadgets[0], 1);
  EXPECT_EQ(player.gadgets[12], 0);
}

TEST_F(SaveRecordTest, StoredCharacterAndCostumeAreNarrowedWhenRead) {
  struct Case {
    int characterByte, costumeByte, character, costume;
  };
  // A character byte of 200 narrows to 2, and a costume byte of 7 narrows to 1. Values already
  // within range, such as 1 and 0, are kept.
  for (const Case c : {Case{0, 0, 0, 0}, Case{1, 7, 1, 1}, Case{2, 1, 2, 1}, Case{200, 0, 2, 0}}) {
    WriteFileBytes(File("data/save3.dat"), Bytes({{0, 1}, {10, c.characterByte}, {11, c.costumeByte}}, 512));
    ReadSaveRecord("data/save3.dat");
    EXPECT_EQ(game.shell.character, c.character) << c.characterByte;
    EXPECT_EQ(game.shell.costume, c.costume) << c.costumeByte;
  }
}

TEST_F(SaveRecordTest, MissingSlotFileIsMadeFromTheGame) {
  FillRun();
  // With no file there, the read writes the current game out: byte 0 holds the in-use mark 1, and
  // byte 3 holds life 77.
  ReadSaveRecord("data/save3.dat");
  const std::string bytes = ReadFileBytes(File("data/save3.dat"));
  ASSERT_EQ(bytes.size(), 512u);
  EXPECT_EQ(At(bytes, 0), 1);
  EXPECT_EQ(At(bytes, 3), 77);
}

// Only a whole record the game could have written loads or reads as empty; any other length
// or in-use byte is held unread, and a save loads only from a record in use.
TEST_F(SaveRecordTest, OnlyLengthsAndInUseBytesTheGameWritesAreTaken) {
  // A full 512 bytes with in-use byte 1 or 3 loads, while 512 zero bytes or 255 zero bytes read as
  // empty. Any other length or in-use value is unreadable.
  const struct {
    const char* name;
    std::string bytes;
    SaveFileState state;
  } kCases[] = {
      {"a whole record in use", Bytes({{0, 1}, {3, 50}}, 512), SaveFileState::kUsed},
      {"in use 3", Bytes({{0, 3}, {3, 50}}, 512), SaveFileState::kUsed},
      {"an empty slot", Bytes({}, 512), SaveFileState::kEmpty},
      {"a slot emptied by earlier versions", Bytes({}, 255), SaveFileState::kEmpty},
      {"in use 4", Bytes({{0, 4}, {3, 50}}, 512), SaveFileState::kUnreadable},
      {"all 0xFF", std::string(512, '\xFF'), SaveFileState::kUnreadable},
      {"a save marked unused", Bytes({{3, 50}}, 512), SaveFileState::kUnreadable},
      {"empty file", std::string(), SaveFileState::kUnreadable},
      {"one byte", Bytes({{0, 1}}, 1), SaveFileState::kUnreadable},
      {"one byte short", Bytes({{0, 1}, {3, 50}}, 511), SaveFileState::kUnreadable},
      {"one byte long", Bytes({{0, 1}, {3, 50}}, 513), SaveFileState::kUnreadable},
      {"255 bytes not all zero", Bytes({{0, 1}}, 255), SaveFileState::kUnreadable},
  };
  for (const auto& c : kCases) {
    // Clears what the earlier case held, so each case is judged on its own bytes.
    ResetUserFiles();
    WriteFileBytes(File("data/save1.dat"), c.bytes);
    // A marker value: only a load that takes byte 3 changes it, to 50.
    player.life = 9;
    testing::internal::CaptureStderr();
    uint8_t record[512];
    EXPECT_EQ(ReadSaveFile("data/save1.dat", record), c.state) << c.name;
    // Cleared again so that ReadSaveRecord is not affected by what ReadSaveFile just held.
    ResetUserFiles();
    EXPECT_EQ(ReadSaveRecord("data/save1.dat"), c.state == SaveFileState::kUsed) << c.name;
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.life, c.state == SaveFileState::kUsed ? 50 : 9) << c.name;
    EXPECT_EQ(UserFileHeld("data/save1.dat"), c.state == SaveFileState::kUnreadable) << c.name;
    // Only an unreadable file is reported on stderr.
    EXPECT_EQ(errors.empty(), c.state != SaveFileState::kUnreadable) << c.name << ": " << errors;
    // A read never rewrites the file, whatever state it finds.
    EXPECT_EQ(ReadFileBytes(File("data/save1.dat")), c.bytes) << c.name;
  }
}

// A path whose folder is a file fails to open with ENOTDIR: nothing is there, so the file
// is to be made (where that fails, the write says so), never held as unreadable.
TEST_F(SaveRecordTest, AFileInThePlaceOfItsFolderIsMissingNotUnreadable) {
  std::filesystem::remove_all(File("data"));
  WriteFileBytes(File("data"), "not a folder");
  uint8_t record[512];
  int got = 0;
  // ENOTDIR counts as missing at both the raw read and the save-file level.
  EXPECT_EQ(ReadUserFile("data/save1.dat", record, 512, &got), UserFileRead::kMissing);
  EXPECT_EQ(ReadSaveFile("data/save1.dat", record), SaveFileState::kMissing);
  EXPECT_FALSE(UserFileHeld("data/save1.dat"));
  EXPECT_EQ(UserFileNotice(), nullptr) << "no notice of an unreadable file";
  EXPECT_EQ(ReadFileBytes(File("data")), "not a folder");
}

TEST_F(SaveRecordTest, FailedSlotWriteIsReported) {
  std::filesystem::remove_all(File("data"));
  // A plain file named data sits where the folder should be, so the slot file cannot be created.
  WriteFileBytes(File("data"), "not a directory");
  testing::internal::CaptureStderr();
  WriteSaveRecord("data/save1.dat", 1);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("data/save1.dat"), std::string::npos) << errors;
  // The image takes the in-use mark even though the write failed.
  EXPECT_EQ(game.files.saveRecord[0], 1);
}

// A save whose write fails at any step leaves the slot's previous save as it was, and says so.
TEST_F(SaveRecordTest, FailedWriteKeepsThePreviousSave) {
  FillRun();
  // The first save writes the baseline file that every failed write must leave untouched.
  WriteSaveRecord("data/save1.dat", 1);
  const std::string previous = ReadFileBytes(File("data/save1.dat"));
  ASSERT_EQ(previous.size(), 512u);

  ScopedFailingReplacer failing;
  for (platform::ReplaceStep step : {platform::ReplaceStep::kCreate, platform::ReplaceStep::kWrite,
                                     platform::ReplaceStep::kFlush, platform::ReplaceStep::kRename}) {
    SCOPED_TRACE(platform::ReplaceStepName(step));
    // Each step in turn fails with EIO, from creating the temporary file to renaming it over the
    // slot file.
    failing->FailAt(step, EIO, 256);
    // A save that got through would store area 9 and so differ from the baseline.
    game.shell.area = 9;
    testing::internal::CaptureStderr();
    WriteSaveRecord("data/save1.dat", 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot write data/save1.dat"), std::string::npos) << errors;
    EXPECT_EQ(ReadFileBytes(File("data/save1.dat")), previous);
    // The data folder holds only the slot file, so no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("data")), std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";
  }
  ReadSaveRecord("data/save1.dat");
  // The baseline saved area 2, so reading 2 here confirms the slot still holds the previous save.
  EXPECT_EQ(game.shell.area, 2) << "the slot still loads the previous save";
}

// As a user's system fails it: a file-size limit of 0 (a full disk fails the same step) in
// a child process that saves; the parent finds the previous save whole.
TEST_F(SaveRecordTest, FileSizeLimitDuringASaveKeepsThePreviousSave) {
  FillRun();
  WriteSaveRecord("data/save2.dat", 1);
  const std::string previous = ReadFileBytes(File("data/save2.dat"));
  // Flushing stdio before the fork stops buffered output from being written by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG instead of
    // killing the child.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    // Exit code 10 marks a failed setrlimit, which the parent's check for 0 catches.
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(10);
    game.shell.area = 9;
    WriteSaveRecord("data/save2.dat", 1);
    // _exit skips atexit handlers and the test framework's teardown in the child, so only the
    // parent reports results.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(File("data/save2.dat")), previous);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("data")), std::filesystem::directory_iterator()), 1)
      << "no temporary file is left";
}

// A write that cannot go through names what stands in its way: a folder, FIFO or device in
// the file's place or at the end of its link, a file in the place of its folder; all of it
// stays as it was.
TEST_F(SaveRecordTest, AFailedWriteNamesWhatIsInItsWay) {
  std::filesystem::create_directories(File("T"));
  ASSERT_EQ(mkfifo(File("T/fifo").c_str(), 0600), 0);
  // The resolved path is expected, because the report names where the link ends, not the link
  // itself.
  const std::string realFifo = std::filesystem::canonical(File("T")).string() + "/fifo";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* notice;
    std::string named;
    std::function<bool()> leftAlone;
  } kCases[] = {
      {"a folder in the file's place", [&] { std::filesystem::create_directories(File("data/save1.dat/inside")); },
       "セーブデータを保存できませんでした（ファイルの所にフォルダがあります）。", "data/save1.dat",
       [&] { return std::filesystem::is_directory(File("data/save1.dat/inside")); }},
      {"a file in the folder's place",
       [&] {
         // This case removes the freshly made folder again and puts a plain file in its place.
         std::filesystem::remove_all(File("data"));
         WriteFileBytes(File("data"), "not a folder");
       },
       "セーブデータを保存できませんでした（フォルダの所にファイルがあります）。", "data",
       [&] { return ReadFileBytes(File("data")) == "not a folder"; }},
      {"a link to a FIFO", [&] { std::filesystem::create_symlink("../T/fifo", File("data/save1.dat")); },
       "セーブデータを保存できませんでした（ファイルの所にFIFOがあります）。", realFifo,
       [&] {
         struct stat st {};
         // lstat on the FIFO, and is_symlink on the link, show that neither was replaced or
         // followed into a new file.
         return lstat(File("T/fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode) &&
                std::filesystem::is_symlink(File("data/save1.dat"));
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(File("data"));
    // Each case starts from an empty data folder.
    std::filesystem::create_directories(File("data"));
    c.prepare();
    ClearUserFileNotice();
    testing::internal::CaptureStderr();
    WriteSaveRecord("data/save1.dat", 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The report has the form "cannot write <name>: <what is in the way>".
    EXPECT_NE(errors.find("cannot write data/save1.dat: " + c.named), std::string::npos) << errors;
    ASSERT_NE(UserFileNotice(), nullptr);
    EXPECT_STREQ(UserFileNotice(0), c.notice);
    // The second notice line names the object that was left in place.
    EXPECT_EQ(UserFileNotice(1), c.named + " はそのまま残してあります。");
    EXPECT_TRUE(c.leftAlone());
  }
}

// A save through a link keeps the private file it leads to private, and the user's own
// files beside either name, whatever their names, stay as they are.
TEST_F(SaveRecordTest, ASaveLeavesTheUsersFilesAndTheirModes) {
  std::filesystem::create_directories(File("mine"));
  WriteFileBytes(File("mine/save1.dat"), std::string(512, '\0'));
  ASSERT_EQ(chmod(File("mine/save1.dat").c_str(), 0600), 0);
  // A user file with a temporary-looking name beside the link's target.
  WriteFileBytes(File("mine/save1.dat.tmp"), "the user's notes");
  std::filesystem::create_symlink("../mine/save1.dat", File("data/save1.dat"));
  // A folder with a temporary-looking name beside the link, which a write must not use or remove.
  std::filesystem::create_directories(File("data/save1.dat.tmp"));
  FillRun();
  // Two saves: the first writes through the link, and the second writes over the file the first
  // one left.
  for (int save = 0; save < 2; ++save) {
    testing::internal::CaptureStderr();
    WriteSaveRecord("data/save1.dat", 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "");
    EXPECT_EQ(UserFileNotice(), nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(File("data/save1.dat")));
  EXPECT_EQ(ReadFileBytes(File("mine/save1.dat"))[0], 1) << "the save went through the link";
  struct stat st {};
  ASSERT_EQ(stat(File("mine/save1.dat").c_str(), &st), 0);
  // The target keeps its 0600 mode after both saves.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileBytes(File("mine/save1.dat.tmp")), "the user's notes");
  EXPECT_TRUE(std::filesystem::is_directory(File("data/save1.dat.tmp")));
  // The user's folder still holds exactly its own two files, so no temporary file was left there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(File("mine")), std::filesystem::directory_iterator()), 2);
}

TEST_F(SaveRecordTest, CheckpointCarriesCountersAndInventoryButNotWeapons) {
  FillRun();
  // Byte 13 (weapon 0) and byte 200 are set beforehand to show which bytes the store leaves alone.
  game.files.checkpoint[13] = 99;
  game.files.checkpoint[200] = 5;
  StoreCheckpoint();
  // After the store, the image in saveRecord still has the preset weapon byte 99 and byte 200,
  // alongside the counters, such as 0x12 at 490, and the inventory the store wrote.
  EXPECT_EQ(game.files.saveRecord[13], 99) << "weapon bytes are not touched";
  EXPECT_EQ(game.files.saveRecord[200], 5);
  EXPECT_EQ(game.files.saveRecord[490], 0x12);
  EXPECT_EQ(game.files.saveRecord[33], 2);
  EXPECT_EQ(game.files.saveRecord[34], 1);

  player.life = 3;
  player.lifeMax = 100;
  player.selectedGadget = 2;
  player.weapons[0] = 1;
  player.items[6] = 9;
  RestoreCheckpoint();
  // The restore refills life to lifeMax, clears the selected gadget, and reads weapon 0 back as 99
  // from byte 13 and item 6 back as 2.
  EXPECT_EQ(player.life, 100);
  EXPECT_EQ(player.selectedGadget, 0);
  EXPECT_EQ(player.weapons[0], 99);
  EXPECT_EQ(player.items[6], 2);
  EXPECT_EQ(player.items[0], kNotOwned);
}

// The layout's compile-time check sees only the ranges it lists: a field the shell moves into
// a byte of no listed range, or of a range another writer owns, could lie over another owner's
// bytes unseen.
TEST_F(SaveRecordTest, TheShellWritesOnlyTheRangesItOwns) {
  using save_layout::Writer;
  FillRun();
  struct Case {
    const char* what;
    void (*write)();
    uint8_t* image;
    // The dated writer may also write the rows that belong to the save alone.
    bool dated;  // also writes the rows of the save alone (in use, the date)
  };
  const Case cases[] = {{"a save", [] { WriteSaveRecord("data/save1.dat", 0); }, game.files.saveRecord, true},
                        {"a cleared stage", StoreCheckpoint, game.files.checkpoint, false}};
  for (const Case& c : cases) {
    // Two fillers, so that a byte written with the value of one shows against the other.
    for (const uint8_t filler : {0x5A, 0xA5}) {
      // Any byte no longer equal to the filler was written. A write that happens to store the
      // filler value is caught by the other filler.
      std::memset(c.image, filler, kSaveRecordBytes);
      c.write();
      for (int i = 0; i < kSaveRecordBytes; ++i) {
        if (c.image[i] == filler) continue;
        // RangeOf gives the listed range that holds the byte, or null if none does.
        const save_layout::Range* r = save_layout::RangeOf(i);
        ASSERT_NE(r, nullptr) << c.what << " writes byte " << i << ", which no range lists";
        // A byte may come only from a save-and-load range, or also from a save-only range when the
        // writer is the save.
        EXPECT_TRUE(r->writer == Writer::kSaveAndLoad || (c.dated && r->writer == Writer::kSave))
            << c.what << " writes byte " << i << " of " << r->what << ", a range it does not own";
      }
    }
  }
}

// A range the layout gives to the save and the load comes back from a loaded file: its line in
// the two-way move is there and moves every byte of it.
TEST_F(SaveRecordTest, EveryRangeTheSaveAndLoadOwnComesBackFromALoad) {
  // The helper gives a file whose loaded ranges are non-zero, and the load must succeed for the
  // check to mean anything.
  WriteFileBytes(File("data/save2.dat"), shell_test::SaveFileWithTheLoadedRangesSet());
  ASSERT_TRUE(ReadSaveRecord("data/save2.dat"));
  // Zeroing the image means any non-zero byte after the write must have come from the loaded
  // globals.
  std::memset(game.files.saveRecord, 0, kSaveRecordBytes);
  // Flag 0 fills the image without writing a file.
  WriteSaveRecord("data/save2.dat", 0);
  for (const save_layout::Range& r : save_layout::kRanges) {
    if (r.writer != save_layout::Writer::kSaveAndLoad) continue;
    // The weapons a load drops come back as not owned: changed, but not lost.
    for (int i = r.first; i < r.first + r.bytes; ++i) {
      EXPECT_NE(game.files.saveRecord[i], 0) << r.what << ": byte " << i << " is not moved both ways";
    }
  }
}

TEST_F(SaveRecordTest, UserDirectoriesAreMadeWhenMissing) {
  // Makes both the data and stage folders when they are missing.
  EnsureUserDirectories();
  EXPECT_TRUE(std::filesystem::is_directory(File("data")));
  EXPECT_TRUE(std::filesystem::is_directory(File("stage")));
}

}  // namespace
