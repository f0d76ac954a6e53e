#include "game/shell/notice_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/data/asset_lists.h"
#include "game/data/player_actions.h"
#include "game/data/save_layout.h"
#include "game/data/screen_metrics.h"
#include "game/data/user_files.h"
#include "game/shell/briefing_screen.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"
#include "tests/game/shell/notice_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/stage_fixture.h"
#include "tools/dataset/stage_maps.h"
#include "tools/dataset/stage_route.h"

namespace {

using shell_test::NoticeTest;
using shell_test::Xrgb;
namespace key = platform::key;

// ---- Unlock notices ----

struct UnlockCase {
  const char* name;
  int character, difficulty, targets, detections, incapacitations;
  std::vector<int> alreadySet;
  bool missionsWellDone;
  std::vector<int> granted;  // in the order shown
};

class UnlockNoticeTest : public NoticeTest, public ::testing::WithParamInterface<UnlockCase> {
 protected:
  // Runs the notices to the title with confirm held; the settings bytes granted, in order.
  std::vector<int> RunNotices() {
    Enter(STATE_UNLOCK_NOTICE);
    std::vector<int> granted;
    uint8_t before[kSettingsBytes];
    for (int frame = 0; frame < 3000 && game.shell.gameState == STATE_UNLOCK_NOTICE; ++frame) {
      std::memcpy(before, game.files.prefsFile, sizeof before);
      Frame({key::kZ});
      for (int i = 0; i < kSettingsBytes; ++i) {
        if (before[i] == 0 && game.files.prefsFile[i] != 0) granted.push_back(i);
      }
    }
    return granted;
  }
};

TEST_P(UnlockNoticeTest, NoticesFollowTheChainAndASecondClearShowsNothing) {
  const UnlockCase& c = GetParam();
  game.shell.character = static_cast<uint8_t>(c.character);
  game.shell.difficulty = static_cast<uint8_t>(c.difficulty);
  game.shell.targetsDestroyed = static_cast<uint16_t>(c.targets);
  game.shell.detections = static_cast<uint16_t>(c.detections);
  game.shell.incapacitations = static_cast<uint16_t>(c.incapacitations);
  for (int byte : c.alreadySet) game.files.prefsFile[byte] = 1;
  for (int i = 0; i < 24; ++i) game.files.saveRecord[400 + i] = c.missionsWellDone ? 100 : (i == 5 ? 99 : 100);

  EXPECT_EQ(RunNotices(), c.granted);
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.screenEntered, 0) << "the title runs its entry";
  const std::string stored = testing_support::ReadFileBytes(File("pre.dat"));
  ASSERT_EQ(stored.size(), 50u);
  for (int byte : c.granted) EXPECT_EQ(stored[static_cast<size_t>(byte)], 1) << byte;

  EXPECT_EQ(RunNotices(), std::vector<int>{}) << "a second such clear";
  EXPECT_EQ(CurrentUnlockNotice(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Chain, UnlockNoticeTest,
    ::testing::Values(
        UnlockCase{"FirstNormalClear", 0, 0, 0, 5, 20, {}, false, {22, 15}},
        UnlockCase{"FirstCharacterAllThreeCountersQualify", 0, 0, 152, 0, 0, {22, 15}, false, {27}},
        UnlockCase{"FirstCharacterWithoutDetections", 0, 1, 151, 0, 0, {}, false, {28}},
        UnlockCase{"SecondCharacterTargets", 1, 1, 80, 3, 20, {}, false, {31}},
        UnlockCase{"SecondCharacterFewIncapacitations", 1, 0, 10, 3, 10, {}, false, {33}},
        UnlockCase{"ThirdCharacterAllMissionsOnHard", 2, 1, 0, 3, 20, {}, true, {37, 38, 36}},
        UnlockCase{"ThirdCharacterOneWeakMissionBlocksTheRest", 2, 1, 0, 3, 20, {}, false, {}},
        // The counters' rows are the first two characters': the third's counters, whatever
        // they hold, leave her chain to her own rows.
        UnlockCase{"ThirdCharacterCountersAreNotHerRows", 2, 1, 200, 0, 0, {}, true, {37, 38, 36}},
        // What her last mission's clear leaves: each mission starts its counters afresh.
        UnlockCase{"ThirdCharacterCleanClearOnHard", 2, 1, 0, 0, 0, {}, true, {37, 38, 36}},
        UnlockCase{"ThirdCharacterClearOnNormal", 2, 0, 0, 2, 1, {}, true, {37, 38}},
        UnlockCase{"ThirdCharacterHardClearAfterTheOtherTwo", 2, 1, 0, 2, 0, {37, 38}, false, {36}},
        UnlockCase{"FirstCharacterHardClearWithFewIncapacitations", 0, 1, 20, 1, 10, {}, false, {29}},
        UnlockCase{"SecondCharacterWithoutDetections", 1, 0, 79, 0, 30, {}, false, {32}}),
    [](const ::testing::TestParamInfo<UnlockCase>& info) { return std::string(info.param.name); });

// Every unlock the game grants, each earned by a campaign's end as a player comes to it: the
// first two stories' last stage played until its ending scene's trigger starts the helicopter's
// pick-up, the third story's 24th mission played to its goal and its result confirmed (the
// result counted into the 24 the rows read), then the ending, the staff roll and the notices.
// The counters are those the run leaves at the end (the first two stories count the targets
// at each briefing, over the whole run; each of the third story's missions starts its own
// counters afresh). Each row names what its byte needs. A row with every target comes to the
// ending's stage from the briefing, which counts the targets the run's clears recorded: every
// stage of the story left by its door with each of its targets, as the data set holds them,
// broken (the ending's own stage, left by its scene, records none).
struct UnlockRoad {
  const char* name;
  int byte;
  int character, difficulty;
  int targets, detections, incapacitations;
  bool missionsWellDone;     // the third story: every earlier mission's result 100
  std::vector<int> earlier;  // granted by earlier clears
  std::vector<int> granted;  // in the order shown
  bool everyTarget = false;  // the first two stories: `targets` counted by the briefing
};

class UnlockRoadTest : public NoticeTest, public ::testing::WithParamInterface<UnlockRoad> {
 protected:
  // The states the road passes through, each once, in order.
  std::vector<int> passed_;
  std::vector<int> granted_;

  void Note() {
    if (passed_.empty() || passed_.back() != game.shell.gameState) passed_.push_back(game.shell.gameState);
  }
  void Play(std::initializer_list<int> keys) {
    uint8_t before[kSettingsBytes];
    std::memcpy(before, game.files.prefsFile, sizeof before);
    Note();
    Frame(keys);
    for (int i = 0; i < kSettingsBytes; ++i) {
      if (before[i] == 0 && game.files.prefsFile[i] != 0) granted_.push_back(i);
    }
    Note();
  }
  // Runs while `going` holds, at most `limit` frames.
  template <class Going>
  void PlayWhile(Going going, std::initializer_list<int> keys, int limit) {
    for (int f = 0; f < limit && going(); ++f) Play(keys);
  }
};

TEST_P(UnlockRoadTest, ACampaignsEndGrantsTheUnlock) {
  const UnlockRoad& c = GetParam();
  constexpr int kStartColumn = 3, kFloorRow = 10;
  testing_support::StageRecordBuilder stage;
  stage.Row(kFloorRow, 0, 19, 25).Tile(kStartColumn, kFloorRow - 1, 95);
  game.shell.character = static_cast<uint8_t>(c.character);
  game.shell.difficulty = static_cast<uint8_t>(c.difficulty);
  for (int byte : c.earlier) game.files.prefsFile[byte] = 1;
  game.mission.openingScenePending = 0;
  if (c.everyTarget) {
    const dataset::StageFamily family = c.character == 0 ? dataset::StageFamily::kFirstStory : dataset::StageFamily::kSecondStory;
    for (const dataset::StageInfo& s : dataset::BuiltInStages()) {
      if (s.family != family || (s.area == 7 && s.index == 7)) continue;
      const std::string record = dataset::StageRecord(s);
      const int targets = stage_route::StageMap(reinterpret_cast<const uint8_t*>(record.data())).TargetCount();
      game.files.saveRecord[save_layout::BestTargets(s.area, s.index)] = static_cast<uint8_t>(targets);
    }
    game.shell.nextArea = 7;
    game.shell.nextSubStage = 7;
    game.briefing.Create();
    Enter(STATE_BRIEFING_MAP);
    Frame();
    EXPECT_EQ(game.shell.targetsDestroyed, c.targets) << "counted at the briefing before the ending's stage";
  }
  if (c.character == 2) {
    // Her last mission: its goal a few steps on.
    WriteData("bin/k_1-24", stage.Tile(8, kFloorRow - 1, 99).bytes());
    game.shell.gameMode = kModeThirdStory;
    game.shell.missionNumber = 24;
    game.shell.area = 7;
    for (int m = 1; m <= 23; ++m) game.files.saveRecord[399 + m] = c.missionsWellDone || m != 5 ? 100 : 60;
  } else {
    // The ending's stage: its scene trigger a few steps on starts the character's ending.
    WriteData(c.character == 0 ? "bin/8-8" : "bin/m_8-8", stage.Tile(6, kFloorRow - 1, 17).bytes());
    game.shell.gameMode = kModeStory;
    game.shell.area = 7;
    game.shell.subStage = 7;
    game.shell.cinemaTable[7][7][0] = static_cast<uint8_t>(c.character == 0 ? 15 : 16);
  }
  Enter(STATE_STAGE_LOAD);
  Play({});
  ASSERT_EQ(game.shell.gameState, c.character == 2 ? STATE_STAGE_PLAY_MODE : STATE_STAGE_PLAY);
  Play({});  // the mission's first frame (the third character's start pose)
  PlayWhile([] { return player.action != player_action::kFree || game.shell.keyLatch != 0; }, {}, 200);
  if (!c.everyTarget) game.shell.targetsDestroyed = static_cast<uint16_t>(c.targets);
  game.shell.detections = static_cast<uint16_t>(c.detections);
  game.shell.incapacitations = static_cast<uint16_t>(c.incapacitations);
  // Right until the goal is reached or the ending's scene has started.
  PlayWhile([] { return player.action == player_action::kFree && !game.storyScene; }, {key::kRight}, 300);
  ASSERT_TRUE(game.storyScene || (player.action >= player_action::kGoal && player.action <= player_action::kResultLast))
      << "neither the ending's scene nor the goal: action " << player.action << " at x " << player.x;
  // Then confirm throughout: the result panel, the talks, the staff roll, the notices.
  PlayWhile([] { return game.shell.gameState != STATE_TITLE; }, {key::kZ}, 20000);

  const std::vector<int> road =
      c.character == 2 ? std::vector<int>{STATE_STAGE_LOAD, STATE_STAGE_PLAY_MODE, STATE_EVENT_ONLY,
                                          STATE_ENDING_START, STATE_UNLOCK_NOTICE, STATE_TITLE}
                       : std::vector<int>{STATE_STAGE_LOAD, STATE_STAGE_PLAY, STATE_ENDING_START, STATE_UNLOCK_NOTICE,
                                          STATE_TITLE};
  EXPECT_EQ(passed_, road);
  EXPECT_EQ(granted_, c.granted);
  EXPECT_NE(std::find(granted_.begin(), granted_.end(), c.byte), granted_.end()) << "byte " << c.byte;
  const std::string stored = testing_support::ReadFileBytes(File("pre.dat"));
  ASSERT_EQ(stored.size(), 50u);
  EXPECT_EQ(stored[static_cast<size_t>(c.byte)], 1) << "byte " << c.byte << " kept in the settings";
  if (c.character == 2) {
    // Unseen, unhurt and with no target to break: the best result.
    EXPECT_EQ(game.files.saveRecord[399 + 24], c.detections == 0 ? 105 : 65) << "the last mission's result is counted";
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryUnlock, UnlockRoadTest,
    ::testing::Values(
        // The first story's first clear on normal: hard mode and the second story, whatever the
        // counters.
        UnlockRoad{"HardMode", 22, 0, 0, 30, 4, 12, false, {}, {22, 15}},
        UnlockRoad{"SecondStory", 15, 0, 0, 30, 4, 12, false, {22}, {15}},
        // The first story's bonus gadgets: every one of its 152 targets for the stealth
        // camouflage; no detection, and fewer targets, for the endless ribbon; fewer than 11
        // incapacitations, with a detection and fewer targets, for the optical camouflage.
        UnlockRoad{"FirstStoryStealth", 27, 0, 1, 152, 0, 0, false, {22, 15}, {27}, true},
        UnlockRoad{"FirstStoryRibbon", 28, 0, 0, 151, 0, 0, false, {22, 15}, {28}},
        UnlockRoad{"FirstStoryOptical", 29, 0, 1, 100, 1, 10, false, {22, 15}, {29}},
        // The second story's: 80 targets; no detection; fewer than 11 incapacitations.
        UnlockRoad{"SecondStoryStealth", 31, 1, 0, 80, 3, 20, false, {22, 15}, {31}, true},
        UnlockRoad{"SecondStoryRibbon", 32, 1, 1, 79, 0, 30, false, {22, 15}, {32}},
        UnlockRoad{"SecondStoryOptical", 33, 1, 0, 40, 2, 10, false, {22, 15}, {33}},
        // The third story's: every mission's result 100 for the endless ribbon, then the
        // optical camouflage; on hard, once both are had, the stealth camouflage.
        UnlockRoad{"ThirdStoryRibbon", 37, 2, 0, 0, 0, 0, true, {22, 15}, {37, 38}},
        UnlockRoad{"ThirdStoryOptical", 38, 2, 0, 0, 0, 1, true, {22, 15, 37}, {38}},
        UnlockRoad{"ThirdStoryStealth", 36, 2, 1, 0, 2, 0, false, {22, 15, 37, 38}, {36}},
        UnlockRoad{"ThirdStoryAllThreeOnHard", 36, 2, 1, 0, 0, 0, true, {22, 15}, {37, 38, 36}}),
    [](const ::testing::TestParamInfo<UnlockRoad>& info) { return std::string(info.param.name); });

TEST_F(NoticeTest, UnlockNoticeWaitsBeforeConfirmCounts) {
  game.shell.character = 0;
  Enter(STATE_UNLOCK_NOTICE);
  for (int i = 0; i < 50; ++i) Frame({key::kZ});
  EXPECT_EQ(game.shell.screenTimer, 1) << "still showing";
  ASSERT_NE(CurrentUnlockNotice(), nullptr);
  EXPECT_STREQ(CurrentUnlockNotice(), "ハードモードがプレイ可能になりました。");
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(game.shell.screenTimer, 2) << "waiting for confirm";
  Frame({key::kZ});
  EXPECT_EQ(game.shell.screenTimer, 3);
}

// The notices are centred on the longest one, which starts at (200, 200): a short line starts
// further in, and every line's middle is the longest's.
TEST_F(NoticeTest, UnlockNoticesAreCentredOnTheLongest) {
  struct Clear {
    int character, difficulty;
    bool missionsWellDone;
  };
  struct Shown {
    std::string line;
    int left, right;  // the outermost inked columns
  };
  std::vector<Shown> shown;
  // The first story's first normal clear shows two short lines, the third story's clear on hard
  // with every mission well done three long ones, among them the longest.
  for (const Clear c : {Clear{0, 0, false}, Clear{2, 1, true}}) {
    game.shell.character = static_cast<uint8_t>(c.character);
    game.shell.difficulty = static_cast<uint8_t>(c.difficulty);
    game.shell.targetsDestroyed = 0;
    game.shell.detections = 3;
    game.shell.incapacitations = 20;
    for (int i = 0; i < 24; ++i) game.files.saveRecord[400 + i] = c.missionsWellDone ? 100 : 0;
    Enter(STATE_UNLOCK_NOTICE);
    for (int frame = 0; frame < 3000 && game.shell.gameState == STATE_UNLOCK_NOTICE; ++frame) {
      Frame({key::kZ});
      // A notice's second frame: shown in full, before its fade.
      if (game.shell.screenTimer != 1 || game.shell.screenCounter != 2) continue;
      Shown s{CurrentUnlockNotice(), kScreenWidth, -1};
      for (int y = 200; y < 215; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          if (ShownPixel(x, y) == 0) continue;
          s.left = std::min(s.left, x);
          s.right = std::max(s.right, x);
        }
      }
      shown.push_back(s);
    }
  }
  ASSERT_EQ(shown.size(), 5u);
  const auto longest = std::max_element(shown.begin(), shown.end(),
                                        [](const Shown& a, const Shown& b) { return a.line.size() < b.line.size(); });
  EXPECT_LE(longest->left, 202) << longest->line;
  const int middle = (longest->left + longest->right) / 2;
  for (const Shown& s : shown) {
    EXPECT_NEAR((s.left + s.right) / 2, middle, 8) << s.line << " from " << s.left << " to " << s.right;
  }
}

// ---- Ending picture ----

// The picture counts its fade in the menu cursor; a cursor left by an earlier screen must
// not shorten it. The long program starts one from cursor 0.
TEST_F(NoticeTest, EndingPictureWaitsForConfirmFromALeftOverCursor) { PlayEndingPicture(7); }

// ---- Trial-clear bonus ----

TEST_F(NoticeTest, TrialBonusStartsANewGameInTheChosenCostume) {
  game.shell.saveSlot = 2;
  game.shell.character = 1;
  game.shell.area = 3;
  player.weapons[5] = 9;
  Enter(STATE_TRIAL_BONUS);
  Frame();
  EXPECT_EQ(game.shell.menuCursor, 0);
  Press(key::kDown);
  EXPECT_EQ(game.shell.menuCursor, 1);
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_EVENT_ONLY);
  EXPECT_EQ(game.shell.screenEntered, 0);
  EXPECT_EQ(game.shell.costume, 1);
  EXPECT_EQ(game.shell.character, 0);
  EXPECT_EQ(game.shell.area, 0);
  EXPECT_EQ(player.weapons[5], kNotOwned) << "the new game's loadout";
  const std::string saved = testing_support::ReadFileBytes(File("data/save2.dat"));
  ASSERT_EQ(saved.size(), 512u);
  EXPECT_EQ(saved[0], 1);
  EXPECT_EQ(saved[10], 0);
  EXPECT_EQ(saved[11], 1);
}

TEST_F(NoticeTest, TrialBonusCancelReturnsToTheTitle) {
  Enter(STATE_TRIAL_BONUS);
  Frame();
  Frame({key::kX});
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
  EXPECT_EQ(game.shell.screenEntered, 0);
  EXPECT_FALSE(testing_support::FileExists(File("data/save1.dat")));
}

// ---- Stage load, still picture, ending start ----

TEST_F(NoticeTest, StageLoadCopiesTheSaveIntoTheCheckpointAndGoesToPlayByMode) {
  WriteData("bin/1-1", testing_support::StageRecordBuilder().bytes());
  WriteData("bin/vr_1-1", testing_support::StageRecordBuilder().bytes());
  for (uint8_t mode : {kModeStory, kModeEditorTestPlay, kModeVr, kModeThirdStory}) {
    game.shell.gameMode = mode;
    game.files.saveRecord[229] = static_cast<uint8_t>(mode + 1);
    game.files.checkpoint[229] = 0;
    game.mission.paused = 1;
    Enter(STATE_STAGE_LOAD);
    Frame();
    EXPECT_EQ(game.shell.gameState, mode == kModeStory ? STATE_STAGE_PLAY : STATE_STAGE_PLAY_MODE);
    EXPECT_EQ(game.files.checkpoint[229], mode + 1);
    EXPECT_EQ(game.mission.paused, 0) << "the stage state was reset";
    EXPECT_EQ(game.shell.screenEntered, 0);
  }
}

TEST_F(NoticeTest, StillPictureAndEndingStartStayInTheirStates) {
  for (int state : {STATE_STILL_PICTURE, STATE_ENDING_START}) {
    Enter(state);
    for (int i = 0; i < 3; ++i) Frame({key::kZ});
    EXPECT_EQ(game.shell.gameState, state);
    EXPECT_EQ(game.shell.screenEntered, 1);
  }
}

// Each character's ending leaves the game at the ending's start with the screen's entry to
// run, and no scene in the slot. Its first frame starts the staff roll, which saves the
// cleared campaign at once to the player's slot, through the game's own save path; the
// character's picture of the roll then fades in.
TEST_F(NoticeTest, EachEndingsStartBeginsTheStaffRollAndSavesTheClearedCampaign) {
  struct Case {
    const char* ending;
    int character, slot;
    const char* picture;
    testing_support::Rgba colour;
  };
  const Case cases[] = {
      {"the helicopter's pick-up", 0, 3, "evx/staff_oruha.png", {200, 40, 40, 255}},
      {"the pick-up on the other side", 1, 1, "evx/staff_tevani.png", {40, 200, 40, 255}},
      {"the shop's", 2, 2, "evx/staff_suvel.png", {40, 40, 200, 255}},
  };
  // One ending; a failed assertion ends only its run.
  const auto run = [&](const Case& c) {
    SCOPED_TRACE(c.ending);
    WriteData(c.picture, SolidPng(840, 800, c.colour));
    char path[32];
    std::snprintf(path, sizeof path, kSavePathFormat, c.slot);
    std::filesystem::remove(File(path));
    game.shell.character = static_cast<uint8_t>(c.character);
    game.shell.saveSlot = static_cast<uint8_t>(c.slot);
    game.files.saveRecord[save_byte::kStaffRollSeen] = 0;
    game.storyScene.Delete();
    Enter(STATE_ENDING_START);

    Frame();
    EXPECT_EQ(game.shell.gameState, STATE_ENDING_START);
    EXPECT_TRUE(game.storyScene && game.storyScene->scene() == 0) << "the staff roll begins";
    const std::string saved = testing_support::ReadFileBytes(File(path));
    ASSERT_EQ(saved.size(), 512u) << path;
    EXPECT_EQ(saved[save_byte::kInUse], 1);
    EXPECT_EQ(saved[save_byte::kStaffRollSeen], 1) << "saved as cleared";
    EXPECT_EQ(saved[save_byte::kCharacter], c.character);

    // The first page: a wait of 51 frames, then the picture at (100, 100) fading in by 5 a
    // frame; it stays while the names rise.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_EQ(ShownPixel(240, 200), Xrgb(c.colour.r, c.colour.g, c.colour.b));
  };
  for (const Case& c : cases) {
    run(c);
    game.storyScene.Delete();
  }
}

// ---- Error screens ----

TEST_F(NoticeTest, ErrorScreensShowTheirLinesAndOnlyEscapeLeaves) {
  for (int state : {STATE_FILE_ERROR, STATE_VERSION_ERROR}) {
    Enter(state);
    for (int k : {key::kZ, key::kX, key::kDown}) EXPECT_TRUE(Frame({k}));
    EXPECT_EQ(game.shell.gameState, state);
    int red = 0;
    for (int y = 100; y < 115; ++y) {
      for (int x = 30; x < 300; ++x) red += ShownPixel(x, y) == Xrgb(255, 128, 128);
    }
    EXPECT_GT(red, 10) << state;
  }
  EXPECT_FALSE(Frame({key::kEscape}));
}

}  // namespace
