/*
 * Turns each window event into the runtime's reaction. HandleWindowEvent dispatches on the event
 * type to handlers that keep the shared window session up to date and call into the display,
 * movie, input and network code; the session covers the active, closing and destroyed flags, the
 * client rectangle, the wheel and the mode-change flags. Key and character events become codes
 * that CharCodeOfKeyDown and CharCodeOfChar work out, giving -1 for anything to drop, and that are
 * pushed into the character-code buffer. Closing destroys the window, posts a quit and marks the
 * window ended. A display change the runtime cannot follow posts a close, at most once.
 */
#include "platform/text/codepage.h"
#include "platform/window/window.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime_state.h"
#include "runtime/core/startup/graphics_startup.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/core/startup/window_mode.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/graph_manager.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_flip.h"
#include "runtime/display/screen_mode.h"
#include "runtime/image/display_state.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/input/input_devices.h"
#include "runtime/input/key_input.h"
#include "runtime/movie/movie.h"
#include "runtime/net/network.h"

namespace rt {
namespace {

using platform::WindowEventType;

// The colour depth at which the runtime cannot go on after a display change.
constexpr int kRefusedColorBits = 24;

// Pairs a virtual key with the control code its key-down types; CharCodeOfKeyDown searches the
// table in order.
struct KeyCharCode {
  int virtualKey;
  int code;
};

// Keys that type a control code into the character-code buffer.
constexpr KeyCharCode kKeyCharCodes[] = {
    {platform::kVkDelete, 16}, {platform::kVkLeft, 29}, {platform::kVkRight, 28},
    {platform::kVkUp, 30},     {platform::kVkDown, 31},
};

WindowSettings& Settings() { return GetWindowState().settings; }
WindowSession& Session() { return GetWindowState().session; }

void PostToWindow(WindowEventType type) {
  platform::WindowEvent event;
  event.type = type;
  platform::GetWindowSystem().PostEvent(event);
}

// A negative code is the "nothing to type" answer of the CharCodeOf functions and is dropped; any
// other code is cut to one byte for the buffer.
void PushCharCodeFromWindow(int code) {
  if (code < 0) return;
  PushCharCode(static_cast<uint8_t>(code));
}

// What the system tells a window while destroying it.
void OnDestroy() {
  LogAdd("ウインドウが破棄されようとしています\n");
  Session().destroyed = 1;
  LogAdd("ソフトを終了する準備が整いました\n");
  PostToWindow(WindowEventType::kQuit);
  GetWindowState().windowEnded = 1;
}

// The window is destroyed only while one is still held, so a second close neither destroys it
// again nor repeats the quit OnDestroy posts; ending reason 4 is set only when no other reason is
// recorded.
void OnClose() {
  LogAdd("ウインドウを閉じようとしています\n");
  WindowSession& s = Session();
  if (s.window) {
    platform::GetWindowSystem().DestroyWindow(s.window);
    s.window = nullptr;
    OnDestroy();
  }
  RuntimeState& runtime = GetRuntimeState();
  if (runtime.ending == 0) runtime.ending = 4;
}

void OnActivate(bool activated) {
  WindowSession& s = Session();
  s.active = activated;
  // During creation only the active flag is recorded; restoring, pausing and re-acquiring wait
  // until creation has ended.
  if (s.creating) return;
  if (activated) {
    RestoreAllSurface2D();
    RestoreAllSurface3D();
    // In window mode a changed desktop mode needs the whole graphics device rebuilt; otherwise
    // only the emptied stores are refilled and movies resumed.
    if (Settings().windowMode && IsDisplayModeChanged()) {
      RecreateGraphicsDevice();
    } else {
      // The stores that came back empty get their graphs' pixels again.
      RefillRestoredGraphs();
      ResumeAllMovies();
    }
    ReacquireInputDevices();
    RequestImeReset();
  } else if (!Settings().windowMode && IsDisplayModeChanged()) {
    // The window system takes the full screen away and gives it back itself; the software
    // display has no device object to keep, so nothing waits for a restore here.
    ReleaseDirectDrawObject();
  } else {
    PauseAllMovies();
    ReacquireInputDevices();
  }
  ApplyPadVibration();
}

void OnPaint() {
  WindowSession& s = Session();
  if (!Settings().windowMode || !s.window) return;
  s.painting = 1;
  // Fills the client area black when RepaintWindow reports nothing drawn; the painting flag marks
  // the repaint while it runs.
  if (!RepaintWindow()) s.window->FillBlack();
  s.painting = 0;
}

void OnSize(int sizeKind) {
  WindowSession& s = Session();
  // Maximising never resizes: in window mode, when changes are allowed and no switch or creation
  // is under way, it only requests a mode change. Every other size kind refits the window to the
  // scaled client size.
  if (sizeKind == platform::kSizeMaximised) {
    if (Settings().windowMode && Settings().modeChangeAllowed && !s.modeChangeInProgress &&
        !s.creating) {
      s.modeChangeRequest = 1;
    }
    return;
  }
  FitWindowToClientSize();
}

void OnDisplayChange(int width, int height, int colorBits) {
  if (!Settings().windowMode) return;
  // A change to exactly the current screen size and colour depth needs nothing.
  if (width == ScreenWidth() && height == ScreenHeight() && colorBits == GetScreenStateRecord().path.ScreenBits()) {
    return;
  }
  WindowSession& s = Session();
  // The runtime carries on when the desktop is at least the screen's size and not 24-bit. For
  // example, a 1920x1080 32-bit desktop under a 640x480 screen rebuilds the device and sets
  // displayChangeSeen, which ends ChangeWindowModeImpl's wait.
  if (colorBits != kRefusedColorBits && width >= ScreenWidth() && height >= ScreenHeight()) {
    ReleaseAllMovieStreams();
    SetupScreenColorFormat();
    RecreateGraphicsDevice();
    ResumeAllMovies();
    s.displayChangeSeen = 1;
    return;
  }
  LogAdd("復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
  LogAdd("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
  // The closing flag keeps the close posted at most once, however many display changes follow.
  if (!s.closing) {
    s.closing = 1;
    PostToWindow(WindowEventType::kClose);
  }
}

void OnDropFile(const std::string& path) {
  std::vector<std::string>& files = DroppedFiles();
  // Paths beyond kMaxDroppedFiles are not kept.
  if (files.size() < static_cast<size_t>(kMaxDroppedFiles)) files.push_back(path);
}

}  // namespace

int CharCodeOfKeyDown(int virtualKey) {
  for (const KeyCharCode& k : kKeyCharCodes) {
    if (k.virtualKey == virtualKey) return k.code;
  }
  return -1;
}

// Newline becomes carriage return. Bytes from space upward pass unchanged, including every byte at
// 0x80 and above. Of the control codes only 8, 9, 13, 16 and 27 pass; any other gives -1.
int CharCodeOfChar(int ch) {
  if (ch == '\n') return '\r';
  if (ch >= ' ') return ch;
  switch (ch) {
    case 8:
    case 9:
    case 13:
    case 16:
    case 27:
      return ch;
    default:
      return -1;
  }
}

// Keeps the client size and moves its origin, so a 640x480 client moved to (100,50) becomes
// {100,50,740,530}. Then the front screen's rectangle and the draw area that depend on it are
// updated.
void OnWindowMove(int x, int y) {
  WindowSession& s = Session();
  platform::Rect size = s.window ? s.window->ClientRect() : s.clientRect;
  s.clientRect = {x, y, x + size.Width(), y + size.Height()};
  UpdateFrontScreenClientRect();
  ReapplyDrawArea();
}

void HandleWindowEvent(const platform::WindowEvent& event) {
  WindowSession& s = Session();
  switch (event.type) {
    case WindowEventType::kActivate:
      OnActivate(event.a != 0);
      break;
    case WindowEventType::kPaint:
      OnPaint();
      break;
    case WindowEventType::kMove:
      // Moves during a mode switch are ignored; the switch sets the client rectangle itself.
      if (Settings().windowMode && !s.modeChangeInProgress) OnWindowMove(event.a, event.b);
      break;
    case WindowEventType::kSize:
      OnSize(event.a);
      break;
    case WindowEventType::kClose:
      OnClose();
      break;
    case WindowEventType::kDisplayChange:
      OnDisplayChange(event.a, event.b, event.c);
      break;
    case WindowEventType::kKeyDown:
      PushCharCodeFromWindow(CharCodeOfKeyDown(event.a));
      break;
    case WindowEventType::kChar:
      // Only the low byte of a character event is used.
      PushCharCodeFromWindow(CharCodeOfChar(event.a & 0xFF));
      break;
    case WindowEventType::kText:
      // Typed text arrives as UTF-8; the buffer takes the code page 932 bytes one by one.
      for (unsigned char byte : platform::Utf8ToShiftJis(event.text)) {
        PushCharCodeFromWindow(CharCodeOfChar(byte));
      }
      break;
    case WindowEventType::kSysChar:
      // A system character of carriage return requests a mode change, if changes are allowed.
      if (event.a == '\r' && Settings().modeChangeAllowed) s.modeChangeRequest = 1;
      break;
    case WindowEventType::kTextEditing:
      HandleImeMessage(event.text.c_str(), event.a);
      break;
    case WindowEventType::kMouse:
      // In full screen with the cursor meant to be hidden, each mouse event hides it again.
      if (!Settings().windowMode && !s.mouseVisible) {
        platform::GetWindowSystem().SetCursorVisible(false);
      }
      break;
    case WindowEventType::kWheel:
      // Each wheel event counts one step by its sign, whatever its size, and only over the
      // picture; GetMouseWheelImpl reads the sum and clears it.
      if (PointerOverScreen()) s.wheel += event.a > 0 ? 1 : -1;
      break;
    case WindowEventType::kDropFile:
      OnDropFile(event.text);
      break;
    case WindowEventType::kSocket:
      ProcessSocketEvent(event.a, event.b);
      break;
    case WindowEventType::kQuit:
    case WindowEventType::kOther:
      break;
  }
}

}  // namespace rt
