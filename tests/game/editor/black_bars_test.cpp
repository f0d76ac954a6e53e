// The editor in full screen on desktops of another shape than the picture's: the picture
// scaled to fit between black bars. Clicks are made where a player's pointer is, on the
// desktop; a press over a bar (or beyond the picture at a corner) is no press on the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/editor/editor_fixture.h"

namespace editor_test {
namespace {

// A place on the desktop and the cell a press there paints (column -1: none).
struct Place {
  const char* where;
  int x, y;
  int column, row;
};

struct Desktop {
  const char* name;
  int width, height;
  std::vector<Place> places;
  // One place on each of the desktop's two bars.
  Place bars[2];
  friend void PrintTo(const Desktop& d, std::ostream* os) { *os << d.name; }
};

constexpr int kNone = -1;

const Desktop kDesktops[] = {
    {"Letterboxed1920x1080",
     1920,
     1080,
     {
         {"middle", 960, 540, 10, 7},
         {"picture's top left", 240, 0, 0, 0},
         {"picture's bottom right", 1679, 1079, 19, 14},
         {"left bar", 100, 250, kNone, 0},
         {"left bar beside the picture", 239, 540, kNone, 0},
         {"right bar", 1700, 600, kNone, 0},
         {"right bar beside the picture", 1680, 540, kNone, 0},
         {"desktop's top left", 0, 0, kNone, 0},
         {"desktop's top right", 1919, 0, kNone, 0},
         {"desktop's bottom left", 0, 1079, kNone, 0},
         {"desktop's bottom right", 1919, 1079, kNone, 0},
     },
     {{"left bar", 100, 250, kNone, 0}, {"right bar", 1700, 600, kNone, 0}}},
    {"Bars1280x1024",
     1280,
     1024,
     {
         {"middle", 640, 512, 10, 7},
         {"picture's top left", 0, 32, 0, 0},
         {"picture's bottom right", 1279, 991, 19, 14},
         {"top bar", 500, 10, kNone, 0},
         {"top bar above the picture", 640, 31, kNone, 0},
         {"bottom bar", 1000, 1015, kNone, 0},
         {"bottom bar below the picture", 640, 992, kNone, 0},
         {"desktop's top left", 0, 0, kNone, 0},
         {"desktop's top right", 1279, 0, kNone, 0},
         {"desktop's bottom left", 0, 1023, kNone, 0},
         {"desktop's bottom right", 1279, 1023, kNone, 0},
     },
     {{"top bar", 500, 10, kNone, 0}, {"bottom bar", 1000, 1015, kNone, 0}}},
};

class BlackBarsTest : public EditorTest, public ::testing::WithParamInterface<Desktop> {
 protected:
  void SetUp() override {
    const Desktop& d = GetParam();
    // A display without an 800 x 600 mode: full screen covers the desktop at its own size.
    rt_.windows().desktop = {d.width, d.height, 32};
    rt_.windows().screenModesOffered = false;
    // The settings of a player who chose full screen.
    for (int i = 1; i <= kActionCount; ++i) game.files.keyAssign[i] = static_cast<uint8_t>(i);
    game.files.fullScreen = 1;
    WriteSettingsFile();
    EnterSlotScreen();
    ASSERT_EQ(rt_.windows().window()->ClientRect().Width(), d.width) << "not full screen";
    ClickOnPicture(SlotButton(0));
    ClickOnPicture(kNewButton);
    ASSERT_EQ(game.shell.gameState, STATE_EDITOR);
    Frame();
  }

  // A game point where the letterboxed picture shows it (the fixture's Mouse moves the
  // pointer by game points within the client area, which in full screen is the desktop).
  Point OnDesktop(Point p) const {
    const Desktop& d = GetParam();
    const double scale = std::min(d.width / 800.0, d.height / 600.0);
    return {static_cast<int>((d.width - 800 * scale) / 2 + p.x * scale + 0.5),
            static_cast<int>((d.height - 600 * scale) / 2 + p.y * scale + 0.5)};
  }

  // One frame with the pointer at a place on the desktop.
  void At(const Place& p, uint8_t buttons) { Mouse(p.x, p.y, buttons); }
  void ClickAt(const Place& p, uint8_t button) {
    At(p, button);
    At(p, 0);
  }
  void ClickOnPicture(Point p, uint8_t button = kLeft) {
    const Point d = OnDesktop(p);
    Mouse(d.x, d.y, button);
    Mouse(d.x, d.y, 0);
  }

  // The cells painted, as (column, row) pairs.
  static std::vector<std::pair<int, int>> Painted() {
    std::vector<std::pair<int, int>> cells;
    for (int column = 0; column < kMapColumns; ++column) {
      for (int row = 0; row < kMapRows; ++row) {
        if (Cell(column, row) != 0) cells.emplace_back(column, row);
      }
    }
    return cells;
  }
};

TEST_P(BlackBarsTest, ALeftClickPaintsOnlyOnThePictureAndARightClickOpensTheMenuOnlyThere) {
  for (const Place& p : GetParam().places) {
    SCOPED_TRACE(p.where);
    std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
    ClickAt(p, kLeft);
    const std::vector<std::pair<int, int>> want =
        p.column == kNone ? std::vector<std::pair<int, int>>{} : std::vector<std::pair<int, int>>{{p.column, p.row}};
    EXPECT_EQ(Painted(), want);

    ClickAt(p, kRight);
    EXPECT_EQ(Editor().mode, p.column == kNone ? edit_mode::kMap : edit_mode::kMainMenu);
    if (Editor().mode == edit_mode::kMainMenu) ClickOnPicture({400, 300}, kRight);
    ASSERT_EQ(Editor().mode, edit_mode::kMap);
  }
}

// A press is the picture's only if it began there: a drag from the picture onto a bar paints
// nothing under the bar's edge, and a press begun on a bar paints nothing when the pointer
// comes onto the picture with the button still down.
TEST_P(BlackBarsTest, APressBelongsToWhereItBegan) {
  for (const Place& bar : GetParam().bars) {
    SCOPED_TRACE(bar.where);
    std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
    const Point middle = OnDesktop({400, 300});
    Mouse(middle.x, middle.y, kLeft);
    At(bar, kLeft);
    At(bar, 0);
    EXPECT_EQ(Painted(), (std::vector<std::pair<int, int>>{{10, 7}}));

    std::memset(game.mission.mapGrid, 0, sizeof game.mission.mapGrid);
    At(bar, kLeft | kRight);
    Mouse(middle.x, middle.y, kLeft | kRight);
    Mouse(middle.x, middle.y, kLeft | kRight);
    EXPECT_EQ(Painted(), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(Editor().mode, edit_mode::kMap);
    Mouse(middle.x, middle.y, 0);
    Mouse(middle.x, middle.y, kLeft);
    EXPECT_EQ(Painted(), (std::vector<std::pair<int, int>>{{10, 7}})) << "a new press on the picture paints";
    Mouse(middle.x, middle.y, 0);
  }
}

// Every other screen of the editor that reads the mouse: a click on a bar neither takes an
// entry nor closes the screen the way a right click does.
TEST_P(BlackBarsTest, ClicksOnTheBarsLeaveEveryEditorScreenAsItWas) {
  const struct {
    const char* name;
    uint8_t mode;
    int state;
  } kScreens[] = {
      {"main menu", edit_mode::kMainMenu, STATE_EDITOR},
      {"block list", edit_mode::kBlockList, STATE_EDITOR},
      {"enemy list", edit_mode::kEnemyList, STATE_EDITOR},
      {"stage settings", edit_mode::kStageSettings, STATE_EDITOR},
      {"save dialog", edit_mode::kSaveDialog, STATE_EDITOR},
      {"slot list", edit_mode::kSlotList, STATE_EDIT_SLOT_SELECT},
      {"chosen slot", edit_mode::kSlotChosen, STATE_EDIT_SLOT_SELECT},
  };
  for (const auto& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    // Reached as a player reaches it, by clicks on the picture.
    ClickOnPicture({400, 300}, kRight);
    ASSERT_EQ(Editor().mode, edit_mode::kMainMenu);
    switch (screen.mode) {
      case edit_mode::kBlockList: ClickOnPicture(MenuEntry(1)); break;
      case edit_mode::kEnemyList: ClickOnPicture(MenuEntry(2)); break;
      case edit_mode::kStageSettings: ClickOnPicture(MenuEntry(3)); break;
      case edit_mode::kSaveDialog: ClickOnPicture(MenuEntry(4)); break;
      case edit_mode::kSlotList:
      case edit_mode::kSlotChosen:
        ClickOnPicture(MenuEntry(5));
        Frame();
        if (screen.mode == edit_mode::kSlotChosen) ClickOnPicture(SlotButton(0));
        break;
      default: break;
    }
    ASSERT_EQ(Editor().mode, screen.mode);
    for (const Place& bar : GetParam().bars) {
      for (uint8_t button : {kLeft, kRight}) {
        ClickAt(bar, button);
        Frame();
        EXPECT_EQ(game.shell.gameState, screen.state) << bar.where << " button " << int{button};
        EXPECT_EQ(Editor().mode, screen.mode) << bar.where << " button " << int{button};
      }
    }
    // Back to the map for the next screen.
    if (screen.state == STATE_EDIT_SLOT_SELECT) {
      if (screen.mode == edit_mode::kSlotChosen) ClickOnPicture({400, 300}, kRight);
      ClickOnPicture(SlotButton(0));
      ClickOnPicture(kNewButton);
      Frame();
    } else if (screen.mode == edit_mode::kSaveDialog) {
      ClickOnPicture(kCancelButton);
      ClickOnPicture({400, 300}, kRight);
    } else {
      for (int i = 0; i < 3 && Editor().mode != edit_mode::kMap; ++i) ClickOnPicture({400, 300}, kRight);
    }
    ASSERT_EQ(game.shell.gameState, STATE_EDITOR);
    ASSERT_EQ(Editor().mode, edit_mode::kMap);
  }
}

INSTANTIATE_TEST_SUITE_P(FullScreen, BlackBarsTest, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
