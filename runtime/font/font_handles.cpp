/*
 * Creates, looks up, re-creates and deletes font records held in one global handle table, and
 * keeps the default font in step with its settings. CreateFontToHandle fills in defaults, claims a
 * slot and check value, and makes the platform font through a chain of face and charset
 * fall-backs. It then sizes square glyph cells and gives the font a texture cache when the 3D
 * device offers the needed formats, or else a one-column memory cache. Every failure after the
 * record is inserted goes through FailCreate to DestroyFont, which deletion, DeleteAllFonts and
 * RecreateAllFonts also use. RecreateAllFonts puts each font back in its own slot with its own
 * check value.
 */
#include "runtime/font/font.h"

#include <cstring>
#include <memory>

#include "platform/text/glyph_source.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/font/font_device.h"
#include "runtime/font/font_texture.h"

namespace rt {
namespace {

// The one instance behind GetFontState: the handle table, the check counter, the default font's
// handle and settings, and the cache size setting are all read from here.
FontState g_fonts;

// This platform's system code page; the Hangul character set is the default only where it
// is 949.
constexpr int kOemCodePage = 932;
// 932 differs from 949, so every -1 charset index resolves to kFontCharsetShiftJis.
constexpr int kHangulCodePage = 949;
// The system's default Japanese face; the glyph source maps it to the installed Gothic.
constexpr char kDefaultFaceName[] = "ＭＳ ゴシック";
constexpr int kWeightPerThickness = 100;
constexpr int kCellWidthAlign = 8;
// The memory cache aims at this many pixels (cell width squared per cell).
constexpr int kMemoryCacheBudget = 0x50000;
constexpr int kMemoryCacheMinCells = 20;
// A cache bigger than this is refused as an allocation failure: the sizes come from the
// caller, and the cell fields are 16 bits wide.
constexpr int64_t kMaxCacheBytes = int64_t{1} << 28;
// Metrics or an edge size above this fail the create before ComputeFontCellSize runs, which keeps
// a cell side at most 4096 + 2 + 8192, rounded up to 12296.
constexpr int kMaxCellWidth = 4096;

int PlatformCharset(int charsetIndex) {
  switch (charsetIndex) {
    case kFontCharsetShiftJis:
      return platform::kCharsetShiftJis;
    case kFontCharsetHangul:
      return platform::kCharsetHangul;
    default:
      return platform::kCharsetDefault;
  }
}

// A null face is sent as an empty name. The released pointer is owned by the record, and
// DestroyFont deletes it.
platform::GlyphFont* TryCreateFont(const char* face, int size, int thickness, int italic, int charset) {
  platform::FontRequest request;
  request.faceName = face ? face : "";
  request.height = size;
  request.weight = thickness * kWeightPerThickness;
  request.italic = italic != 0;
  request.charset = charset;
  return platform::GetGlyphSource().CreateFont(request).release();
}

// Frees everything a record holds and the record itself, and empties its slot.
void DestroyFont(int slot) {
  // An empty slot is a no-op, which lets DeleteAllFonts walk every slot.
  FontRecord* record = g_fonts.table.At(slot);
  if (!record) return;
  delete record->font;
  record->font = nullptr;
  if (record->cacheBuffer) MemFree(record->cacheBuffer);
  record->cacheBuffer = nullptr;
  // A pending screen was already deleted by the graph layer; its handle is stale.
  if (record->drawScreen != -1 && !record->drawScreenPending) font_device::DeleteDrawScreen(record->drawScreen);
  record->drawScreen = -1;
  if (record->edgeCacheGraph != -1) font_device::DeleteCacheGraph(record->edgeCacheGraph);
  // A pending cache graph was deleted by the graph layer already.
  if (record->cacheGraph != -1 && !record->cacheGraphPending) font_device::DeleteCacheGraph(record->cacheGraph);
  record->edgeCacheGraph = -1;
  record->cacheGraph = -1;
  if (record->glyphImage.pixels) MemFree(record->glyphImage.pixels);
  record->glyphImage.pixels = nullptr;
  ReleaseGlyphCache(record->cache);
  // Called while the record is still in the table and allocated; the slot is emptied and the
  // memory freed only after it.
  NotifyHandleDeleted(record);
  g_fonts.table.Remove(slot);
  MemFree(record);
}

// Always returns -1, so create paths can return it directly; the check value is zeroed before the
// teardown.
int FailCreate(int slot) {
  if (FontRecord* record = g_fonts.table.At(slot)) record->check = 0;
  DestroyFont(slot);
  return -1;
}

// The platform font of a request, with the fall-backs of a named and of the default face.
platform::GlyphFont* CreatePlatformFont(FontRecord* record, const char* faceName, int charsetIndex) {
  // A named face tries the requested charset, then the default, then Shift-JIS, and its name is
  // kept in the record even when all three fail. Without a name, the default face is tried with
  // the request, then upright with the default charset, then with no face name at all; the
  // record's face name then stays empty from the zeroed allocation.
  const int charset = PlatformCharset(charsetIndex);
  platform::GlyphFont* font = nullptr;
  if (faceName && faceName[0]) {
    std::strncpy(record->faceName, faceName, kFontFaceNameSize - 1);
    record->faceName[kFontFaceNameSize - 1] = '\0';
    font = TryCreateFont(faceName, record->size, record->thickness, record->italic, charset);
    if (!font) font = TryCreateFont(faceName, record->size, record->thickness, record->italic, platform::kCharsetDefault);
    if (!font) font = TryCreateFont(faceName, record->size, record->thickness, record->italic, platform::kCharsetShiftJis);
    if (!font) LogAdd("指定のフォントの作成に失敗しました\n");
    return font;
  }
  font = TryCreateFont(kDefaultFaceName, record->size, record->thickness, record->italic, charset);
  if (!font) font = TryCreateFont(kDefaultFaceName, record->size, record->thickness, 0, platform::kCharsetDefault);
  if (!font) font = TryCreateFont(nullptr, record->size, record->thickness, 0, platform::kCharsetDefault);
  if (!font) LogAdd("フォントの作成に失敗しました\n");
  return font;
}

// Lays out one column of square cells, cw pixels each, at 1 bit per pixel for font type 0 and 8
// otherwise. With cw 24 and no size setting, 0x50000 / 576 gives 568 cells if kGlyphCellMax
// allows. That makes a 24 x 13632 page with (24 + 7) / 8 = 3 row bytes, 40896 bytes in all.
int SetupMemoryCache(FontRecord* record) {
  const int cw = record->cellWidth;
  const int cells = MemoryCacheCellCount(cw, g_fonts.cacheSizeSetting);
  record->cacheBitsPerPixel = record->fontType == 0 ? 1 : 8;
  record->cache.cellCount = cells;
  record->cellsPerColumn = cells;
  record->pageWidth = cw;
  record->pageHeight = cells * cw;
  record->cacheRowBytes = (cw * record->cacheBitsPerPixel + 7) / 8;
  const int64_t bytes = int64_t{record->pageHeight} * record->cacheRowBytes;
  // Not cleared: a glyph clears its cell's rows before it is rendered into them, and no
  // cell is read before that.
  record->cacheBuffer = bytes <= kMaxCacheBytes ? static_cast<uint8_t*>(RT_ALLOC(static_cast<size_t>(bytes))) : nullptr;
  if (!record->cacheBuffer) {
    return LogAdd("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
  }
  return 0;
}

}  // namespace

FontState& GetFontState() { return g_fonts; }

// The width is rounded up to a multiple of 8 but never kept below the even height. With max width
// 13, height 16 and an edge of size 2: 13 + 2 + 4 = 19 rounds to 24 and the height is 20, giving
// 24 x 20. With 5 and 21 and no edge: the width is 8, the height 22, and the width becomes 22, no
// longer a multiple of 8.
void ComputeFontCellSize(int maxCharWidth, int height, int fontType, int edgeSize, int* cellWidth,
                         int* cellHeight) {
  const int edge = (fontType & kFontTypeEdge) ? 2 * edgeSize : 0;
  int width = maxCharWidth + 2 + edge;
  width = (width + kCellWidthAlign - 1) / kCellWidthAlign * kCellWidthAlign;
  int h = height + edge;
  if (h & 1) ++h;
  if (width < h) width = h;
  *cellWidth = width;
  *cellHeight = h;
}

// An explicit setting is taken as it is, and the 20-cell floor applies only to the budget path;
// both are capped at kGlyphCellMax. A cell width of 200 gives 327680 / 40000 = 8, raised to 20.
int MemoryCacheCellCount(int cellWidth, int cacheSizeSetting) {
  int cells;
  if (cacheSizeSetting > 0) {
    cells = cacheSizeSetting;
  } else {
    cells = kMemoryCacheBudget / (cellWidth * cellWidth);
    if (cells < kMemoryCacheMinCells) cells = kMemoryCacheMinCells;
  }
  return cells > kGlyphCellMax ? kGlyphCellMax : cells;
}

int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charsetIndex,
                       int edgeSize, int italic, int slot, int check) {
  if (font_device::DirectDrawObjectMissing()) return -1;

  if (fontType == -1) fontType = 0;
  // An edge size of 2 or more forces the edge type even when fontType lacked it. The test runs
  // before the -1 default is applied, and a size of 1 does not set it.
  if (edgeSize > 1) fontType |= kFontTypeEdge;
  if (size == -1) size = kDefaultFontSize;
  if (thickness == -1) thickness = kDefaultFontThickness;
  if (edgeSize == -1) edgeSize = kDefaultEdgeSize;
  if (edgeSize < 0) edgeSize = 0;
  if (charsetIndex == -1) charsetIndex = kOemCodePage == kHangulCodePage ? kFontCharsetHangul : kFontCharsetShiftJis;

  HandleTable<FontRecord>& table = g_fonts.table;
  if (slot != -1) {
    // An explicit slot must be in range and empty; RecreateAllFonts uses this to put a font back
    // where it was.
    if (slot < 0 || slot >= kFontSlots || table.At(slot)) return -1;
  } else {
    slot = table.FirstFreeSlot();
    if (slot < 0) return LogAddFormat("作成できるフォントハンドル数 %d の限界を超えました", kFontSlots);
  }

  // Zeroed, so fields not set below (the face name, the pending flags) start at 0, and an unnamed
  // font keeps an empty face name.
  auto* record = static_cast<FontRecord*>(RT_ALLOC_ZERO(sizeof(FontRecord)));
  if (!record) return LogAdd("フォント管理用メモリ領域の確保に失敗しました\n");
  table.Insert(slot, record);
  // The table's own counter is not used: a font re-created in place keeps its check value.
  if (check != -1) {
    record->check = static_cast<uint32_t>(check) % kHandleCheckCount;
  } else {
    record->check = g_fonts.checkCounter;
    g_fonts.checkCounter = (g_fonts.checkCounter + 1) % kHandleCheckCount;
  }
  const int handle = table.HandleAt(slot);

  // Set before any failure path: DestroyFont deletes only handles other than -1, and the zeroed
  // record would otherwise name handle 0.
  record->drawScreen = -1;
  record->cacheGraph = -1;
  record->edgeCacheGraph = -1;
  // Anti-aliasing is dropped on 8-bit screens before the type is stored and used for the cell and
  // cache layout.
  if (font_device::ScreenColorBits() == 8) fontType &= ~kFontTypeAntialias;
  record->edgeSize = edgeSize;
  record->fontType = fontType;
  record->size = size;
  record->thickness = thickness;
  record->italic = italic;
  record->space = 0;
  // Glyphs are cached in textures on the 3D device with its 4:4:4:4 and 1:5:5:5 formats.
  record->textureCache = CanCacheGlyphsInTextures();

  record->font = CreatePlatformFont(record, faceName, charsetIndex);
  if (!record->font) return FailCreate(slot);

  const platform::TextMetrics& metrics = record->font->Metrics();
  if (metrics.tmMaxCharWidth > kMaxCellWidth || metrics.tmHeight > kMaxCellWidth ||
      ((fontType & kFontTypeEdge) && edgeSize > kMaxCellWidth)) {
    LogAdd("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle");
    return FailCreate(slot);
  }
  ComputeFontCellSize(metrics.tmMaxCharWidth, metrics.tmHeight, fontType, edgeSize, &record->cellWidth,
                      &record->cellHeight);
  record->ascent = metrics.tmAscent;

  if (record->textureCache) {
    const TextureCachePage page = ComputeTextureCachePage(record->cellWidth, g_fonts.cacheSizeSetting);
    record->pageWidth = page.width;
    record->pageHeight = page.height;
    record->cache.cellCount = page.cells;
    // CellOrigin divides cell positions by this to place cells column by column.
    record->cellsPerColumn = page.height / record->cellWidth;
    record->cacheGraphPending = 1;
    if (page.cells > 0 && SetupFontCacheToHandle(handle) == 0) {
      if (AllocateGlyphImage(record) != 0) {
        LogAdd("文字キャッシュ処理用メモリの確保に失敗しました\n");
        return FailCreate(slot);
      }
    } else {
      LogAdd("テクスチャ文字キャッシュの作成に失敗しました\n");
      // A graph made before the failure goes; the memory cache takes over.
      if (record->cacheGraph != -1) font_device::DeleteCacheGraph(record->cacheGraph);
      record->cacheGraph = -1;
      record->cacheGraphPending = 0;
      record->textureCache = 0;
    }
  }
  if (!record->textureCache) {
    if (SetupMemoryCache(record) != 0) return FailCreate(slot);
    // The drawing screen (a screen-sized image) is made when blended or anti-aliased text
    // first needs it: most fonts never draw that way, and the default font is made anew at
    // every change of its size or weight.
    record->drawScreenPending = 1;
  }

  if (InitFontCache(handle) != 0) {
    LogAdd("フォント管理用メモリ領域の確保に失敗しました\n");
    return FailCreate(slot);
  }
  // Stored after defaulting, so RefreshDefaultFont and RecreateAllFonts see the resolved index.
  record->charsetIndex = charsetIndex;
  record->deletedFlag = nullptr;
  return handle;
}

int DeleteFontToHandle(int font) {
  if (!g_fonts.table.Find(font)) return -1;
  DestroyFont(HandleSlot(font));
  return 0;
}

FontRecord* GetFontRecord(int font) { return g_fonts.table.Find(font); }

int CheckFontHandleValid(int font) { return GetFontRecord(font) ? 1 : 0; }

int GetFontSizeToHandle(int font) {
  const FontRecord* record = GetFontRecord(font);
  return record ? record->size : -1;
}

int GetFontStateToHandle(char* faceName, int* size, int* thickness, int font) {
  const FontRecord* record = GetFontRecord(font);
  if (!record) return -1;
  // Copies the full kFontFaceNameSize bytes, so the caller's buffer must hold that many.
  if (faceName) std::memcpy(faceName, record->faceName, kFontFaceNameSize);
  if (size) *size = record->size;
  if (thickness) *thickness = record->thickness;
  return 0;
}

int SetFontSpaceToHandle(int space, int font) {
  FontRecord* record = GetFontRecord(font);
  if (!record) return -1;
  record->space = space;
  return 0;
}

int SetFontDeleteFlag(int font, int* flag) { return SetHandleDeleteFlag(g_fonts.table, font, flag); }

int GetDefaultFontHandle() { return g_fonts.defaultFont; }

// Keeps the default font when every stored setting matches; otherwise deletes and remakes it. The
// edge size is passed only for the edge type; otherwise -1 lets CreateFontToHandle apply its
// default. If creation fails, the default handle becomes -1 and setting the space returns without
// effect.
int RefreshDefaultFont() {
  const DefaultFontSettings& d = g_fonts.defaults;
  if (const FontRecord* record = GetFontRecord(g_fonts.defaultFont)) {
    if (std::strcmp(record->faceName, d.faceName) == 0 && record->fontType == d.fontType &&
        record->size == d.size && record->thickness == d.thickness && record->charsetIndex == d.charsetIndex &&
        record->edgeSize == d.edgeSize && record->italic == d.italic) {
      return 0;
    }
    DeleteFontToHandle(g_fonts.defaultFont);
  }
  g_fonts.defaultFont = CreateFontToHandle(d.faceName[0] ? d.faceName : nullptr, d.size, d.thickness, d.fontType,
                                           d.charsetIndex, (d.fontType & kFontTypeEdge) ? d.edgeSize : -1,
                                           d.italic, -1, -1);
  SetFontSpaceToHandle(d.space, g_fonts.defaultFont);
  return 0;
}

// The face name argument is ignored; with graphics not started, nothing changes and -1 is
// returned.
int SetDefaultFontState(const char* /*faceName*/, int size, int thickness) {
  if (font_device::DirectDrawObjectMissing()) return -1;
  g_fonts.defaults.size = size == -1 ? kDefaultFontSize : size;
  g_fonts.defaults.thickness = thickness == -1 ? kDefaultFontThickness : thickness;
  RefreshDefaultFont();
  return 0;
}

// Unlike SetDefaultFontState, this does not check for graphics before refreshing.
int SetFontSizeImpl(int size) {
  g_fonts.defaults.size = size == -1 ? kDefaultFontSize : size;
  RefreshDefaultFont();
  return 0;
}

int SetFontThicknessImpl(int thickness) {
  g_fonts.defaults.thickness = thickness == -1 ? kDefaultFontThickness : thickness;
  RefreshDefaultFont();
  return 0;
}

void ResetDefaultFontSettings() {
  g_fonts.defaults = DefaultFontSettings{};
  g_fonts.defaults.charsetIndex = kOemCodePage == kHangulCodePage ? kFontCharsetHangul : kFontCharsetShiftJis;
}

int DeleteAllFonts() {
  for (int slot = 0; slot < kFontSlots; ++slot) DestroyFont(slot);
  return 0;
}

// The default font's settings are copied out before DeleteAllFonts frees its record, and the font
// is then made again. With no default font, the built-in size and thickness are used and every
// other setting keeps its -1 default.
int InitFontSystem() {
  if (font_device::DirectDrawObjectMissing()) return -1;
  LogAdd("フォントの初期化を行います\n");
  LogIndentIncrease();
  char face[kFontFaceNameSize] = "";
  int size = -1, thickness = -1, fontType = -1, charsetIndex = -1, edgeSize = -1, italic = 0;
  if (const FontRecord* record = GetFontRecord(g_fonts.defaultFont)) {
    std::memcpy(face, record->faceName, sizeof face);
    size = record->size;
    thickness = record->thickness;
    fontType = record->fontType;
    charsetIndex = record->charsetIndex;
    edgeSize = record->edgeSize;
    italic = record->italic;
  } else {
    size = kDefaultFontSize;
    thickness = kDefaultFontThickness;
  }
  DeleteAllFonts();
  g_fonts.defaultFont =
      CreateFontToHandle(face[0] ? face : nullptr, size, thickness, fontType, charsetIndex, edgeSize, italic, -1, -1);
  LogIndentDecrease();
  LogAdd("フォントの初期化は正常に終了しました\n");
  return 0;
}

// Every setting, the space and the check value are copied before DestroyFont frees the record. The
// font is then made again in the same slot with the same check, and the owner's flag is moved onto
// the new record.
int RecreateAllFonts() {
  for (int slot = 0; slot < kFontSlots; ++slot) {
    FontRecord* record = g_fonts.table.At(slot);
    if (!record) continue;
    char face[kFontFaceNameSize];
    std::memcpy(face, record->faceName, sizeof face);
    const int size = record->size, thickness = record->thickness, fontType = record->fontType;
    const int charsetIndex = record->charsetIndex, edgeSize = record->edgeSize, italic = record->italic;
    const int space = record->space;
    const int check = static_cast<int>(record->check);
    // The font lives on under its handle, so its owner is not told of a deletion; only a
    // font that cannot be made again counts as deleted.
    int* ownerFlag = record->deletedFlag;
    record->deletedFlag = nullptr;
    DestroyFont(slot);
    const int handle = CreateFontToHandle(face[0] ? face : nullptr, size, thickness, fontType, charsetIndex,
                                          edgeSize, italic, slot, check);
    if (handle == -1) {
      if (ownerFlag) *ownerFlag = 1;
      continue;
    }
    SetFontSpaceToHandle(space, handle);
    GetFontRecord(handle)->deletedFlag = ownerFlag;
  }
  return 0;
}

}  // namespace rt
