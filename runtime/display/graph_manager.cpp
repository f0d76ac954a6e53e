/*
 * Starts and ends the graph manager and brings graphs back after the display loses them.
 * InitGraphManager resets the graph tables and draw state, selects the front screen with its full
 * area, then starts the fonts; EndGraphManager ends the mask screen, images, graphs and fonts.
 * RestoreAllGraphSurfaces rebuilds each graph's stores, then RefillRestoredGraphs may run
 * RestoreGraphs. RestoreGraphs marks every graph lost, calls the restore callback
 * (RestoreGraphsFromFiles when SetGraphRestoreCallback got null) to reload pixels, and recreates
 * the fonts.
 */
#include "runtime/display/graph_manager.h"

#include <cstring>
#include <string>

#include "runtime/core/log.h"
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_state.h"
#include "runtime/display/font_hooks.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/file/stream.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/image_loader.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_3d.h"
#include "runtime/image/surface_data.h"

namespace rt {
namespace {

// Longest directory the restore reloads from.
constexpr size_t kRestoreDirectoryLimit = 128;
constexpr size_t kRestoreNameLimit = 64;

}  // namespace

int InitGraphManager() {
  GraphManager& manager = GetGraphManager();
  // A second call returns 0 without resetting anything, just as EndGraphManager returns 0 when not
  // initialized.
  if (manager.initialized) return 0;
  LogAdd("グラフィック管理系の初期化を行います\n");
  LogIndentIncrease();

  ResetGraphManager();
  ClearSurface2DTable();
  // The whole draw state is replaced by a default-constructed one, so the fields set below are its
  // only non-default starting values.
  GetDrawState() = DrawState{};
  DrawState& state = GetDrawState();
  state.blendGraph = -1;
  state.textureAddressMode = 3;
  state.zBufferEnable = 0;
  state.zWriteEnable = 0;
  manager.settings.use3D = 1;
  manager.settings.alphaTest = 1;
  state.blendMode = 0;
  state.brightColor = 0xFFFFFF;
  state.drawZ = 0.2f;
  state.zCompareFunc = 4;
  manager.initialized = 1;

  UpdateDrawDiffuseColor();
  // Whether 3D drawing is logged as used follows from whether deleting all 3D surfaces returns 0.
  if (G_D3D_DeleteAllSurface3D() == 0) {
    LogAdd("３Ｄグラフィック描画機能を使用します\n");
  } else {
    LogAdd("３Ｄグラフィック描画機能は使用しません\n");
  }

  manager.settings.colorBitDepth = 0;
  // mask: the mask use flag (1) and the active flag from the mask-screen wanted flag join here
  state.drawScreen = kBackScreen;
  // With drawScreen preset to the back screen, the front screen is selected as a change from it: a
  // refused front screen falls back to the back screen, and no leave step for the front screen's
  // temporary primary runs.
  SetDrawScreenImpl(kFrontScreen);
  int width = 0;
  int height = 0;
  GetGraphSize(kFrontScreen, &width, &height);
  // The full front-screen area is set here, since selecting a target only reapplies the earlier
  // requested area when the target size did not change, and that area was reset with the draw
  // state.
  SetDrawArea(0, 0, width, height);

  StartFonts();
  LogIndentDecrease();
  LogAdd("グラフィック管理系の初期化は正常に終了しました\n");
  return 0;
}

int EndGraphManager() {
  GraphManager& manager = GetGraphManager();
  if (!manager.initialized) return 0;
  EndMaskScreen();
  DeleteAllSoftImages();
  DeleteAllGraph(0);
  EndFonts();
  manager.initialized = 0;
  LogAdd("グラフィック管理系の終了処理は正常に終了しました\n");
  return 0;
}

void SetGraphRestoreCallback(int (*callback)()) {
  GetGraphManager().restoreCallback = callback ? callback : RestoreGraphsFromFiles;
}

int RestoreGraphs() {
  HandleTable<GraphRecord>& table = GetGraphManager().table;
  // Every live slot up to the high-water mark is marked lost; RestoreGraphsFromFiles clears the
  // mark on each graph it handles or skips.
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    if (GraphRecord* record = table.At(slot)) record->lost = 1;
  }
  ClearSurfaceDataRefill();
  if (GetGraphManager().restoreCallback) GetGraphManager().restoreCallback();
  RecreateFonts();
  return 0;
}

int RefillRestoredGraphs() {
  if (!GetGraphManager().initialized || !SurfaceDataRefillDue()) return 0;
  return RestoreGraphs();
}

int RestoreGraphsFromFiles() {
  LogAdd("グラフィックを復帰します\n");
  // The current directory is saved and put back at the end, because each reload switches to the
  // graph's own directory.
  char keptDirectory[kStreamPathSize] = {};
  StreamGetCurrentDir(keptDirectory);

  HandleTable<GraphRecord>& table = GetGraphManager().table;
  GraphImage image{};
  GraphImage alphaImage{};
  // held and the last* values cache one loaded image, so consecutive graphs with the same name,
  // directory and transfer option are blitted from it without loading the file again.
  bool held = false;
  int heldAlpha = 0;
  const GraphRecord* last = nullptr;
  std::string lastName, lastDirectory;
  uint32_t lastOption = 0;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    GraphRecord* record = table.At(slot);
    if (!record || !record->lost || record->name[0] == '\0') continue;
    // Graphs whose directory or name is over its limit are not reloaded; clearing lost drops them
    // from the restore.
    if (std::strlen(record->directory) > kRestoreDirectoryLimit || std::strlen(record->name) > kRestoreNameLimit) {
      record->lost = 0;
      continue;
    }
    // last is null after a failed load, so a graph that follows a failure always loads its file
    // afresh.
    const bool reuse = held && last && lastName == record->name && lastDirectory == record->directory &&
                       lastOption == record->transferOption;
    if (!reuse) {
      if (held) {
        ReleaseGraphImage(&image);
        ReleaseGraphImage(&alphaImage);
        held = false;
      }
      StreamSetCurrentDir(record->directory);
      const int loaded = LoadImageWithAlpha(record->name, nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage,
                                            static_cast<int>(record->transferOption));
      if (loaded < 0) {
        // The graph keeps whatever its surfaces hold.
        record->lost = 0;
        last = nullptr;
        continue;
      }
      held = true;
      // A 0 result passes alphaImage to the blit; any positive result blits the colour image
      // alone.
      heldAlpha = loaded == 0;
      lastName = record->name;
      lastDirectory = record->directory;
      lastOption = record->transferOption;
    }
    // The blit gets a copy of the name rather than a pointer into the record it writes to.
    const std::string name = record->name;
    BltGraphImageToGraph(nullptr, nullptr, nullptr, name.c_str(), 0, &image, heldAlpha ? &alphaImage : nullptr,
                         record->offsetX, record->offsetY, GetGraphRecordHandle(record),
                         static_cast<int>(record->transferOption));
    record->lost = 0;
    last = record;
  }
  if (held) {
    ReleaseGraphImage(&image);
    ReleaseGraphImage(&alphaImage);
  }
  StreamSetCurrentDir(keptDirectory);
  return 0;
}

namespace {

void RestoreGraphStores(GraphRecord* record) {
  if (record->create.use3D) {
    RestoreGraphTextures(record);
  } else {
    // A movie's frames are kept in memory, which a lost display does not take away.
    RestoreGraphSurface2D(record);
  }
}

}  // namespace

int RestoreGraphSurfaces(int graph) {
  GraphRecord* record = GetGraphRecord(graph);
  if (!record) return -1;
  RestoreGraphStores(record);
  return 0;
}

// Surfaces that were lost come back empty: the graphs are filled again from their files
// (graphs in system memory were never lost and keep their pixels), also when the window's
// activation restored the stores before.
int RestoreAllGraphSurfaces() {
  if (!GetGraphManager().initialized) return 0;
  // The primary surfaces come back before the graphs' own stores.
  RestorePrimarySurfaces();
  HandleTable<GraphRecord>& table = GetGraphManager().table;
  for (int slot = 0; slot < table.highWaterMark(); ++slot) {
    if (GraphRecord* record = table.At(slot)) RestoreGraphStores(record);
  }
  // Files are reloaded only when a store came back empty since the last refill.
  RefillRestoredGraphs();
  return 0;
}

}  // namespace rt
