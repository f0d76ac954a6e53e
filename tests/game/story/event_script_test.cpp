/*
 * Tests the event script player, first through its free helpers (line splitting, leading-number
 * reading, window style by script number, face words) and then through whole scripts. Each script
 * is written into the mission harness's files and created in game.eventPlayer, then stepped frame
 * by frame. The tests check what each command leaves in the player's record, the checkpoint bytes,
 * the mission and the shell. They also check how many frames fades, slides and waits take and how
 * each end mode hands control back. The fixture's Start must run before Step, and a returned
 * script reference is only used while game.eventPlayer still holds it or before the retired
 * objects are deleted.
 */
#include "game/story/event_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/data/game_data.h"
#include "game/data/player.h"
#include "game/story/story_scene.h"
#include "tests/game/mission/mission_harness.h"
#include "tests/game/story/story_fixture.h"

namespace {

using story_test::RunScriptToEnd;
using story_test::ScriptText;
using story_test::WriteScript;

// One input line with the command and argument SplitScriptLine is expected to write for it; name
// labels a failing case.
struct SplitCase {
  const char* name;
  std::string line;
  std::string command;
  std::string argument;
};

TEST(ScriptLineSplit, TabsAndLimits) {
  const std::string longCommand(40, 'c');
  const std::string longArgument(300, 'a');
  // A 40-character command comes back as its first 31 characters and a 300-character argument as
  // its first 255, so an over-long piece is cut rather than written past its buffer.
  const SplitCase cases[] = {
      {"one tab", "talk_1\tこんにちは", "talk_1", "こんにちは"},
      {"run of tabs", "talk_1\t\t\tabc", "talk_1", "abc"},
      {"leading tab", "\tface_1\t笑顔", "face_1", "笑顔"},
      {"no argument", "end", "end", ""},
      {"third piece ignored", "set_se\tevx/a.wav\textra", "set_se", "evx/a.wav"},
      {"empty line", "", "", ""},
      {"only tabs", "\t\t", "", ""},
      {"line end not kept", "end\r\n", "end", ""},
      {"long command cut to its slot", longCommand + "\tx", std::string(31, 'c'), "x"},
      {"long argument cut to its slot", "talk_1\t" + longArgument, "talk_1", std::string(255, 'a')},
  };
  for (const SplitCase& c : cases) {
    char command[kScriptCommandBytes];
    char argument[kScriptArgumentBytes];
    // Both buffers start full of 'X', so a result written without its terminator would show up as
    // trailing X's in the compared string.
    std::memset(command, 'X', sizeof command);
    std::memset(argument, 'X', sizeof argument);
    SplitScriptLine(c.line.c_str(), command, argument);
    EXPECT_EQ(std::string(command), c.command) << c.name;
    EXPECT_EQ(std::string(argument), c.argument) << c.name;
  }
}

// Only leading decimal digits count: "7abc" reads as 7, and "-3" reads as 0 because the minus sign
// stops the reading before any digit.
TEST(ScriptNumbers, LeadingDigitsOnly) {
  EXPECT_EQ(ScriptNumber("12"), 12);
  EXPECT_EQ(ScriptNumber("7abc"), 7);
  EXPECT_EQ(ScriptNumber("abc"), 0);
  EXPECT_EQ(ScriptNumber(""), 0);
  EXPECT_EQ(ScriptNumber("-3"), 0);
}

TEST(ScriptWindowStyle, ByScriptNumber) {
  // Each pair is a script number and whether IsLightWindowScript should return 1 for it; the cases
  // straddle the edges, such as 100 and 101 or 139 and 140, where the answer flips.
  const std::pair<int, int> cases[] = {{1, 1},   {2, 1},   {3, 0},   {4, 1},   {5, 0},   {6, 1},   {9, 1},
                                       {10, 0},  {19, 0},  {71, 0},  {100, 0}, {101, 1}, {109, 1}, {110, 0},
                                       {139, 0}, {140, 1}, {141, 1}, {255, 1}};
  for (const auto& [number, light] : cases) EXPECT_EQ(IsLightWindowScript(number), light) << number;
}

TEST(ScriptFaces, WordsToFaces) {
  // TalkFace maps four words to 1 to 4, and any other word gives 0. DotFace also depends on its
  // first argument: the same word gives 4 with 1 and -1 with 0.
  EXPECT_EQ(TalkFace("笑顔"), 1);
  EXPECT_EQ(TalkFace("驚き"), 2);
  EXPECT_EQ(TalkFace("悩み"), 3);
  EXPECT_EQ(TalkFace("怒り"), 4);
  EXPECT_EQ(TalkFace("通常"), 0);
  EXPECT_EQ(TalkFace("ムッツリ"), 0);
  EXPECT_EQ(DotFace(1, "まんじゅう"), 4);
  EXPECT_EQ(DotFace(0, "まんじゅう"), -1);
  EXPECT_EQ(DotFace(4, "リュネラ"), 2);
  EXPECT_EQ(DotFace(3, "笑顔"), 2);
}

// Every test gets a fresh MissionHarness, which holds the mission state the scripts act on.
class EventScriptTest : public ::testing::Test {
 protected:
  mission_test::MissionHarness h_;

  // Writes the text as script `number` through the harness, creates the player in the given end
  // mode and returns the live script; a second Start replaces the one before it.
  EventScript& Start(int number, const std::string& text, int endMode = kEndModeMission) {
    WriteScript(h_, number, text);
    game.eventPlayer.Create(number, endMode);
    return *game.eventPlayer.get();
  }
  // Writes the confirm value into game.shell.action[1] before each update and stops early once the
  // slot is empty, so no update runs after a script has ended.
  void Step(int frames = 1, int confirm = 0) {
    for (int i = 0; i < frames && game.eventPlayer; ++i) {
      game.shell.action[1] = static_cast<uint8_t>(confirm);
      game.eventPlayer.Update(0);
    }
  }
};

// One command case: script lines, a setUp that seeds the record before the script starts, and a
// check run after it ends.
struct CommandCase {
  const char* name;
  std::vector<const char*> lines;
  std::function<void()> setUp;
  std::function<void()> check;
};

TEST_F(EventScriptTest, CommandsChangeThePlayersState) {
  // Indexes past a table land on its last entry: 99 hits weapons[19], 50 hits items[9], 1000 hits
  // gadgets[19] and 9999 hits checkpoint[511]. set_target_st 3 and set_target_num 1 store one less
  // than their argument.
  const CommandCase cases[] = {
      {"get_bullet on a weapon not owned", {"get_bullet\t3"}, [] { player.weapons[3] = kNotOwned; },
       [] { EXPECT_EQ(player.weapons[3], 1); }},
      {"get_bullet adds one", {"get_bullet\t3"}, [] { player.weapons[3] = 5; }, [] { EXPECT_EQ(player.weapons[3], 6); }},
      {"del_bullet of the last", {"del_bullet\t3"}, [] { player.weapons[3] = 0; },
       [] { EXPECT_EQ(player.weapons[3], kNotOwned); }},
      {"get_ammo", {"get_ammo\t2"}, [] { player.items[2] = kNotOwned; }, [] { EXPECT_EQ(player.items[2], 1); }},
      {"del_ammo", {"del_ammo\t2"}, [] { player.items[2] = 4; }, [] { EXPECT_EQ(player.items[2], 3); }},
      {"get_gadget", {"get_gadget\t4"}, [] { player.gadgets[4] = kNotOwned; }, [] { EXPECT_EQ(player.gadgets[4], 1); }},
      {"del_gadget of the selected last unit",
       {"del_gadget\t4"},
       [] {
         player.gadgets[4] = 1;
         player.selectedGadget = 4;
       },
       [] {
         EXPECT_EQ(player.gadgets[4], kNotOwned);
         EXPECT_EQ(player.selectedGadget, 0);
       }},
      {"del_gadget keeps another selection",
       {"del_gadget\t4"},
       [] {
         player.gadgets[4] = 2;
         player.selectedGadget = 3;
       },
       [] {
         EXPECT_EQ(player.gadgets[4], 1);
         EXPECT_EQ(player.selectedGadget, 3);
       }},
      {"get_item", {"get_item\t200"}, [] { game.files.checkpoint[200] = 7; }, [] { EXPECT_EQ(game.files.checkpoint[200], 8); }},
      {"del_item wraps in 8 bits", {"del_item\t0"}, [] { game.files.checkpoint[0] = 0; }, [] { EXPECT_EQ(game.files.checkpoint[0], 255); }},
      {"set_target_st", {"set_target_st\t3"}, [] {}, [] { EXPECT_EQ(game.files.checkpoint[498], 2); }},
      {"set_target_num", {"set_target_num\t1"}, [] {}, [] { EXPECT_EQ(game.files.checkpoint[499], 0); }},
      {"weapon count past the table is clamped", {"get_bullet\t99"}, [] { player.weapons[19] = 2; },
       [] { EXPECT_EQ(player.weapons[19], 3); }},
      {"item count past the table is clamped", {"get_ammo\t50"}, [] { player.items[9] = 2; },
       [] { EXPECT_EQ(player.items[9], 3); }},
      {"gadget count past the table is clamped", {"del_gadget\t1000"}, [] { player.gadgets[19] = 3; },
       [] { EXPECT_EQ(player.gadgets[19], 2); }},
      {"checkpoint byte past the record is clamped", {"get_item\t9999"}, [] { game.files.checkpoint[511] = 1; },
       [] { EXPECT_EQ(game.files.checkpoint[511], 2); }},
      {"several in one script", {"get_ammo\t0", "get_ammo\t0", "get_gadget\t2"},
       [] {
         player.items[0] = 1;
         player.gadgets[2] = kNotOwned;
       },
       [] {
         EXPECT_EQ(player.items[0], 3);
         EXPECT_EQ(player.gadgets[2], 1);
       }},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    std::string text;
    // Lines are joined with CR LF, the only line end the loader takes, and "end" is appended so
    // each script finishes.
    for (const char* l : c.lines) text += std::string(l) + "\r\n";
    text += "end\r\n";
    // The pause is set first, so the later check proves that "end" in mission mode released it.
    game.mission.paused = 1;
    Start(50, text);
    // RunScriptToEnd counts frames until the script ends, so N acting lines plus "end" must take N
    // + 1 frames; for example, the three-line case must take 4.
    EXPECT_EQ(RunScriptToEnd(), static_cast<int>(c.lines.size()) + 1) << "every one of them acts at once";
    c.check();
    EXPECT_EQ(game.mission.paused, 0);
  }
}

TEST_F(EventScriptTest, FocusSlotOutsideTheTwoIsClamped) {
  // Two frames run both focus lines: 7 is clamped to slot 1, and 0 is slot 0 itself, so both slots
  // end up focused.
  EventScript& s = Start(50, ScriptText({"char_forcus_on\t7", "char_forcus_on\t0", "wait"}));
  Step(2);
  EXPECT_EQ(s.focus(1), 1);
  EXPECT_EQ(s.focus(0), 1);
}

TEST_F(EventScriptTest, TextLinesFadeAndWaitForConfirm) {
  EventScript& s = Start(50, ScriptText({"talk_1\tひとつめ", "talk_2\tふたつめ", "key_wait", "talk_1\tみっつめ", "wait"}));
  Step(1);
  EXPECT_EQ(s.textAlpha(0), 255) << "the first line shows at once";
  EXPECT_EQ(s.currentLine(), 1);
  Step(1);
  EXPECT_EQ(s.currentLine(), 2);
  EXPECT_STREQ(s.textLine(0), "ひとつめ") << "talk_2 keeps line 1";
  EXPECT_STREQ(s.textLine(1), "ふたつめ");
  Step(30);
  EXPECT_EQ(s.currentLine(), 2) << "key_wait holds without confirm";
  Step(1, 1);
  // The count starts at 1 so that the confirm frame itself is part of the 16-frame fade.
  int frames = 1;
  while (s.currentLine() == 2 && frames < 100) {
    Step(1);
    ++frames;
  }
  EXPECT_EQ(frames, 16) << "both lines fade out over 16 frames";
  EXPECT_LE(s.textAlpha(0), 20);
  Step(1);
  EXPECT_STREQ(s.textLine(1), "") << "talk_1 clears line 2";
  EXPECT_STREQ(s.textLine(0), "みっつめ");
  int fadeIn = 1;
  while (s.currentLine() == 3 && fadeIn < 100) {
    Step(1);
    ++fadeIn;
  }
  EXPECT_EQ(fadeIn, 15) << "a later line fades in over 15 frames";
}

TEST_F(EventScriptTest, WindowAndPortraitSlides) {
  EventScript& s = Start(50, ScriptText({"window_load", "window_on", "char1_on", "char2_on", "gra_change\t2", "char_all_off",
                                         "window_off", "wait"}));
  // This first frame runs window_load, which moves on at once; framesOfLine then counts how long
  // each following line holds.
  Step(1);
  auto framesOfLine = [&](int line) {
    int n = 0;
    while (s.currentLine() == line && n < 200) {
      Step(1);
      ++n;
    }
    return n;
  };
  // window_on takes 12 frames to fade the window in, char1_on 21 frames to bring the left portrait
  // to x 20, and char2_on 20 frames to bring the right one to 430.
  EXPECT_EQ(framesOfLine(1), 12);
  EXPECT_EQ(s.windowAlpha(), 255);
  EXPECT_EQ(s.windowShown(), 1);
  EXPECT_EQ(framesOfLine(2), 21);
  EXPECT_EQ(s.slotX(0), 20);
  EXPECT_EQ(framesOfLine(3), 20);
  EXPECT_EQ(s.slotX(1), 430);
  framesOfLine(4);
  EXPECT_EQ(s.alternate(1), 1) << "the right portrait swapped while off screen";
  EXPECT_LT(s.slotX(1), 420);
  framesOfLine(5);
  EXPECT_LT(s.slotX(0), -400);
  // window_off takes 13 frames and leaves the window hidden.
  EXPECT_EQ(framesOfLine(6), 13);
  EXPECT_EQ(s.windowShown(), 0);
}

TEST_F(EventScriptTest, EndModes) {
  // Mission mode clears the pause but leaves alertCountdown alone; briefing mode takes screenTimer
  // from 4 to 5; story-scene mode moves the scene one step on.
  game.mission.paused = 1;
  game.mission.alertCountdown = 300;
  Start(50, ScriptText({"end"}), kEndModeMission);
  EXPECT_EQ(RunScriptToEnd(), 1);
  EXPECT_EQ(game.mission.paused, 0) << "the mission goes on, its alert still running";
  EXPECT_EQ(game.mission.alertCountdown, 300);

  game.shell.screenTimer = 4;
  Start(71, ScriptText({"end"}), kEndModeBriefing);
  EXPECT_EQ(RunScriptToEnd(), 1);
  EXPECT_EQ(game.shell.screenTimer, 5) << "the briefing moves on";

  game.storyScene.Create(1);
  const int step = game.storyScene->step();
  Start(1, ScriptText({"end"}), kEndModeStoryScene);
  // A single Update is used here rather than RunScriptToEnd, so the scene's step is compared after
  // exactly the frame that ran "end".
  game.eventPlayer.Update(0);
  EXPECT_FALSE(game.eventPlayer);
  EXPECT_EQ(game.storyScene->step(), step + 1) << "exactly one step on";
  game.storyScene.Delete();
}

// "end" runs inside the script's own per-frame function: the slot is empty at once, the
// object itself stays until the frame is over.
TEST_F(EventScriptTest, AnEndedScriptLivesUntilTheEndOfTheFrame) {
  const EventScript& s = Start(50, ScriptText({"end"}), kEndModeMission);
  game.eventPlayer.Update(0);
  EXPECT_FALSE(game.eventPlayer);
  EXPECT_EQ(s.lineCount(), 1);  // had "end" freed it, the sanitizer build would stop here
  DeleteRetiredScreenObjects();
}

TEST_F(EventScriptTest, DotFacesAndStorySceneEndWithoutASceneDoNothing) {
  ASSERT_FALSE(game.storyScene);
  // With no story scene present, the dot-face lines and the story-scene end do nothing, yet each
  // still moves on: four lines, four frames.
  Start(2, ScriptText({"dot_face_oruha\t笑顔", "dot_face_tevani\tまんじゅう", "dot_face_pirel\t知らない顔", "end"}),
        kEndModeStoryScene);
  EXPECT_EQ(RunScriptToEnd(), 4);
}

TEST_F(EventScriptTest, DotFacesReachTheStoryScene) {
  game.shell.character = 2;
  game.storyScene.Create(101);
  Start(102, ScriptText({"dot_face_suvel\t驚き", "dot_face_dunami\t笑顔", "dot_face_pirel\tリュネラ", "dot_face_suvel\tないもの", "wait"}),
        kEndModeStoryScene);
  Step(5);
  EXPECT_EQ(game.storyScene->dotFace(0), 1);
  EXPECT_EQ(game.storyScene->dotFace(1), 2);
  EXPECT_EQ(game.storyScene->dotFace(2), 2);
  EXPECT_EQ(game.eventPlayer->currentLine(), 4) << "an unknown word still moves on";
  game.eventPlayer.Delete();
  game.storyScene.Delete();
}

TEST_F(EventScriptTest, AMissingScriptEndsAtOnceAndReleasesThePause) {
  game.mission.paused = 1;
  testing::internal::CaptureStderr();
  // Script 77 is never written, so creating it logs its path to stderr and the script ends within
  // one frame, still releasing the pause.
  game.eventPlayer.Create(77, kEndModeMission);
  EXPECT_EQ(RunScriptToEnd(), 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("evx/77.txt"), std::string::npos) << log;
  EXPECT_EQ(game.mission.paused, 0);
}

TEST_F(EventScriptTest, RunningPastTheLastLineEndsAsEndDoes) {
  std::string full;
  // 256 lines fill every line the loader keeps, so the script runs off its end without ever
  // meeting "end".
  for (int i = 0; i < 256; ++i) full += "fade\r\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {{"empty", ""}, {"cut short", ScriptText({"fade", "set_back"})}, {"every line used", full}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.mission.paused = 1;
    testing::internal::CaptureStderr();
    Start(60, c.text, kEndModeMission);
    EXPECT_GE(RunScriptToEnd(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t at = log.find("evx/60.txt");
    EXPECT_NE(at, std::string::npos) << log;
    // Running past the last line logs the script's path exactly once, however the script ran out.
    EXPECT_EQ(log.find("evx/60.txt", at + 1), std::string::npos) << "one line: " << log;
    EXPECT_EQ(game.mission.paused, 0) << "the mission goes on";
  }
}

TEST_F(EventScriptTest, LoadingKeepsAtMost256LinesAndSplitsLongLines) {
  std::string text;
  // 300 lines are read, but only the first 256 are kept.
  for (int i = 0; i < 300; ++i) text += "fade\r\n";
  EventScript& s = Start(50, text);
  EXPECT_EQ(s.lineCount(), 256);

  std::string longLine = "talk_1\t" + std::string(300, 'a') + "\r\nend\r\n";
  EventScript& t = Start(51, longLine);
  EXPECT_EQ(t.lineCount(), 3) << "a line longer than the buffer continues as the next";
  EXPECT_STREQ(t.command(2), "end");

  EventScript& u = Start(52, "fade\nend\r\n\r\nend\r\n");
  EXPECT_EQ(u.lineCount(), 3) << "only CR LF ends a line";
  EXPECT_STREQ(u.command(0), "fade");
  EXPECT_STREQ(u.command(1), "") << "an empty line holds no command";
  EXPECT_STREQ(u.command(2), "end");
  game.eventPlayer.Delete();
}

TEST_F(EventScriptTest, UnknownWordsAndWaitHold) {
  EventScript& s = Start(50, ScriptText({"nonsense\t1", "end"}));
  // Confirm is held for all 50 frames, which shows that an unknown word is not skipped by a key
  // press.
  Step(50, 1);
  EXPECT_EQ(s.currentLine(), 0);
  game.eventPlayer.Delete();
}

TEST_F(EventScriptTest, WordsMatchOnlyWhole) {
  // Every word that acts at once moves on in its first frame; a word that is not exactly one
  // of the script's words (another case, a suffix too many, a prefix alone) holds its line.
  const char* const atOnce[] = {
      "fade", "load_back", "set_back", "window_load", "set_bgm\tbzx/a.ogg", "stop_bgm", "set_se\tefx/a.wav",
      "load_char_1\tevx/a.png", "load_char_4\tevx/a.png", "dot_face_oruha\t通常", "dot_face_pirel\t笑顔",
      "face_1\t笑顔", "face_2\t驚き", "gra_change\t1", "char_forcus_on\t1", "char_forcus_off\t2",
      "set_target_st\t1", "set_target_num\t1", "get_item\t3", "del_item\t3", "get_bullet\t1", "del_bullet\t1",
      "get_ammo\t1", "del_ammo\t1", "get_gadget\t1", "del_gadget\t1"};
  const char* const holding[] = {"Fade", "fade_", "load_char_5\tevx/a.png", "load_char_\tevx/a.png", "dot_face_\t通常",
                                 "dot_face_nobody\t通常", "face_3\t笑顔", "wait", "End", ""};
  std::vector<std::pair<const char*, int>> cases;
  for (const char* line : atOnce) cases.emplace_back(line, 1);
  for (const char* line : holding) cases.emplace_back(line, 0);
  for (const auto& [line, advanced] : cases) {
    EventScript& s = Start(50, ScriptText({line, "wait"}));
    Step(3);
    EXPECT_EQ(s.currentLine(), advanced) << line;
    game.eventPlayer.Delete();
  }
}

TEST_F(EventScriptTest, ConnectOffWithoutAConnectionEnds) {
  // connect_off with no connection open moves on at once, so both lines take two frames.
  Start(71, ScriptText({"connect_off", "end"}));
  EXPECT_EQ(RunScriptToEnd(), 2);
}

TEST_F(EventScriptTest, RadioCallFillsItsGaugeIn12Frames) {
  EventScript& s = Start(71, ScriptText({"load_char_1\tevx/dunami_mini.png", "connect_on", "wait"}));
  Step(1);
  // The dunami_mini path in slot 0 gives portrait kind 6, which connect_on needs; connect_on then
  // holds for 12 frames and leaves the gauge at 120.
  EXPECT_EQ(s.portraitKind(0), 6);
  int n = 0;
  while (s.currentLine() == 1 && n < 100) {
    Step(1);
    ++n;
  }
  EXPECT_EQ(n, 12);
  EXPECT_EQ(s.connectionGauge(), 120);
  game.eventPlayer.Delete();
}

TEST_F(EventScriptTest, ThirdCharactersPanelLeavesTheSharedGraphSlotAlone) {
  // With character 2 chosen, creating and deleting a script must leave graph slot 84 at the value
  // written before.
  game.shell.character = 2;
  game.shell.graphs[84] = 4321;
  Start(71, ScriptText({"end"}));
  game.eventPlayer.Delete();
  EXPECT_EQ(game.shell.graphs[84], 4321);
}

TEST_F(EventScriptTest, PortraitKindsByPath) {
  // The kind is chosen from the file path. The same mini path that gives kind 6 in slot 0 gives 0
  // in slot 3, because only the first two entries can take the call panel.
  EventScript& s = Start(50, ScriptText({"load_char_1\tevx/tevani.png", "load_char_2\tevx/suvel.png", "load_char_3\tevx/vos.png",
                                         "load_char_4\tevx/dunami_mini.png", "wait"}));
  Step(4);
  EXPECT_EQ(s.portraitKind(0), 1);
  EXPECT_EQ(s.portraitKind(1), 5);
  EXPECT_EQ(s.portraitKind(2), 3);
  EXPECT_EQ(s.portraitKind(3), 0) << "the call panel is only for the first two entries";
  game.eventPlayer.Delete();
}

}  // namespace
