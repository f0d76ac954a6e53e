// The campaign screens between missions: the route table, the new-game setup's steps, the
// game-over timings, the result scores and the screen hand-over between slots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/briefing_screen.h"
#include "game/data/briefing_tables.h"
#include "game/shell/clear_result_panel.h"
#include "game/data/action_mapping.h"
#include "game/data/campaign_state.h"
#include "game/data/screen_metrics.h"
#include "game/data/user_files.h"
#include "game/shell/game_over.h"
#include "game/shell/mission_briefing.h"
#include "game/shell/new_game_setup.h"
#include "game/shell/save_select.h"
#include "game/story/story_scene.h"
#include "runtime/api.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/stage_fixture.h"

namespace {

using shell_test::GameRunTest;
namespace key = platform::key;

// ---- Screen slots ----

struct Probe {
  static inline int alive = 0;
  Probe() { ++alive; }
  ~Probe() { --alive; }
};

TEST(ScreenSlotTest, ARetiredObjectLivesUntilTheEndOfTheFrame) {
  {
    ScreenSlot<Probe> slot;
    slot.Retire();  // an empty slot: nothing to retire
    slot.Create();
    slot.Retire();
    EXPECT_FALSE(slot);
    EXPECT_EQ(Probe::alive, 1) << "still alive for the caller running inside it";
    slot.Create();
    slot.Retire();
    EXPECT_EQ(Probe::alive, 2) << "both wait for the frame's end";
    slot.Create();
    slot.Create();  // replacing retires too
    EXPECT_EQ(Probe::alive, 4);
    slot.DeleteRetired();
    EXPECT_EQ(Probe::alive, 1);
    slot.Retire();
  }
  EXPECT_EQ(Probe::alive, 0) << "the slot's end deletes what it retired";
}

// A screen whose per-frame function retires itself, makes its successor and that one is
// retired too, all in one frame, before the function reads its own fields again.
struct Restless {
  static inline ScreenSlot<Restless>* slot = nullptr;
  static inline std::vector<int> seen;
  static inline int alive = 0;
  explicit Restless(int n) : mark(n) { ++alive; }
  ~Restless() { --alive; }
  void Update(int) {
    slot->Retire();
    if (mark == 1) {
      slot->Create(2);
      slot->Retire();
    }
    seen.push_back(alive);
    seen.push_back(mark);  // read after both retirements
  }
  int mark;
};

TEST(ScreenSlotTest, ObjectsRetiredTwiceInOneFrameOutliveTheRunningMember) {
  ScreenSlot<Restless> slot;
  Restless::slot = &slot;
  Restless::seen.clear();
  slot.Create(1);
  slot.Update(0);
  EXPECT_FALSE(slot);
  EXPECT_EQ(Restless::seen, (std::vector<int>{2, 1})) << "both alive while the first one runs";
  slot.DeleteRetired();
  EXPECT_EQ(Restless::alive, 0);
  Restless::slot = nullptr;
}

// ---- Route table ----

TEST(RouteTableTest, EveryKeyAtEveryNodeLeadsToAnExistingStageOrDoesNothing) {
  const RouteKey keys[] = {RouteKey::kLeft, RouteKey::kRight, RouteKey::kUp, RouteKey::kDown};
  int accepted = 0;
  for (int area = 0; area < kMapAreas; ++area) {
    for (int node = 0; node < kRoomsPerArea[area]; ++node) {
      for (int column = 0; column <= 1; ++column) {
        for (int row = 0; row <= 2; ++row) {
          for (RouteKey k : keys) {
            RouteChoice c;
            if (!ChooseRoute(area, node, k, column, row, &c)) continue;
            ++accepted;
            ASSERT_TRUE(c.area >= 0 && c.area < kMapAreas) << area << "/" << node;
            EXPECT_TRUE(c.subStage >= 0 && c.subStage < kStagesPerArea[c.area])
                << "node " << area << "/" << node << " leads to " << c.area << "/" << c.subStage;
            EXPECT_TRUE(c.column == 0 || c.column == 1);
            EXPECT_TRUE(c.row >= 0 && c.row <= 2);
          }
        }
      }
    }
  }
  EXPECT_GT(accepted, 100);
  RouteChoice c;
  EXPECT_FALSE(ChooseRoute(7, 7, RouteKey::kRight, 0, 0, &c)) << "a node the area does not list";
}

// The route table agrees with the ship map: at a door between stages side by side, one
// above the other or in a square of four, a branch taken with a direction key leads to a
// stage drawn on that side of the door. (The doors of types 4 and 5 open a panel of cells
// that the keys walk through instead.)
TEST(RouteTableTest, EveryBranchLeadsToAStageOnTheSideOfItsKey) {
  constexpr int kPanelDoorTypes = 4;
  const RouteKey keys[] = {RouteKey::kLeft, RouteKey::kRight, RouteKey::kUp, RouteKey::kDown};
  for (int area = 0; area < kMapAreas; ++area) {
    for (int node = 0; node < kRoomsPerArea[area]; ++node) {
      // An area may count more doors than it lists nodes for.
      const RouteNode* door = RouteNodeAt(area, node);
      if (door == nullptr || door->type >= kPanelDoorTypes) continue;
      for (int column = 0; column <= 1; ++column) {
        for (int row = 0; row <= 2; ++row) {
          for (RouteKey k : keys) {
            RouteChoice c;
            if (!ChooseRoute(area, node, k, column, row, &c)) continue;
            const StageIcon& icon = StageIconAt(c.area, c.subStage);
            SCOPED_TRACE(testing::Message() << "door " << area << "/" << node << " at (" << door->x << ", " << door->y
                                            << "), key " << static_cast<int>(k) << ", cell " << column << "/" << row
                                            << ": stage " << c.area << "/" << c.subStage << " at (" << icon.x << ", "
                                            << icon.y << ")");
            if (k == RouteKey::kLeft) {
              EXPECT_LT(icon.x, door->x);
            } else if (k == RouteKey::kRight) {
              EXPECT_GT(icon.x, door->x);
            } else if (k == RouteKey::kUp) {
              EXPECT_LT(icon.y, door->y);
            } else {
              EXPECT_GT(icon.y, door->y);
            }
          }
        }
      }
    }
  }
}

struct RouteCase {
  const char* name;
  int area, node;
  RouteKey key;
  int column, row;
  bool accepted;
  int toArea, toStage, toColumn, toRow;
};

TEST(RouteTableTest, BranchesByType) {
  using K = RouteKey;
  const RouteCase cases[] = {
      {"straight right", 0, 0, K::kRight, 0, 0, true, 0, 1, 1, 0},
      {"straight left", 0, 0, K::kLeft, 1, 0, true, 0, 0, 0, 0},
      {"straight refuses up", 0, 0, K::kUp, 0, 0, false, 0, 0, 0, 0},
      {"into the next area", 0, 3, K::kRight, 0, 0, true, 1, 0, 1, 0},
      {"fixed left exit", 0, 3, K::kLeft, 1, 0, true, 0, 3, 0, 0},
      {"vertical down", 0, 4, K::kDown, 0, 0, true, 0, 4, 0, 1},
      {"vertical refuses right", 0, 4, K::kRight, 0, 0, false, 0, 0, 0, 0},
      {"grid down in column 1", 1, 0, K::kDown, 1, 0, true, 1, 1, 1, 1},
      {"area 2 node 5 up is fixed", 2, 5, K::kUp, 0, 1, true, 2, 3, 0, 0},
      {"area 2 node 5 down splits", 2, 5, K::kDown, 0, 0, true, 3, 0, 0, 1},
      {"area 2 node 5 right leads nowhere", 2, 5, K::kRight, 0, 0, false, 0, 0, 0, 0},
      {"area 2 node 5 right in row 1 leads nowhere", 2, 5, K::kRight, 0, 1, false, 0, 0, 0, 0},
      {"three rows: down to row 2", 6, 0, K::kDown, 0, 1, true, 6, 2, 0, 2},
      {"three rows: right keeps column 0", 6, 0, K::kRight, 0, 2, true, 6, 3, 0, 2},
      {"three rows: up from row 2", 6, 0, K::kUp, 0, 2, true, 6, 1, 0, 1},
      {"type 4 up returns to column 0", 5, 1, K::kUp, 1, 1, true, 5, 2, 0, 0},
  };
  for (const RouteCase& t : cases) {
    SCOPED_TRACE(t.name);
    RouteChoice c;
    ASSERT_EQ(ChooseRoute(t.area, t.node, t.key, t.column, t.row, &c), t.accepted);
    if (!t.accepted) continue;
    EXPECT_EQ(c.area, t.toArea);
    EXPECT_EQ(c.subStage, t.toStage);
    EXPECT_EQ(c.column, t.toColumn);
    EXPECT_EQ(c.row, t.toRow);
  }
  EXPECT_EQ(RouteDoorByte(1, 1), 3);
  EXPECT_EQ(RouteDoorByte(0, 2), 4);
}

// ---- Scores ----

TEST(ResultScoreTest, ScoresGradesAndBonus) {
  struct Case {
    int detections, destroyed, total, life, mode;
    int score, grade;
  };
  const Case cases[] = {
      {0, 3, 3, 100, kModeThirdStory, 900, 105},  // all targets: the bonus
      {0, 3, 3, 100, kModeEditorTestPlay, 900, 105},
      {0, 2, 3, 100, kModeThirdStory, 800, 60},
      {1, 0, 0, 100, kModeEditorTestPlay, 850, 80},
      {0, 0, 4, 100, kModeThirdStory, 600, 40},
      {2, 0, 0, 50, kModeThirdStory, 650, 45},
      {10, 0, 2, 0, kModeThirdStory, -200, 10},
      // Each grade starts above its boundary score.
      {4, 0, 0, 100, kModeEditorTestPlay, 700, 40},
      {7, 0, 0, 100, kModeEditorTestPlay, 550, 20},
      {11, 0, 0, 100, kModeEditorTestPlay, 350, 10},
  };
  for (const Case& c : cases) {
    const int s = MissionScore(c.detections, c.destroyed, c.total, c.life);
    EXPECT_EQ(s, c.score) << c.detections << " " << c.destroyed << "/" << c.total << " " << c.life;
    EXPECT_EQ(MissionGrade(s, c.mode, c.destroyed == c.total, c.detections == 0), c.grade) << s;
  }
}

TEST(MissionBriefingTest, AreasAndScenesOfTheThirdStory) {
  const int areas[25] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7};
  for (int m = 1; m <= 24; ++m) EXPECT_EQ(AreaOfMission(m), areas[m]) << m;
  const bool scene[25] = {false, false, true, true,  true,  false, false, true, false, false, false, false, false,
                          true,  false, false, true, false, false, false, false, true, false, false, true};
  for (int m = 1; m <= 24; ++m) EXPECT_EQ(MissionHasBriefingScene(m), scene[m]) << m;
}

// A confirmed result is kept in the mission's own byte; a mission number outside the story's
// has none, and its byte would belong to another range of the record.
class ClearResultPanelTest : public shell_test::ShellTest {};

TEST_F(ClearResultPanelTest, AResultIsKeptOnlyForTheStorysMissions) {
  struct Case {
    int mission, byte;
    bool kept;
  };
  for (const Case c : {Case{1, 400, true}, Case{24, 423, true}, Case{0, 399, false}, Case{25, 424, false},
                       Case{92, 491, false}}) {
    std::memset(game.files.saveRecord, 0, kSaveRecordBytes);
    std::memset(game.files.checkpoint, 0, kSaveRecordBytes);
    game.shell.gameMode = kModeThirdStory;
    game.shell.missionNumber = static_cast<uint8_t>(c.mission);
    game.shell.detections = 0;
    game.mission.stageTargetsDestroyed = game.mission.targetCount = 1;
    player.life = 100;
    player.action = player_action::kResultShown;
    player.actionTimer = kResultPanelDelay;
    game.shell.action[kActionConfirm] = 1;
    UpdateClearResultPanel();
    EXPECT_EQ(int{game.files.checkpoint[c.byte]}, c.kept ? 105 : 0) << "mission " << c.mission;
  }
}

// ---- Screens in the frame loop ----

class CampaignScreenTest : public GameRunTest {
 protected:
  void SetUp() override {
    StartToTitle();
    game.shell.saveSlot = 1;
  }
};

// The third story's list steps right past a mission only once that mission has a stored
// result, and never past the 24th; left always steps back.
TEST_F(CampaignScreenTest, TheMissionListStepsOnOnlyPastAMissionWithAResult) {
  constexpr int kResults = 399;  // save-record bytes 400 to 423: the missions' results
  game.shell.gameMode = kModeThirdStory;
  game.shell.character = 2;
  game.shell.missionNumber = 5;
  for (int m = 1; m <= 24; ++m) game.files.saveRecord[kResults + m] = 0;
  game.files.saveRecord[kResults + 5] = 60;
  game.shell.gameState = STATE_MISSION_BRIEFING;
  game.shell.screenEntered = 0;
  Frame();
  ASSERT_EQ(game.shell.missionNumber, 5);
  Press(key::kRight);
  EXPECT_EQ(game.shell.missionNumber, 6) << "mission 5 has a result";
  Press(key::kRight);
  EXPECT_EQ(game.shell.missionNumber, 6) << "mission 6 has none";
  Press(key::kLeft);
  EXPECT_EQ(game.shell.missionNumber, 5);
  game.shell.missionNumber = 24;
  game.files.saveRecord[kResults + 24] = 100;
  Press(key::kRight);
  EXPECT_EQ(game.shell.missionNumber, 24) << "the last mission";
  game.shell.missionNumber = 1;
  Press(key::kLeft);
  EXPECT_EQ(game.shell.missionNumber, 1);
}

// The mission list's equipment panel names what the mission starts with, an item a line with
// its count, and every mission's items fit above the mission's heading.
TEST_F(CampaignScreenTest, TheMissionListNamesTheStartingLoadout) {
  struct Case {
    int mission;
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {1, {"メタル弾 : 1発", "ブレイズ弾 : 1発"}},
      {4, {"麻酔弾 : 2発"}},
      {6, {"無し"}},
      {10, {"麻酔弾 : 1発", "生態センサー : 1個"}},
      {11, {"生態センサー : 1個"}},  // the darts' slot is owned, but empty
      {21, {"メタル弾 : 1発", "生態センサー : 1個"}},
      {24, {"徹甲弾 : 1発", "ガス弾 : 1発", "ブレイズ弾 : 1発"}},
  };
  game.shell.gameMode = kModeThirdStory;
  game.shell.character = 2;
  const unsigned red = GetColor(255, 128, 128);
  for (int m = 1; m <= 24; ++m) {
    game.shell.missionNumber = static_cast<uint8_t>(m);
    game.shell.gameState = STATE_MISSION_BRIEFING;
    game.shell.screenEntered = 0;
    Frame();  // the entry's autosave makes the frame too long to be shown
    Frame();
    const ShownFrame screen = LastShown();
    for (const Case& c : cases) {
      if (c.mission != m) continue;
      for (size_t k = 0; k < c.lines.size(); ++k) {
        EXPECT_TRUE(ShowsText(screen, 180, 240 + 15 * static_cast<int>(k), red, c.lines[k])) << "mission " << m;
      }
    }
    EXPECT_TRUE(ShowsText(screen, 140, 290, MenuText(), "[ ミッション ]")) << "mission " << m;
  }
}

// A screen made by another screen's per-frame function takes its maker's slot over; the
// maker lives on to the end of the frame (the sanitizers see a use after free otherwise).
TEST_F(CampaignScreenTest, SetupAndSaveSelectHandOverWithoutDeletingTheCaller) {
  game.shell.gameState = STATE_NEW_GAME_SETUP;
  game.newGameSetup.Create();
  for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
  Press(key::kX);
  ASSERT_EQ(game.newGameSetup->step(), NewGameSetup::kFadeToSaveSelect);
  FramesWhileIn(STATE_NEW_GAME_SETUP, 60);
  ASSERT_EQ(game.shell.gameState, STATE_SAVE_SELECT);
  EXPECT_EQ(game.newGameSetup.get(), nullptr);
  ASSERT_NE(game.saveSelect.get(), nullptr);

  // And back: an empty slot after the second story's unlock opens the setup again.
  game.files.prefsFile[15] = 1;
  for (int f = 0; f < 60 && game.saveSelect->phase() != SaveSelect::kChooseSlot; ++f) Frame();
  Press(key::kZ);
  Press(key::kZ);
  FramesWhileIn(STATE_SAVE_SELECT, 60);
  ASSERT_EQ(game.shell.gameState, STATE_NEW_GAME_SETUP);
  EXPECT_EQ(game.saveSelect.get(), nullptr);
  EXPECT_NE(game.newGameSetup.get(), nullptr);
}

struct SetupCase {
  const char* name;
  int step;
  int keyCode;
  int character, costume, difficulty;  // before
  int toStep, toCharacter, toCostume, toDifficulty;
};

TEST_F(CampaignScreenTest, NewGameStepsByRowAndKey) {
  const SetupCase cases[] = {
      {"left on the first character stays", 1, key::kLeft, 0, 0, 0, 1, 0, 0, 0},
      {"right on the last character stays", 1, key::kRight, 2, 0, 0, 1, 2, 0, 0},
      {"right moves the character", 1, key::kRight, 0, 0, 0, 1, 1, 0, 0},
      {"left toggles the costume", 2, key::kLeft, 1, 0, 0, 2, 1, 1, 0},
      {"right toggles the difficulty", 3, key::kRight, 0, 0, 1, 3, 0, 0, 0},
      {"confirm goes down a row", 1, key::kZ, 0, 0, 0, 2, 0, 0, 0},
      {"confirm to the confirmation", 3, key::kZ, 0, 0, 0, 4, 0, 0, 0},
      {"cancel goes up a row", 3, key::kX, 0, 0, 0, 2, 0, 0, 0},
      {"cancel on the character row leaves", 1, key::kX, 0, 0, 0, 5, 0, 0, 0},
      {"confirm in the fade-in does nothing", 0, key::kZ, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(c.name);
    game.shell.gameState = STATE_NEW_GAME_SETUP;
    game.newGameSetup.Create();
    for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
    game.shell.character = static_cast<uint8_t>(c.character);
    game.shell.costume = static_cast<uint8_t>(c.costume);
    game.shell.difficulty = static_cast<uint8_t>(c.difficulty);
    if (c.step == 0) {
      game.newGameSetup.Create();
    } else {
      for (int s = 1; s < c.step; ++s) Press(key::kZ);
    }
    ASSERT_EQ(game.newGameSetup->step(), c.step);
    Frame({c.keyCode});
    EXPECT_EQ(game.newGameSetup->step(), c.toStep);
    EXPECT_EQ(game.shell.character, c.toCharacter);
    EXPECT_EQ(game.shell.costume, c.toCostume);
    EXPECT_EQ(game.shell.difficulty, c.toDifficulty);
    Frame({c.keyCode});
    EXPECT_EQ(game.newGameSetup->step(), c.toStep) << "a held key acts once";
    Frame();
  }
}

// The setup's rows as the screen draws them, for each character: the other two agents, the
// chosen one's two costumes (the first at x 50, the second at 280) and the two difficulties,
// each label centred on its cell by its length.
TEST_F(CampaignScreenTest, TheNewGameSetupNamesEachCharactersCostumesInOrder) {
  const char* const costumes[3][2] = {{"CODE:K", "巫女服"}, {"CODE:TEVANI", "テヴァニの服"}, {"CODE:SUVEL", "スヴェルの服"}};
  const auto shows = [this](const ShownFrame& screen, int cellX, int y, int k, const char* label) {
    return ShowsText(screen, cellX + k - 5 * static_cast<int>(std::strlen(label)), y + 10, MenuText(), label);
  };
  game.shell.gameState = STATE_NEW_GAME_SETUP;
  game.newGameSetup.Create();
  for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
  const char* const characters[3] = {"オルハ", "テヴァニ", "スヴェル"};
  for (int character = 0; character < 3; ++character) {
    SCOPED_TRACE(character);
    game.shell.character = static_cast<uint8_t>(character);
    Frame();
    const ShownFrame screen = LastShown();
    // The chosen character's cell is drawn over with its own label: " オルハ" with a blank.
    for (int i = 0; i < 3; ++i) {
      if (i != character) EXPECT_TRUE(shows(screen, 50 + 150 * i, 180, 100, characters[i])) << "character " << i;
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(shows(screen, 50 + 230 * i, 300, 120, costumes[character][i])) << "costume " << i;
    }
    EXPECT_TRUE(shows(screen, 50, 420, 120, "ノーマル"));
    EXPECT_TRUE(shows(screen, 280, 420, 120, "ハード"));
  }
  game.newGameSetup.Delete();
}

TEST_F(CampaignScreenTest, StartingANewGameFillsTheRecordWritesNoFileAndOpensTheScene) {
  struct Case {
    int character;
    uint8_t mode;
  };
  WriteData("data/save1.dat", std::string(512, '\0'));
  for (const Case& c : {Case{1, kModeStory}, Case{2, kModeThirdStory}}) {
    game.shell.gameMode = kModeStory;
    game.shell.gameState = STATE_NEW_GAME_SETUP;
    game.newGameSetup.Create();
    game.files.prefsFile[31] = 1;  // the second character's invisibility
    for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
    game.shell.character = static_cast<uint8_t>(c.character);
    game.shell.difficulty = 1;
    for (int s = 0; s < 3; ++s) Press(key::kZ);
    ASSERT_EQ(game.newGameSetup->step(), NewGameSetup::kConfirmation);
    Press(key::kZ);
    ASSERT_EQ(game.newGameSetup->step(), NewGameSetup::kFadeToStart);
    for (int f = 0; f < 40 && game.shell.gameState == STATE_NEW_GAME_SETUP; ++f) Frame();
    EXPECT_EQ(game.shell.gameState, STATE_EVENT_ONLY);
    EXPECT_EQ(game.shell.gameMode, c.mode);
    EXPECT_EQ(game.files.saveRecord[0], 1);
    EXPECT_EQ(game.files.saveRecord[10], c.character);
    EXPECT_EQ(game.files.saveRecord[12], 1);
    EXPECT_EQ(game.shell.missionNumber, 1);
    if (c.character == 1) {
      EXPECT_EQ(player.gadgets[6], 1) << "an unlocked bonus gadget";
    }
    EXPECT_EQ(testing_support::ReadFileBytes(File("data/save1.dat")), std::string(512, '\0'));
    game.newGameSetup.Delete();
  }
}

// Every road into the third story's first mission hands the player that mission's loadout as
// its list names it (a metal round and a blaze round, the bonus gadget the settings have
// unlocked), with the run's counters and the mission's pieces cleared: a new game through the
// shop's scene, the mission list's start, and the two restarts. The pause menu's restart counts
// one incapacitation more.
TEST_F(CampaignScreenTest, EveryRoadIntoAThirdStoryMissionGivesThatMissionsLoadout) {
  enum Road { kNewGame, kMissionList, kGameOverMenu, kPauseMenu };
  struct Case {
    const char* name;
    Road road;
    int incapacitations;
  };
  const Case cases[] = {
      {"a new game through the shop's scene", kNewGame, 0},
      {"the mission list's start", kMissionList, 0},
      {"the game-over menu's restart", kGameOverMenu, 0},
      {"the pause menu's restart", kPauseMenu, 1},
  };
  testing_support::StageRecordBuilder stage;
  stage.Row(10, 0, 19, 25).Tile(3, 9, 95);
  WriteData("bin/k_1-1", stage.bytes());
  game.files.prefsFile[37] = 1;  // the third story's endless ribbon, gadget 9
  // Left behind by the last mission played: more rounds, other gadgets, counts and pieces.
  const auto leftBehind = [] {
    for (uint16_t& w : player.weapons) w = kNotOwned;
    for (uint16_t& g : player.gadgets) g = kNotOwned;
    player.weapons[12] = 7;
    player.weapons[3] = 2;
    player.gadgets[0] = player.gadgets[3] = 1;
    player.selectedWeapon = 3;
    game.shell.detections = 3;
    game.shell.incapacitations = 5;
    game.shell.targetsDestroyed = 2;
    game.files.saveRecord[save_byte::kCollection] = game.files.checkpoint[save_byte::kCollection] = 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game.shell.character = 2;
    game.shell.missionNumber = 1;
    game.mission.openingScenePending = 0;
    switch (c.road) {
      case kNewGame:
        game.shell.gameMode = kModeStory;
        game.shell.gameState = STATE_NEW_GAME_SETUP;
        game.newGameSetup.Create();
        for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
        leftBehind();
        for (int s = 0; s < 4; ++s) Press(key::kZ);
        // The setup fades out, the shop's scene plays (its talks are missing and end at once).
        for (int f = 0; f < 3000 && game.shell.gameState != STATE_STAGE_LOAD; ++f) Frame();
        break;
      case kMissionList:
        game.shell.gameMode = kModeThirdStory;
        game.shell.gameState = STATE_MISSION_BRIEFING;
        game.shell.screenEntered = 0;
        Frame();
        leftBehind();
        Press(key::kZ);  // "ミッションスタート": mission 1 has no briefing scene
        for (int f = 0; f < 100 && game.shell.gameState != STATE_STAGE_LOAD; ++f) Frame();
        break;
      case kGameOverMenu:
        game.shell.gameMode = kModeThirdStory;
        game.shell.gameState = STATE_GAME_OVER_MENU;
        game.shell.menuCursor = 0;
        leftBehind();
        Frame();
        Frame({key::kZ});  // "ReStart"
        break;
      case kPauseMenu:
        game.shell.gameMode = kModeThirdStory;
        game.shell.gameState = STATE_STAGE_LOAD;
        game.shell.screenEntered = 0;
        Frame();
        ASSERT_EQ(game.shell.gameState, STATE_STAGE_PLAY_MODE);
        Frame();  // the mission's first frame: the third character's start pose
        for (int f = 0; f < 200 && player.action != player_action::kFree; ++f) Frame();
        Frame();
        leftBehind();
        Press(key::kS);
        ASSERT_EQ(game.mission.paused, 1);
        Press(key::kDown);
        Frame({key::kZ});  // "ReStart"
        break;
    }
    ASSERT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
    std::vector<int> weapons, gadgets;
    for (int w = 0; w < 20; ++w) weapons.push_back(player.weapons[w] == kNotOwned ? -1 : player.weapons[w]);
    for (int g = 0; g < 20; ++g) gadgets.push_back(player.gadgets[g] == kNotOwned ? -1 : player.gadgets[g]);
    std::vector<int> mission1Weapons(20, -1), mission1Gadgets(20, -1);
    mission1Weapons[2] = mission1Weapons[12] = 1;
    mission1Gadgets[0] = mission1Gadgets[9] = 1;
    EXPECT_EQ(weapons, mission1Weapons);
    EXPECT_EQ(gadgets, mission1Gadgets);
    EXPECT_EQ(player.selectedWeapon, 2);
    EXPECT_EQ(player.life, 100);
    EXPECT_EQ(game.shell.missionNumber, 1);
    EXPECT_EQ(game.shell.detections, 0);
    EXPECT_EQ(game.shell.targetsDestroyed, 0);
    EXPECT_EQ(game.shell.incapacitations, c.incapacitations);
    EXPECT_EQ(game.files.saveRecord[save_byte::kCollection], 0);
    EXPECT_EQ(game.files.checkpoint[save_byte::kCollection], 0);
    game.storyScene.Delete();
    game.eventPlayer.Delete();
    game.newGameSetup.Delete();
  }
}

// The frame after the setup's fade ends starts the opening from inside the setup's own
// per-frame function. Whatever key the player holds then, pressed afresh on that frame (the
// shared one-press latch free) or held through the fade, the setup is neither read after it
// was freed (the sanitizers stop the run otherwise) nor acts on the key, and the opening runs.
TEST_F(CampaignScreenTest, TheOpeningTakesOverWhateverKeyIsHeldAsTheFadeEnds) {
  const int keys[] = {key::kLeft, key::kRight, key::kUp, key::kDown, key::kZ, key::kX,
                      key::kC,    key::kA,     key::kS,  key::kD,    key::kQ, key::kW};
  for (bool throughTheFade : {false, true}) {
    for (int held : keys) {
      SCOPED_TRACE(testing::Message() << "key " << held << (throughTheFade ? " held through the fade" : " pressed afresh"));
      game.shell.gameMode = kModeStory;
      game.shell.gameState = STATE_NEW_GAME_SETUP;
      game.newGameSetup.Create();
      for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kCharacterRow; ++f) Frame();
      for (int s = 0; s < 4; ++s) Press(key::kZ);
      ASSERT_EQ(game.newGameSetup->step(), NewGameSetup::kFadeToStart);
      for (int f = 0; f < 40 && game.newGameSetup->step() != NewGameSetup::kStartGame; ++f) {
        if (throughTheFade) {
          Frame({held});
        } else {
          Frame();
        }
      }
      ASSERT_EQ(game.newGameSetup->step(), NewGameSetup::kStartGame);
      const uint8_t character = game.shell.character, costume = game.shell.costume, difficulty = game.shell.difficulty;
      Frame({held});
      EXPECT_EQ(game.shell.gameState, STATE_EVENT_ONLY);
      EXPECT_EQ(game.newGameSetup.get(), nullptr);
      ASSERT_NE(game.storyScene.get(), nullptr);
      EXPECT_EQ(game.storyScene->scene(), OpeningSceneOf(character));
      EXPECT_EQ(game.shell.character, character);
      EXPECT_EQ(game.shell.costume, costume);
      EXPECT_EQ(game.shell.difficulty, difficulty);
      Frame({held});
      Frame();
      game.storyScene.Delete();
      game.eventPlayer.Delete();
    }
  }
}

TEST_F(CampaignScreenTest, GameOverTimings) {
  struct Case {
    bool confirmHeld;
    int framesToMenu;
  };
  // Without music the sequence moves to the fade at once; the fade runs 127 frames to the
  // menu, or 31 with confirm held (it ignores confirm below 61).
  for (const Case& c : {Case{false, 128}, Case{true, 32}}) {
    game.shell.gameState = mission_test::kStateWithoutHandler;
    game.shell.gameOverFade = 0;
    game.shell.incapacitations = 0;
    player.action = player_action::kDown;
    player.actionTimer = 0;
    int frames = 0;
    while (game.shell.gameState != STATE_GAME_OVER_MENU && frames < 400) {
      ++player.actionTimer;
      c.confirmHeld ? Frame({key::kZ}) : Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.framesToMenu) << c.confirmHeld;
    EXPECT_EQ(game.shell.incapacitations, 1);
    EXPECT_EQ(player.action, 0);
    EXPECT_EQ(game.shell.keyLatch, 1);
  }
  // The menu: back to the title.
  game.shell.gameMode = kModeStory;
  Frame();
  Press(key::kDown);
  Press(key::kZ);
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
}

class BriefingTest : public CampaignScreenTest {
 protected:
  void Open(int autoSave, int difficulty) {
    game.files.autoSave = static_cast<uint8_t>(autoSave);
    game.shell.difficulty = static_cast<uint8_t>(difficulty);
    game.shell.character = 0;
    player.lifeMax = 100;
    player.life = 40;
    game.shell.nextArea = 6;
    game.shell.nextSubStage = 0;
    game.shell.gameState = STATE_BRIEFING_MAP;
    game.shell.screenEntered = 0;
    game.briefing.Create();
    Frame();
  }
  void UntilOpen(int page) {
    for (int f = 0; f < 100 && !(game.shell.screenTimer == page && game.shell.screenEntered == briefing_phase::kOpen);
         ++f)
      Frame();
    ASSERT_EQ(game.shell.screenTimer, page);
    // The first open frame without a key clears the press that changed the page.
    Frame();
  }
};

TEST_F(BriefingTest, EntryAutosavesOnlyWhenOnAndRefillsLifeOnNormal) {
  WriteData("data/save1.dat", std::string(512, '\x07'));
  Open(0, 1);
  EXPECT_EQ(testing_support::ReadFileBytes(File("data/save1.dat")), std::string(512, '\x07'));
  EXPECT_EQ(player.life, 40) << "hard keeps the life left";
  EXPECT_EQ(game.briefing->mapScrollX(), -400) << "400 - the node's x 800";

  Open(1, 0);
  EXPECT_EQ(player.life, 100);
  const std::string saved = testing_support::ReadFileBytes(File("data/save1.dat"));
  EXPECT_EQ(saved, std::string(reinterpret_cast<const char*>(game.files.saveRecord), 512));
  for (const auto& entry : std::filesystem::directory_iterator(File("data"))) {
    EXPECT_TRUE(entry.path().filename().string().starts_with("save")) << "left behind: " << entry.path();
  }
}

TEST_F(BriefingTest, TheMapScrollsWithinItsBoundsAndLeavesTheMissionCameraAlone) {
  game.mission.scrollX = 1600;
  game.mission.scrollY = -600;
  Open(0, 0);
  UntilOpen(briefing_page::kMain);
  ASSERT_EQ(game.briefing->mapScrollX(), -400);
  struct Case {
    int scanCode, frames, expected;
  };
  // Steps of 8 while the map's edge is not passed: down to -552, up to 24.
  for (const Case& c : {Case{kScanPageDown, 1, -408}, Case{kScanPageDown, 30, -552}, Case{kScanDelete, 1, -544},
                        Case{kScanDelete, 100, 24}}) {
    for (int f = 0; f < c.frames; ++f) Frame({c.scanCode});
    EXPECT_EQ(game.briefing->mapScrollX(), c.expected) << c.scanCode << " for " << c.frames;
  }
  EXPECT_EQ(game.mission.scrollX, 1600);
  EXPECT_EQ(game.mission.scrollY, -600);
}

TEST_F(BriefingTest, RouteRowsAndTheEntryDoor) {
  game.shell.doorTable[6][0][4] = 7;
  Open(0, 0);
  UntilOpen(briefing_page::kMain);
  Press(key::kZ);
  UntilOpen(briefing_page::kRoute);
  Press(key::kDown);
  Press(key::kDown);
  EXPECT_EQ(campaign.routeRow, 2);
  EXPECT_EQ(game.shell.area, 6);
  EXPECT_EQ(game.shell.subStage, 2);
  Frame({key::kZ});
  EXPECT_EQ(game.shell.gameState, STATE_STAGE_LOAD);
  EXPECT_EQ(player.entryDoor, 7);
  EXPECT_EQ(game.shell.gameMode, kModeStory);
}

TEST_F(BriefingTest, AmmunitionMakingStopsAtTheMaterialsAndAt99) {
  Open(0, 0);
  for (uint16_t& w : player.weapons) w = kNotOwned;
  player.weapons[0] = 97;
  player.items[0] = 10;
  UntilOpen(briefing_page::kMain);
  Press(key::kDown);
  Press(key::kZ);
  UntilOpen(briefing_page::kPrepare);
  Press(key::kDown);
  Press(key::kZ);
  UntilOpen(briefing_page::kAmmunition);
  for (int i = 0; i < 5; ++i) Press(key::kRight);
  EXPECT_EQ(campaign.makeCount, 2) << "97 + 3 would pass 99";
  EXPECT_EQ(campaign.materialsUsed[0], 2);
  Press(key::kZ);
  EXPECT_EQ(player.weapons[0], 99);
  EXPECT_EQ(player.items[0], 8);
  EXPECT_EQ(campaign.makeCount, 0);

  player.weapons[0] = 10;
  player.items[0] = 2;
  for (int i = 0; i < 5; ++i) Press(key::kRight);
  EXPECT_EQ(campaign.makeCount, 2) << "never below zero material";
  Press(key::kX);
  EXPECT_EQ(campaign.makeCount, 0) << "leaving discards the order";
  EXPECT_EQ(player.items[0], 2);
}

TEST_F(BriefingTest, TheSecondCharacterCannotOpenTheEquipmentPages) {
  Open(0, 0);
  game.shell.character = 1;
  UntilOpen(briefing_page::kMain);
  Press(key::kDown);
  Press(key::kZ);
  UntilOpen(briefing_page::kPrepare);
  Press(key::kZ);
  EXPECT_EQ(game.shell.screenTimer, briefing_page::kPrepare);
  EXPECT_EQ(game.shell.screenEntered, briefing_phase::kOpen);
}

TEST_F(BriefingTest, TitleDialogReturnsToTheTitle) {
  Open(0, 0);
  UntilOpen(briefing_page::kMain);
  Press(key::kUp);
  Press(key::kZ);
  UntilOpen(briefing_page::kSystem);
  Press(key::kDown);
  Press(key::kZ);
  UntilOpen(briefing_page::kTitleDialog);
  Press(key::kDown);
  Press(key::kZ);
  EXPECT_EQ(game.shell.gameState, STATE_TITLE);
}

}  // namespace
