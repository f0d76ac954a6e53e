#include "game/shell/game_states.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/game/shell/whole_game_player.h"

namespace {

// The states whose screen set is empty on purpose: each keeps the pictures of the screen it
// stands over, loads its own, or passes on within its first frame. A state not listed here
// must load a set in LoadScreenGraphics.
const std::set<std::string> kStatesWithoutAScreenSet = {
    "STATE_BOOT",            // loads the common pictures itself
    "STATE_STAGE_LOAD",      // passes on to mission play, whose set it is
    "STATE_SAVE_SELECT",     // its sheet is the save list's own
    "STATE_GAME_OVER_MENU",  // stands over the mission's pictures
    "STATE_STILL_PICTURE",   // shows the background the screen before it left
    "STATE_ENDING_PICTURE",  // loads its one picture itself and frees it
    "STATE_ENDING_START",    // starts the ending's scene, which loads its own pictures
    "STATE_EDIT_RETEST",     // these three pass on to the editor or its test play
    "STATE_EDIT_LOAD_SLOT",
    "STATE_EDIT_RETURN",
    "STATE_FILE_ERROR",      // text only
    "STATE_VERSION_ERROR",
};

class GameStatesTest : public shell_test::StartedShellTest {
 protected:
  // The graph slots LoadScreenGraphics in the state tries to fill (no file is there, so a
  // tried slot holds -1 and no graph is left behind).
  static std::set<int> ScreenSet(int state) {
    game.shell.gameState = state;
    LoadScreenGraphics();
    return TriedSlots();
  }

  // The slots still tried after a screen with no set of its own loads, which frees the
  // groups screens share; then every slot is emptied for the next state.
  static std::set<int> SlotsLeftByTheNextScreen() {
    game.shell.gameState = STATE_BOOT;
    LoadScreenGraphics();
    const std::set<int> left = TriedSlots();
    for (int& slot : game.shell.graphs) slot = 0;
    return left;
  }
};

// Everything a state needs besides its own screen and its row in the state table (which the
// build holds: game_states.cpp does not compile without a row for every state of
// GameStateId): a handler, a screen set (or its place among those that have none) that the
// next screen frees, and a name in the whole-game player's reports. The walk is over the
// table the game runs, so a new state is walked without a list to update.
TEST_F(GameStatesTest, EveryDeclaredStateHasARowASetAndAName) {
  std::set<std::string> names;
  for (const StateRow& row : StateRows()) {
    const std::string name = row.name;
    SCOPED_TRACE(name);
    names.insert(name);
    EXPECT_EQ(GetStateHandler(row.state), row.handler);
    EXPECT_NE(row.handler, nullptr) << "runs nothing (its row in game_states.cpp has no handler)";
    EXPECT_EQ(ScreenSet(row.state).empty(), kStatesWithoutAScreenSet.contains(name))
        << "loads a screen set in LoadScreenGraphics (asset_lists.cpp), or is listed here as having none";
    EXPECT_EQ(SlotsLeftByTheNextScreen(), std::set<int>{}) << "slots of its set outside those a screen change frees (kScreenGroups)";
    EXPECT_NE(whole_game::StateName(row.state), "state " + std::to_string(row.state))
        << "no name in the whole-game player's table (whole_game_player.cpp)";
  }
  EXPECT_GT(names.size(), 20u);
  for (const std::string& name : kStatesWithoutAScreenSet) EXPECT_TRUE(names.contains(name)) << name << " is no state";
}

}  // namespace
