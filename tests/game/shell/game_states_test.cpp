#include "game/shell/game_states.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "game/data/asset_lists.h"
#include "game/data/game_data.h"
#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/game/shell/whole_game_player.h"
#include "tests/support/temp_dir.h"

namespace {

// The game states as game_data.h declares them, name to number: read from the header itself, so
// that a state added there is walked here without anyone listing it again.
std::map<std::string, int> DeclaredStates() {
  const std::string header = testing_support::ReadFileBytes(SOURCE_DIR "/game/data/game_data.h");
  const size_t begin = header.find("enum GameStateId");
  const size_t end = header.find("};", begin);
  std::map<std::string, int> states;
  if (begin == std::string::npos || end == std::string::npos) return states;
  const std::string body = header.substr(begin, end - begin);
  const std::regex row(R"((STATE_\w+)\s*=\s*(\d+))");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it) {
    states[(*it)[1].str()] = std::stoi((*it)[2].str());
  }
  return states;
}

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

// Everything a state needs besides its own screen: its own number, a row in the state table, a
// screen set (or its place among those that have none) that the next screen frees, and a name
// in the whole-game player's reports.
TEST_F(GameStatesTest, EveryDeclaredStateHasARowASetAndAName) {
  const std::map<std::string, int> states = DeclaredStates();
  ASSERT_GT(states.size(), 20u) << "the states were not read from game_data.h";
  std::map<int, std::string> byNumber;
  for (const auto& [name, number] : states) {
    SCOPED_TRACE(name);
    const auto [other, fresh] = byNumber.emplace(number, name);
    EXPECT_TRUE(fresh) << "shares its number with " << other->second;
    EXPECT_NE(GetStateHandler(number), nullptr) << "no row in the state table (game_states.cpp)";
    EXPECT_EQ(ScreenSet(number).empty(), kStatesWithoutAScreenSet.contains(name))
        << "loads a screen set in LoadScreenGraphics (asset_lists.cpp), or is listed here as having none";
    EXPECT_EQ(SlotsLeftByTheNextScreen(), std::set<int>{}) << "slots of its set outside those a screen change frees (kScreenGroups)";
    EXPECT_NE(whole_game::StateName(number), "state " + std::to_string(number))
        << "no name in the whole-game player's table (whole_game_player.cpp)";
  }
  for (const std::string& name : kStatesWithoutAScreenSet) EXPECT_TRUE(states.contains(name)) << name << " is no state";
}

}  // namespace
