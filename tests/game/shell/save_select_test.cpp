/*
 * Drives the save-slot screen through the game's own frame loop, starting from the title. Each
 * slot file is written as a raw 512-byte record, Z on the title's first entry opens the screen,
 * and keys are then pressed a frame at a time to move through its phases. The tests check what the
 * screen reads from each record, how deleting rewrites a file, that leaving frees its pictures,
 * and where starting from a slot sends the game. Every fixture case begins with SaveSelectTest's
 * SetUp, which writes the screen's pictures and a tone before booting to the title.
 */
#include "game/shell/save_select.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/asset_lists.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

// A used save record of the given character with a few counters set.
std::string UsedRecord(int character, int inUse = 1) {
  // Offsets are the ones the screen reads: byte 0 is in use, byte 10 the character and byte 12 the
  // difficulty. Setting byte 0 to 4 gives a record the screen reports as unreadable.
  std::string r(512, '\0');
  r[0] = static_cast<char>(inUse);
  r[10] = static_cast<char>(character);
  r[12] = 1;
  // Detections are read high byte first, so 1 * 256 + 2 = 258.
  r[490] = 1;
  r[491] = 2;  // 258 detections
  r[493] = 7;
  // The summary's targets destroyed is 15, the sum of the 10 here and the 5 at byte 360.
  r[300] = 10;
  r[360] = 5;
  // The year is also two bytes, high byte first: 7 * 256 + 215 = 2007.
  r[500] = 7;
  r[501] = static_cast<char>(215);
  return r;
}

class SaveSelectTest : public GameRunTest {
 protected:
  void SetUp() override {
    // The pictures and the tone are written before boot, so the screen's loads find their files.
    for (const char* picture : {"patch/start_menu.png", "gsx/briefing11.png", "gsx/briefing_back.png"}) {
      WriteData(picture, SolidPng(64, 64, {40, 40, 90, 255}));
    }
    WriteData("efx/30_jamar.wav", testing_support::PcmWav(testing_support::SineTone(1, 22050, 1.0, 300.0), 1, 22050));
    StartToTitle();
  }

  // Confirms the title's first entry and waits out the fade-in.
  void Enter() {
    // Z confirms whichever title row the cursor is on, so the cursor must still be on the first
    // entry.
    ASSERT_EQ(game.shell.menuCursor, 0);
    Frame({key::kZ});
    ASSERT_EQ(game.shell.gameState, STATE_SAVE_SELECT);
    ASSERT_NE(game.saveSelect.get(), nullptr);
    // Frames run until the fade-in ends, capped at 100, so a screen that never settles fails the
    // next assertion instead of looping forever.
    for (int i = 0; i < 100 && screen().phase() != SaveSelect::kChooseSlot; ++i) Frame();
    ASSERT_EQ(screen().phase(), SaveSelect::kChooseSlot);
  }

  SaveSelect& screen() { return *game.saveSelect.get(); }

  // Opens the action menu of a slot and picks one of its words.
  void ChooseAction(int slot, int word) {
    while (game.shell.menuCursor != slot) Press(key::kDown);
    Press(key::kZ);
    ASSERT_EQ(screen().phase(), SaveSelect::kActionMenu);
    while (game.shell.screenFade != word) Press(key::kDown);
    Press(key::kZ);
  }
};

// A missing save1 is created as 512 zero bytes and shows as empty. A record whose in-use byte is 4
// is marked unreadable, and its file is left as it was.
TEST_F(SaveSelectTest, SlotsAreReadWithTheirSummaryAndMissingOnesMadeEmpty) {
  WriteData("data/save2.dat", UsedRecord(1));
  WriteData("data/save3.dat", UsedRecord(0, 4));
  Enter();
  const std::string made = testing_support::ReadFileBytes(File("data/save1.dat"));
  EXPECT_EQ(made, std::string(512, '\0'));
  EXPECT_FALSE(screen().slot(0).Used());
  const SaveSlotInfo& used = screen().slot(1);
  EXPECT_TRUE(used.Used());
  EXPECT_EQ(used.character, 1);
  EXPECT_EQ(used.difficulty, 1);
  EXPECT_EQ(used.detections, 258);
  EXPECT_EQ(used.incapacitations, 7);
  EXPECT_EQ(used.targetsDestroyed, 15);
  EXPECT_EQ(used.year, 2007);
  EXPECT_TRUE(screen().slot(2).unreadable) << "an in-use byte above 3 is none the game writes";
  EXPECT_EQ(testing_support::ReadFileBytes(File("data/save3.dat")), UsedRecord(0, 4));
}

// Hours are not padded but minutes are, so 6:02 keeps its zero while 23:59 needs none.
TEST(SaveSlotDateTest, MinutesTakeTwoDigits) {
  SaveSlotInfo slot;
  const struct {
    int hour, minute;
    const char* shown;
  } kCases[] = {{6, 2, "2007/5/3  6:02"}, {0, 0, "2007/5/3  0:00"}, {23, 59, "2007/5/3  23:59"}};
  for (const auto& c : kCases) {
    slot.year = 2007;
    slot.month = 5;
    slot.day = 3;
    slot.hour = static_cast<uint8_t>(c.hour);
    slot.minute = static_cast<uint8_t>(c.minute);
    char text[40];
    slot.DateText(text, sizeof text);
    EXPECT_STREQ(text, c.shown);
  }
}

TEST_F(SaveSelectTest, LeavingFreesTheScreensOwnPictures) {
  Enter();
  // The three handles are copied before leaving because the screen that holds them gets deleted.
  // DeleteGraph then returning -1 for each one shows the screen freed them.
  const int pictures[3] = {screen().pictures()[0], screen().pictures()[1], screen().pictures()[2]};
  for (int graph : pictures) ASSERT_NE(graph, -1);
  Frame({key::kX});
  EXPECT_EQ(screen().phase(), SaveSelect::kFadeToTitle);
  FramesWhileIn(STATE_SAVE_SELECT);
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.screenEntered, 0);
  Frame();
  EXPECT_EQ(game.saveSelect.get(), nullptr) << "the title's entry deletes the screen";
  for (int graph : pictures) EXPECT_EQ(DeleteGraph(graph, 0), -1) << "already freed";
}

// Word 1 on a used slot asks for confirmation. The answer cursor starts on 1, meaning no, and one
// Down moves it to 0, meaning yes.
TEST_F(SaveSelectTest, DeletingASlotWritesAWholeEmptyRecord) {
  WriteData("data/save1.dat", UsedRecord(0));
  Enter();
  ChooseAction(0, 1);
  ASSERT_EQ(screen().phase(), SaveSelect::kConfirmDelete);
  EXPECT_EQ(game.shell.screenFade, 1) << "the answer starts on the action menu's row: no";
  Press(key::kDown);
  ASSERT_EQ(game.shell.screenFade, 0);
  Frame({key::kZ});
  EXPECT_EQ(screen().phase(), SaveSelect::kChooseSlot);
  EXPECT_EQ(CheckSoundPlaying(game.shell.sounds[30]), 1);
  // The whole file is rewritten as zeros, and the slot's summary in memory is cleared along with
  // it.
  EXPECT_EQ(testing_support::ReadFileBytes(File("data/save1.dat")), std::string(512, '\0'));
  const SaveSlotInfo& slot = screen().slot(0);
  EXPECT_FALSE(slot.Used());
  EXPECT_EQ(slot.detections, 0);
  EXPECT_EQ(slot.targetsDestroyed, 0);
}

TEST_F(SaveSelectTest, NoToTheDeleteGoesBackToTheMenuAndDeleteOnAnEmptySlotDoesNothing) {
  WriteData("data/save1.dat", UsedRecord(0));
  Enter();
  ChooseAction(0, 1);
  // Confirming the default answer, no, returns to the action menu and leaves the file untouched.
  // Below, delete on the empty slot 1 stays in the action menu and asks nothing.
  Press(key::kZ);  // "いいえ"
  EXPECT_EQ(screen().phase(), SaveSelect::kActionMenu);
  EXPECT_EQ(testing_support::ReadFileBytes(File("data/save1.dat")), UsedRecord(0));

  Press(key::kX);
  ASSERT_EQ(screen().phase(), SaveSelect::kChooseSlot);
  ChooseAction(1, 1);
  EXPECT_EQ(screen().phase(), SaveSelect::kActionMenu);
}

// One route of Start: the slot's in-use byte and character, the unlock flag at preferences byte
// 15, the two trial.dat bytes, and the state and mode expected.
struct StartCase {
  const char* name;
  int inUse, character;
  bool secondStoryUnlocked;
  int trial12, trial13;  // -1: no "trial.dat"
  int state, mode;
};

class SaveSelectStartTest : public SaveSelectTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SaveSelectStartTest, StartRoutesBySlotAndUnlocks) {
  const StartCase& c = GetParam();
  // An in-use value of 0 stands for an empty slot, written as an all-zero record.
  const std::string stored = c.inUse != 0 ? UsedRecord(c.character, c.inUse) : std::string(512, '\0');
  WriteData("data/save2.dat", stored);
  if (c.trial12 >= 0) {
    std::string trial(50, '\0');
    trial[12] = static_cast<char>(c.trial12);
    trial[13] = static_cast<char>(c.trial13);
    WriteData("trial.dat", trial);
  }
  game.files.prefsFile[15] = c.secondStoryUnlocked ? 1 : 0;
  Enter();
  ChooseAction(1, 0);
  EXPECT_EQ(screen().phase(), SaveSelect::kFadeToStart);
  FramesWhileIn(STATE_SAVE_SELECT, 60);
  EXPECT_EQ(game.shell.gameState, c.state);
  EXPECT_EQ(game.shell.gameMode, c.mode);
  // saveSlot is one above the slot index, so slot 1 is stored as 2.
  EXPECT_EQ(game.shell.saveSlot, 2);
  EXPECT_EQ(game.shell.screenEntered, 0);
  // Routes that begin a new game fill the record image in memory but write no file and start no
  // music yet.
  if (c.state == STATE_EVENT_ONLY || c.state == STATE_TRIAL_BONUS) {
    EXPECT_EQ(game.shell.character, 0);
    EXPECT_EQ(game.files.saveRecord[0], 1) << "the record image is filled";
    EXPECT_EQ(testing_support::ReadFileBytes(File("data/save2.dat")), stored) << "the file is not written yet";
    EXPECT_EQ(CheckMusicPlaying(), 0);
  }
  // Routes into a briefing load the stored save, so the character and the 258 detections come from
  // the record.
  if (c.state == STATE_BRIEFING_MAP || c.state == STATE_MISSION_BRIEFING) {
    EXPECT_EQ(game.shell.character, c.character);
    EXPECT_EQ(game.shell.detections, 258) << "the save was read";
  }
}

// For empty slots, the unlock with trial bytes 1 and 1 leads to new-game setup. Without the
// unlock, bytes 1 and 2 give the trial bonus, while a missing file or bytes 1 and 0 give the
// event-only start. Each test takes its name from the case's name field.
INSTANTIATE_TEST_SUITE_P(
    Routes, SaveSelectStartTest,
    ::testing::Values(StartCase{"UsedSlot", 1, 0, false, -1, 0, STATE_BRIEFING_MAP, kModeStory},
                      StartCase{"UsedSlotOfTheThirdCharacter", 3, 2, false, -1, 0, STATE_MISSION_BRIEFING,
                                kModeThirdStory},
                      StartCase{"EmptySlotAfterTheUnlock", 0, 0, true, 1, 1, STATE_NEW_GAME_SETUP, kModeStory},
                      StartCase{"EmptySlot", 0, 0, false, -1, 0, STATE_EVENT_ONLY, kModeStory},
                      StartCase{"EmptySlotWithTheTrialBonus", 0, 0, false, 1, 2, STATE_TRIAL_BONUS, kModeStory},
                      StartCase{"EmptySlotWithOneTrialFlag", 0, 0, false, 1, 0, STATE_EVENT_ONLY, kModeStory}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
