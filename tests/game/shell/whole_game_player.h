// A seeded random player over the whole game: the game's own start and frame loop on the
// platform doubles over the built data set, from a fresh user data folder, with keys held as a
// person holds them (taps, holds of 0.2-2 s, combinations, the menu and talk keys), the mission
// random player's keys inside missions, and in the stage editor the mouse: moves, clicks,
// right-clicks, drags and the wheel, in a window or in full screen at a player's desktop sizes
// (the picture scaled, with black bars). The silent sound output is pulled by the virtual clock
// as the game's own is without a device, so sounds and music end in their time. Each play
// starts from one of a few starting points, made by the game's own save code or the shared
// fixtures, and after every frame checks what must always hold:
// - never stuck: within 600 frames something moves on: the state, a menu's cursor, and on a
//   screen that animates by itself (a mission, a talk, a scene) its own progress (the player's
//   place and action, the pause menu, the talk's line and window, the scene's step, the music a
//   goal or a game over waits for), elsewhere the screen shown;
// - an idle player rests: standing free in a mission with no key held (but the pause key), its
//   place stays as it is and the figure drawn for it stands over its point, through a pause;
// - the live graphs, sounds and fonts stay bounded: no screen change leaves its own behind;
// - the user files never become unreadable, a file the start made unreadable is replaced only
//   after the player agreed, and no user file disappears;
// - the play ends with Escape held, and the frame loop ends at once on whatever screen it is.
// A play is a function of its start, its seed and its input: a failure names the three and the
// frame, and the input log is kept as a replay that plays the same frames again.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace whole_game {

// One frame of input: the player's keys (the mission random player's bits, KeyHand), the
// pointer on the game's screen (its place in the platform's coordinates is worked out from the
// window or the full screen), the mouse buttons held and the wheel turned.
struct FrameInput {
  uint16_t keys = 0;
  int16_t mouseX = 0, mouseY = 0;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right
  int8_t wheel = 0;
  bool escape = false;
  bool operator==(const FrameInput&) const = default;
};

// A starting point: its name and how its user files are made before the game starts.
struct Start {
  std::string name;
  // Makes the user files through the game's own code, in an earlier run of the game (started
  // and ended before the play's own start, in the same user data folder).
  std::function<void()> make;
  bool fullScreen = false;
  // The title's rows the play seeks out more often than chance would, one after the other on
  // each visit of the title (none: no row).
  std::vector<int> titleRows;
  // An archive of the data set left out of the game's folder ("": none): the game stops on its
  // file or version error screen, which the play watches for a while and leaves by Escape.
  std::string missingArchive;
  // In full screen, the desktop when the display offers no mode of the screen's size: the
  // picture is scaled over it with black bars (0: the display takes 800 x 600).
  int desktopWidth = 0, desktopHeight = 0;
};
// "fresh", "three saves", "near the endings", "second story unlocked", "editor stages",
// "unreadable files", "third story saved", "full screen editor", "full screen editor 1920x1080",
// "full screen editor 1280x1024", "trial cleared VR records disagree", "no picture archive",
// "no patch archive".
const std::vector<Start>& Starts();
const Start* StartNamed(const std::string& name);

struct Play {
  std::string start;
  uint32_t seed = 0;
  std::vector<FrameInput> inputs;  // every frame's input, from the first frame
  int frames = 0;
  int failureFrame = 0;  // the frame (from 1) whose check failed; 0: none
  std::string failure;
  std::string ending;                  // "escape on state 12", "quit by the title menu"
  std::map<int, long> framesInState;   // frames spent in each game state (-1: the unreadable-file question)
  std::vector<std::string> fileWrites;  // "data/save1.dat in state 12" (in order, once each)
  int peakGraphs = 0, peakSounds = 0, peakFonts = 0;
  bool failed() const { return failureFrame != 0; }
  // "three saves, seed 7, frame 1234: nothing moved on for 600 frames (...)"
  std::string Report() const;
};

// Plays from the start for `frames` frames of random input, then holds Escape; stops at the
// first failed check. dataSet: the folder of the built data set's archives.
Play PlayRandomly(const Start& start, uint32_t seed, int frames, const std::string& dataSet);
// Plays stored input again from the start and seed with the same checks.
Play Replay(const Start& start, uint32_t seed, const std::vector<FrameInput>& inputs, const std::string& dataSet,
            const std::function<void(int)>& afterFrame = nullptr);

// A game state's name for the reports ("title", "briefing map", ...).
std::string StateName(int state);
// What the game shows now, in a line.
std::string Describe();

// A replay as text: "start <name>", "seed <n>", then a line a run of frames,
// "<frames> <keys> <x> <y> <buttons> <wheel>" with the keys as letters (LRUDZXCAWSG, '-' for
// none, 'E' for Escape). '#' lines are notes.
std::string FormatReplay(const Play& play);
struct StoredReplay {
  std::string start;
  uint32_t seed = 0;
  std::vector<FrameInput> inputs;
};
bool ParseReplay(const std::string& text, StoredReplay* out);
// The stored replays' folder in the source tree.
std::string ReplayFolder();
// Writes the play's replay into `folder` (made when missing); the file's path.
std::string WriteReplay(const Play& play, const std::string& folder);

}  // namespace whole_game
