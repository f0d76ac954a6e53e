// The display's global records: the draw state every draw path reads, the current draw
// target, the screen state (mode, rendering path, flags) and the output screens. The display
// layer owns and fills all of them; they live here, on the graphs' floor, because the floors
// below the display read them too: the graphs and their surfaces, the software renderer
// (the first fields of the first three records) and the movies.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/display_device.h"
#include "platform/display/presenter.h"
#include "runtime/image/color_format.h"
#include "runtime/image/graph_table.h"
#include "runtime/image/memimg.h"
#include "runtime/image/rect.h"

namespace platform {
class Window;
}

namespace rt {

// A 4 x 4 matrix, row-major (m[row * 4 + column]), for row vectors multiplied on the left.
struct Matrix4 {
  float m[16] = {};
};

struct DrawState {
  // ---- Read by the software renderer ----
  RECT drawArea{0, 0, 0, 0};        // clip rectangle: left, top inclusive; right, bottom exclusive
  int32_t blendMode = 0;            // 0 none, 1 alpha, 2 add, 3 subtract, 4 multiply
  int32_t blendParam = 0;           // 0..255
  uint32_t brightColor = 0xFFFFFF;  // 0x00RRGGBB; low 24 bits all ones means no change
  int32_t maskScreenInUse = 0;      // drawing goes to the mask work screen

  // ---- The display's own ----
  int32_t drawScreen = kBackScreen;  // kFrontScreen, kBackScreen or a graph handle
  int32_t targetInVideoMemory = 0;
  RECT frontClientRect{0, 0, 0, 0};  // where the front screen lies on the desktop, when drawn there
  float drawAreaF[4] = {};
  // SetDrawArea's arguments as given, applied again at a window move, a target change and a mode
  // switch.
  RECT requestedDrawArea{0, 0, 0, 0};
  int32_t targetWidth = 0;
  int32_t targetHeight = 0;
  // Render settings of the 3D device, set by the graph manager.
  int32_t textureAddressMode = 3;
  int32_t cullEnable = 0;
  int32_t zBufferEnable = 0;
  int32_t zWriteEnable = 0;
  float drawZ = 0.2f;
  int32_t zCompareFunc = 4;
  int32_t drawMode = 0;          // texture filter mode
  int32_t blendGraph = -1;       // graph giving a per-pixel blend factor, -1 none
  int32_t blendGraphBorderParam = 0;
  int32_t blendGraphBorderRange = 0;
  int32_t maskDrawActive = 0;    // the draws save and apply the mask around each draw
  uint32_t transparentColor = 0;  // 0x00RRGGBB made transparent in new graphs: black
  int32_t drawSuppressed = 0;    // while set, setters and draws return 0 at once
  int32_t drawAreaEmpty = 0;     // the draw area has no pixel: draws return 0 at once
  Matrix4 worldMatrix;
  Matrix4 viewMatrix;
  Matrix4 projectionMatrix;
  Matrix4 viewportMatrix;
  Matrix4 combinedMatrix;
  Matrix4 viewRotationMatrix;
};

struct DrawTarget {
  MEMIMG* targetMemImg = nullptr;  // the target's image while drawing goes to software screens
  int32_t drawDisabled = 0;        // set while the target is being changed
  platform::DeviceSurface* targetSurface = nullptr;  // the target's device surface, or null
  int32_t offsetX = 0;             // the target's place inside its surface
  int32_t offsetY = 0;
  MEMIMG* zMemImg = nullptr;       // the target's Z buffer, or null
  MEMIMG targetView{};             // the target when it is a part of a shared store
};

// The images a draw on a prepared device target works on (BeginSoftDrawOnTarget).
struct SoftDrawState {
  RECT drawRect{0, 0, 0, 0};
  MEMIMG* drawImage = nullptr;
  const MEMIMG* drawSourceImage = nullptr;
  // ---- A device target, between BeginSoftDrawOnTarget and EndSoftDrawOnTarget ----
  int32_t directBltFast = 0;  // the draw is one BltFast from the source surface
  platform::DeviceSurface* bltSourceSurface = nullptr;
  RECT bltSourceRect{0, 0, 0, 0};
  platform::DeviceSurface* lockedSurface = nullptr;  // the locked target (or work surface); the BltFast target
  RECT lockedRect{0, 0, 0, 0};
  int32_t targetLocked = 0;
  int32_t targetViaWork = 0;   // the target rectangle was copied to the work surface
  int32_t convertTarget = 0;   // the screen format is one the raster routines do not draw
  RECT workRect{0, 0, 0, 0};   // the draw rectangle on the target surface
  platform::DeviceSurface* workSurface = nullptr;  // where the rectangle is copied back from
  MEMIMG workImage{};
  int32_t sourceLocked = 0;
  int32_t sourceViaWork = 0;
  platform::DeviceSurface* sourceLockedSurface = nullptr;
  MEMIMG sourceImage{};
  // The draw area as it was before the draw: while a prepared draw runs, the area is the
  // prepared rectangle, so that nothing outside it can be drawn on.
  int32_t drawAreaNarrowed = 0;
  RECT savedDrawArea{0, 0, 0, 0};
};

// The processor's packed byte instructions serve the blits' saturating loops; x86-64 always
// has them, so the setting starts on there.
#if defined(__x86_64__) || defined(_M_X64)
constexpr int32_t kMmxAvailableDefault = 1;
#else
constexpr int32_t kMmxAvailableDefault = 0;
#endif

// The way the draws reach the screens, chosen from the screen flags below.
enum class DrawPathKind : int32_t {
  kNoScreen,        // no screens yet: the back end's draws refuse
  kWindowSoftware,  // software screen images the window shows; no display device
  kDeviceSoftware,  // software screen images copied onto the display device's surfaces
  kSurfaces,        // the device's surfaces, drawn on through the software raster routines
  kDevice,          // the device's surfaces with its 3D side (hardware rendering)
};

// The flags the draw path is chosen from (the display device itself is the other input).
enum class ScreenFlag : int32_t {
  kSoftwareRender,         // drawing goes through the software renderer
  kPureSoftware,           // the software display without any display device; lasts for the run
  kDeviceReady,            // display start-up has completed its first screen mode
  kScreenBits,             // the depth of the screen in use
  kSoftwareRenderRequest,  // the program asked for software rendering: the 3D side is not tried
  kDevice3D,               // the device's 3D side started (and has not ended or been let go)
};

// The screen flags and the draw path they choose, as every floor asks about them. The
// display's SetScreenFlag and SetDisplayDevice (display/draw_path.h) are the only writers:
// each changes one input and chooses the path again, so the path never lags behind them.
// The floors outside the display's screen-mode start-up ask the path (Kind and the questions
// after it), not its flags.
class DrawPathState {
 public:
  DrawPathState() = default;
  // The state with one flag changed and the path chosen again.
  DrawPathState With(ScreenFlag flag, int32_t value) const;
  // The state with another display device (null: none) and the path chosen again.
  DrawPathState WithDevice(platform::DisplayDevice* device) const;

  DrawPathKind Kind() const { return kind_; }
  // Every path but the first has screens; without them the back end's draws refuse.
  bool HasScreens() const { return kind_ != DrawPathKind::kNoScreen; }
  // The screens are software images (the software renderer on a screen deeper than 8 bits).
  bool SoftwareScreens() const {
    return kind_ == DrawPathKind::kWindowSoftware || kind_ == DrawPathKind::kDeviceSoftware;
  }
  // The screens are the display device's surfaces.
  bool DeviceScreens() const { return kind_ == DrawPathKind::kSurfaces || kind_ == DrawPathKind::kDevice; }
  // The window shows the software screens itself, with no display device between.
  bool WindowShowsScreens() const { return kind_ == DrawPathKind::kWindowSoftware; }
  // The software renderer was chosen over hardware rendering (on its own screen images or on
  // the device's surfaces): colours are packed in its formats and graphs kept in system
  // memory. A device whose 3D side failed draws in software too, but keeps the device's
  // colours and memory.
  bool SoftwareRendering() const { return HasScreens() && (PureSoftware() || SoftwareRendererSet()); }
  // The device's 3D side draws: graphs may be textures, and the shapes may go to the device.
  bool DeviceRendering() const { return kind_ == DrawPathKind::kDevice; }
  // A screen mode tries the device's 3D side: hardware rendering on a running device, and no
  // request for software rendering.
  bool Tries3D() const { return UsesDevice() && !SoftwareRendererSet() && softwareRenderRequest_ == 0; }
  // The run shows its screens through the display device: one exists and the pure software
  // display is not in use.
  bool UsesDevice() const { return device_ != nullptr && !PureSoftware(); }
  // The display device (the DirectDraw object); null without one.
  platform::DisplayDevice* Device() const { return device_; }
  // The depth of the screen in use: 8, 16 or 32; 0 unset.
  int32_t ScreenBits() const { return screenBits_; }
  // An 8-bit (palette) screen.
  bool PaletteScreen() const { return screenBits_ == 8; }
  // Screens can be made: the software display or a running device.
  bool CanMakeScreens() const { return PureSoftware() || device_ != nullptr; }

  // ---- The flags themselves, for the display's screen-mode start-up ----
  // The software renderer is asked for, whether or not screens exist yet.
  bool SoftwareRendererSet() const { return softwareRender_ != 0; }
  // The run uses no display device at all (the pure software display).
  bool PureSoftware() const { return pureSoftware_ != 0; }
  // Display start-up has completed its first screen mode.
  bool DeviceReady() const { return deviceReady_ != 0; }
  // The program's request for software rendering, as it was given (1: asked for).
  int32_t SoftwareRenderRequest() const { return softwareRenderRequest_; }

 private:
  DrawPathState Chosen() const;

  int32_t softwareRender_ = 0;
  int32_t pureSoftware_ = 0;
  int32_t deviceReady_ = 0;
  int32_t screenBits_ = 0;
  int32_t softwareRenderRequest_ = 0;
  int32_t device3D_ = 0;
  platform::DisplayDevice* device_ = nullptr;
  DrawPathKind kind_ = DrawPathKind::kNoScreen;
};

struct ScreenState {
  // ---- Read by the software renderer ----
  int32_t mmxAvailable = kMmxAvailableDefault;

  // ---- The display's own ----
  // The screen flags, the depth, the display device and the draw path they choose.
  DrawPathState path;
  int32_t screenWidth = 0;         // 0: unset, read as 640
  int32_t screenHeight = 0;        // 0: unset, read as 480
  int32_t refreshRate = 0;         // for full screen; 0 the system's choice
  int32_t requestedBits = 0;       // the depth SetScreenMode asked for; 0 unset, read as 16
  int32_t displayModeChanged = 0;  // the runtime put the display into another mode
  int32_t gdiDisplay = 0;
  int32_t gdiDisplayApplied = -1;
  int32_t useTempPrimary = 0;
  int32_t waitVSync = 0;
  int32_t tablesReady = 0;         // the blend tables are built and start-up has completed
  uint32_t lastModeChangeTime = 0;
  int32_t measuredRefreshRate = -1;
  int32_t frameTimeMs = -1;
  int32_t vsyncSpacingMs = -1;
  int32_t overlayFormat = -1;
  uint64_t flipCount = 0;
  int32_t frontScreenStale = 0;    // the window shows the back screen, not the front screen's image
  platform::Window* window = nullptr;  // the window the screens are shown in
  int32_t clipperMade = 0;
  int32_t exclusiveLevel = 0;      // the cooperative level last set owns the screen
  int32_t useBitBltCopy = 0;       // copies between surfaces go through device contexts (measured)
  uint32_t lastVSyncTime = 0;
  // The window timer that presents the temporary primary: armed, and when it is due.
  int32_t tempPrimaryTimerArmed = 0;
  uint32_t tempPrimaryTimerDue = 0;
};

// Screen format kinds.
constexpr int kScreenFormat565 = 0;
constexpr int kScreenFormat555 = 1;
constexpr int kScreenFormatXRGB = 2;
constexpr int kScreenFormatOther = 3;

struct OutputSurfaces {
  platform::DeviceSurface* primarySurface = nullptr;  // the window (or the screen, with a back buffer)
  platform::DeviceSurface* backSurface = nullptr;     // the back buffer, or an off-screen surface
  platform::DeviceSurface* tempPrimarySurface = nullptr;
  platform::DeviceSurface* workSurface = nullptr;     // system-memory copies for the software draws
  platform::DeviceSurface* workSurface2 = nullptr;
  platform::DeviceSurface* zBufferSurface = nullptr;
  int32_t backImageInSurface = 0;  // the back image lies in the locked back surface
  int32_t memImgScreens = 0;  // the screens are software images
  MEMIMG frontImage{};
  MEMIMG backImage{};
  MEMIMG zImage{};
  DDPixelFormat screenPixelFormat{};
  ColorFormat screenColorFormat{};
  int32_t screenFormatKind = kScreenFormatXRGB;
  platform::Presenter* presenter = nullptr;  // shows the screens in the window; null: nowhere
  std::unique_ptr<platform::Presenter> ownedPresenter;
  std::unique_ptr<platform::DisplayDevice> ownedDevice;  // the device when the runtime made it
};

DrawState& GetDrawState();
DrawTarget& GetDrawTarget();
SoftDrawState& GetSoftDrawState();
ScreenState& GetScreenStateRecord();
OutputSurfaces& GetOutputSurfaces();

// The mask work screen's image; drawing goes there while maskScreenInUse is set. Nothing
// makes a mask screen yet, so it has no pixels.
MEMIMG* GetMaskMemImg();

// Puts every display record back to its program-start state, releasing the screens and the
// presenter (tests, between runs of the runtime).
void ResetDisplayState();

}  // namespace rt
