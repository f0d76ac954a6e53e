/*
 * Draws one software image onto another at the same size. It rejects unusable inputs, clips the
 * source rectangle to the draw area and the destination, and fills a BlitJob with offset pointers
 * and a blend context. It then runs the raster loop picked from ChooseBlend's result. FormOf gives
 * the SrcForm that both ChooseBlend and BlendIndex take. The run path, which skips transparent
 * runs by the source's run table, is taken only for an unclipped draw with transparentFlag exactly
 * 1 and a valid table.
 */
#include "runtime/softrender/blit_memimg.h"

#include <algorithm>

#include "runtime/image/blend_graph.h"
#include "runtime/image/display_state.h"
#include "runtime/softrender/raster_loops.h"

namespace rt {
namespace {

using soft::Rules;
using soft::SrcForm;
using soft::Transp;

// A palette wins over an alpha channel; any kind other than XRGB maps to a 16-bit form, and
// BlitMemImg only passes 565 or XRGB images.
SrcForm FormOf(const MEMIMG* image) {
  if (image->kind == kMemImgKindXRGB) {
    return image->paletteFlag ? SrcForm::k32Palette : (image->alphaFlag ? SrcForm::k32Alpha : SrcForm::k32);
  }
  return image->paletteFlag ? SrcForm::k16Palette : (image->alphaFlag ? SrcForm::k16Alpha : SrcForm::k16);
}

}  // namespace

void BlitMemImg(MEMIMG* dest, const MEMIMG* src, int x, int y, int transparentFlag, const MEMIMG* blendImage,
                const KeySpans* keySpans, int spanX, int spanY) {
  if (dest == nullptr || src == nullptr || dest->pixels == nullptr || src->pixels == nullptr) return;
  if (src->kind != dest->kind || dest->paletteFlag || dest->alphaFlag) return;
  if (src->kind != kMemImgKind565 && src->kind != kMemImgKindXRGB) return;
  if (src->paletteFlag && src->paletteTable == nullptr) return;
  // The blend image is read at source coordinates, so it must cover the whole source.
  if (blendImage != nullptr &&
      (blendImage->pixels == nullptr || blendImage->width < src->width || blendImage->height < src->height)) {
    return;
  }

  // Clipped to the draw area and to the destination itself.
  const DrawState& state = GetDrawState();
  const int64_t clipLeft = std::max(state.drawArea.left, 0);
  const int64_t clipTop = std::max(state.drawArea.top, 0);
  const int64_t clipRight = std::min(state.drawArea.right, dest->width);
  const int64_t clipBottom = std::min(state.drawArea.bottom, dest->height);
  // The max() keeps clamp's lower bound at or below its upper bound when the area is empty.
  // Example: dest width 80, x = -10, source width 30 gives left 0, right 20, w 20, and ox 10
  // source pixels skipped.
  const int64_t left = std::clamp<int64_t>(x, clipLeft, std::max(clipLeft, clipRight));
  const int64_t top = std::clamp<int64_t>(y, clipTop, std::max(clipTop, clipBottom));
  const int64_t right = std::clamp<int64_t>(int64_t{x} + src->width, left, std::max(left, clipRight));
  const int64_t bottom = std::clamp<int64_t>(int64_t{y} + src->height, top, std::max(top, clipBottom));
  const int w = static_cast<int>(right - left);
  const int h = static_cast<int>(bottom - top);
  if (w <= 0 || h <= 0) return;
  const int64_t ox = left - x, oy = top - y;

  const SrcForm form = FormOf(src);
  // The run table describes whole source rows, so the run path needs the full source visible.
  const bool runPath =
      transparentFlag == 1 && src->runTableValid && src->runTable != nullptr && w == src->width && h == src->height;
  const soft::BlendChoice choice =
      soft::ChooseBlend(Rules::kSameSize, form, state.blendMode, state.blendParam, state.brightColor,
                        blendImage != nullptr, !runPath, GetScreenStateRecord().mmxAvailable != 0);
  if (!choice.draw) return;

  soft::BlitJob job{};
  const int destBytes = soft::DestBytes(form);
  const int srcBytes = soft::SrcBytes(form);
  // Source and destination offsets are scaled by bytes per pixel; the blend image offset uses ox
  // unscaled, one byte per pixel.
  job.dst = dest->pixels + top * dest->pitch + left * destBytes;
  job.src = src->pixels + oy * src->pitch + ox * srcBytes;
  job.graph = blendImage ? blendImage->pixels + oy * blendImage->pitch + ox : nullptr;
  job.width = w;
  job.height = h;
  job.dstPitch = dest->pitch;
  job.srcPitch = src->pitch;
  job.graphPitch = blendImage ? blendImage->pitch : 0;
  job.runs = src->runTable;
  // The run table holds width plus kRunTableRowSlack entries for each source row.
  job.runsEnd = src->runTable ? src->runTable + (int64_t{src->width} + kRunTableRowSlack) * src->height : nullptr;
  // Key spans are used only when they were built for the same key colour and the source rows fit
  // inside them; the span origin moves by the clip offset as well.
  if (transparentFlag != 0 && !runPath && keySpans != nullptr && keySpans->key == src->transparentColor &&
      spanX >= 0 && spanY >= 0 && int64_t{spanY} + src->height <= keySpans->height) {
    job.spans = keySpans;
    job.spanLeft = static_cast<int>(ox + spanX);
    job.spanTop = static_cast<int>(oy + spanY);
  }
  const uint32_t bright = state.brightColor;
  job.context.param = static_cast<uint32_t>(std::clamp(state.blendParam, 0, 255));
  // The bright colour is split into its bytes, lowest first.
  job.context.bright[0] = bright & 0xFF;
  job.context.bright[1] = (bright >> 8) & 0xFF;
  job.context.bright[2] = (bright >> 16) & 0xFF;
  job.context.key = src->transparentColor;
  job.context.palette = src->paletteTable;
  job.context.graphTable = BlendGraphTable;

  const Transp transp = runPath ? Transp::kRunOpaque : (transparentFlag != 0 ? Transp::kTest : Transp::kNone);
  const size_t index = soft::BlendIndex(choice.form, choice.mode, choice.graph, choice.white, transp, choice.special);
  // A null loop draws nothing.
  const soft::BlitFn fn = soft::ActiveRasterLoops()->blit(runPath, index);
  if (fn) fn(job);
}

}  // namespace rt
