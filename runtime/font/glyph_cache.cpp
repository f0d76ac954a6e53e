/*
 * Keeps a font's glyph cache: a fixed ring of cells plus a paged code table mapping each character
 * to the cell holding it. CacheGlyphs claims the next ring cell for each character, evicting
 * whatever it held, renders the glyph into the memory-cache rows or into a level buffer stored
 * into the texture graph, and records its metrics. InitFontCache must run before caching, and
 * SetupFontCacheToHandle makes the pending draw screen and cache graph. Allocation or glyph fetch
 * failures during rendering end the program; a missing font, cache or buffer returns null.
 */
#include <cstring>

#include "platform/text/glyph_source.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime_state.h"
#include "runtime/font/font.h"
#include "runtime/font/font_device.h"
#include "runtime/font/font_texture.h"
#include "runtime/font/glyph_render.h"

namespace rt {
namespace {

// Texture glyphs are rendered as one byte of levels per pixel before they become texels.
constexpr int kLevelBitsPerPixel = 8;

// The code-table entry of a character, its page made if need be; null when it cannot be.
GlyphCodeEntry* CodeEntry(GlyphCache& cache, int codeIndex) {
  GlyphCodeEntry*& page = cache.codePages[codeIndex / kGlyphCodePageSize];
  // Pages are made on demand and zeroed, so every entry starts uncached.
  if (!page) page = static_cast<GlyphCodeEntry*>(RT_ALLOC_ZERO(sizeof(GlyphCodeEntry) * kGlyphCodePageSize));
  return page ? &page[codeIndex % kGlyphCodePageSize] : nullptr;
}

void ReleaseCodePages(GlyphCache& cache) {
  for (GlyphCodeEntry*& page : cache.codePages) {
    MemFree(page);
    page = nullptr;
  }
}

// Takes the next cell for a character, forgetting the character it held before; null when
// the code table has no room for the character.
GlyphCell* ClaimCell(GlyphCache& cache, int codeIndex) {
  GlyphCodeEntry* entry = CodeEntry(cache, codeIndex);
  if (!entry) return nullptr;
  GlyphCell* cell = &cache.cells[cache.nextCell];
  // Evicts the ring's occupant: its code entry is cleared so a later lookup caches it again.
  if (cell->used && cell->codeEntry) {
    cell->codeEntry->cached = 0;
    cell->codeEntry->cell = nullptr;
  }
  // A character cached again drops its older cell, which would otherwise later forget it.
  if (entry->cached && entry->cell && entry->cell != cell) {
    entry->cell->used = 0;
    entry->cell->codeEntry = nullptr;
  }
  entry->cached = 1;
  entry->cell = cell;
  cell->used = 1;
  cell->codeEntry = entry;
  // Metrics are reset so a glyph that returns early keeps zeros.
  cell->xOffset = 0;
  cell->yOffset = 0;
  cell->advance = 0;
  cell->blackBoxWidth = 0;
  cell->blackBoxHeight = 0;
  return cell;
}

void CacheOneGlyph(FontRecord* record, GlyphCell* cell, const CharRecord& character) {
  const int cw = record->cellWidth;
  // The edge widens the advance on both sides, only for edge fonts.
  const int edge = (record->fontType & kFontTypeEdge) ? record->edgeSize : 0;
  const bool texture = record->textureCache != 0;
  // The texture cache builds the cell in a levels buffer, the memory cache in its own rows.
  uint8_t* levels = nullptr;
  uint8_t* cellRows;
  int rowBytes, bitsPerPixel;
  if (texture) {
    // One zeroed level byte per pixel of a cell width square.
    levels = static_cast<uint8_t*>(RT_ALLOC_ZERO(static_cast<size_t>(cw) * cw));
    if (!levels) FatalExit("アンチエイリアス文字取得用バッファの確保に失敗しました");
    cellRows = levels;
    rowBytes = cw;
    bitsPerPixel = kLevelBitsPerPixel;
  } else {
    // Cell rows start at position x cell width rows; cleared so uncovered pixels stay empty.
    cellRows = record->cacheBuffer + static_cast<size_t>(cell->position) * cw * record->cacheRowBytes;
    rowBytes = record->cacheRowBytes;
    bitsPerPixel = record->cacheBitsPerPixel;
    std::memset(cellRows, 0, static_cast<size_t>(cw) * rowBytes);
  }
  // Frees the level buffer on every return, including the early blank one.
  struct LevelsOwner {
    uint8_t* p;
    ~LevelsOwner() { MemFree(p); }
  } owner{levels};

  const platform::GlyphFormat format =
      (record->fontType & kFontTypeAntialias) ? platform::GlyphFormat::kGray17 : platform::GlyphFormat::kBitmap1;
  // Two-byte characters put the lead byte high: 0x82, 0xA0 gives 0x82A0.
  const uint32_t code = character.bytes[1] ? (uint32_t{character.bytes[0]} << 8) | character.bytes[1]
                                           : character.bytes[0];
  platform::GlyphMetrics metrics;
  // Called without a buffer to learn the size the glyph needs.
  const int size = record->font->GetGlyph(code, format, &metrics, nullptr, 0);
  if (size < 0) FatalExit("GetGlyphOutline 関数が失敗しました");
  // Set before the blank check so spaces still advance the pen.
  cell->advance = static_cast<int16_t>(metrics.cellIncX + 2 * edge);
  if (IsBlankCharacter(character) || size == 0 || metrics.blackBoxX <= 0 || metrics.blackBoxY <= 0) return;

  auto* buffer = static_cast<uint8_t*>(RT_ALLOC(static_cast<size_t>(size)));
  if (!buffer) FatalExit("アンチエイリアス文字取得用バッファの確保に失敗しました");
  if (record->font->GetGlyph(code, format, &metrics, buffer, static_cast<size_t>(size)) < 0) {
    FatalExit("GetGlyphOutline 関数が失敗しました");
  }
  const GlyphBitmap glyph{buffer, platform::GlyphRowBytes(format, metrics.blackBoxX), metrics.blackBoxX,
                          metrics.blackBoxY, format};
  // ascent - originY places the glyph's top as a row offset below the cell's top.
  const CellGlyphBox box = RenderGlyphToCell(glyph, record->fontType, edge, cw, record->ascent - metrics.originY,
                                             cellRows, rowBytes, bitsPerPixel);
  MemFree(buffer);
  if (texture) StoreTextureGlyph(record, *cell, levels, rowBytes);
  cell->xOffset = static_cast<int16_t>(metrics.originX);
  cell->yOffset = static_cast<int16_t>(box.yOffset);
  cell->blackBoxWidth = static_cast<int16_t>(box.width);
  cell->blackBoxHeight = static_cast<int16_t>(box.height);
}

}  // namespace

int InitFontCache(int font) {
  FontRecord* record = GetFontRecord(font);
  if (!record) return -1;
  GlyphCache& cache = record->cache;
  // Made anew: a texture cache that could not be made leaves a memory cache of another size.
  ReleaseGlyphCache(cache);
  // One extra cell with position -1 lies past the ring; nextCell wraps by cellCount and never
  // reaches it.
  cache.cells = static_cast<GlyphCell*>(RT_ALLOC_ZERO(sizeof(GlyphCell) * static_cast<size_t>(cache.cellCount + 1)));
  if (!cache.cells) return -1;
  for (int i = 0; i < cache.cellCount; ++i) cache.cells[i].position = i;
  cache.cells[cache.cellCount].position = -1;
  cache.nextCell = 0;
  return 0;
}

void ReleaseGlyphCache(GlyphCache& cache) {
  ReleaseCodePages(cache);
  MemFree(cache.cells);
  cache.cells = nullptr;
}

GlyphCell* CacheGlyphs(int font, int count, const CharRecord* records) {
  if (font_device::DrawSuppressed() || font_device::DirectDrawObjectMissing()) return nullptr;
  FontRecord* record = GetFontRecord(font);
  if (!record || !record->font || record->cache.cellCount <= 0 || !record->cache.cells) return nullptr;
  // Texture caches need the staging image, memory caches the cell buffer.
  if (record->textureCache ? !record->glyphImage.pixels : !record->cacheBuffer) return nullptr;
  GlyphCache& cache = record->cache;
  GlyphCell* last = nullptr;
  for (int i = 0; i < count; ++i) {
    GlyphCell* cell = ClaimCell(cache, GlyphCodeIndex(records[i]));
    // Cells cached before the failure stay cached.
    if (!cell) return nullptr;
    CacheOneGlyph(record, cell, records[i]);
    last = cell;
    // With cellCount 4 and nextCell 3 the ring wraps to 0, so a fifth character replaces the
    // first.
    cache.nextCell = (cache.nextCell + 1) % cache.cellCount;
  }
  return last;
}

int SetupFontCacheToHandle(int font) {
  FontRecord* record = GetFontRecord(font);
  if (!record) return -1;
  if (record->drawScreenPending) {
    record->drawScreenPending = 0;
    // The pending flag is cleared first and its address passed along, so the screen maker can set
    // it again.
    const int screen = font_device::CreateDrawScreen((record->fontType & kFontTypeAntialias) ? 1 : 0,
                                                     &record->drawScreenPending);
    if (screen == -1) {
      LogAdd("フォント用描画スクリーンの作成に失敗しました\n");
      // Still pending: the next use tries again.
      record->drawScreenPending = 1;
      record->drawScreen = -1;
      return -1;
    }
    record->drawScreen = screen;
  }
  // While the graph is pending each call retries it.
  if (record->cacheGraphPending && SetupTextureCacheGraph(font) != 0) return -1;
  return 0;
}

}  // namespace rt
