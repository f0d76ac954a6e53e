// The string draw of the software screens and the device's 2D surfaces: unblended plain text
// goes straight into the target; blended and anti-aliased text is drawn into the font's
// drawing screen first and copied from there with the draw state's blending, so that every
// glyph pixel is blended once.
#include "runtime/display/direct3d.h"
#include "runtime/display/draw_backend.h"
#include "runtime/display/draw_path.h"
#include "runtime/display/mask_screen.h"
#include "runtime/display/output_surfaces.h"
#include "runtime/display/screen_format.h"
#include "runtime/font/font.h"
#include "runtime/font/font_texture.h"
#include "runtime/font/glyph_blit.h"
#include "runtime/image/color_format.h"
#include "runtime/image/display_state.h"
#include "runtime/image/graph_load.h"
#include "runtime/image/memimg.h"
#include "runtime/image/surface_2d.h"
#include "runtime/image/surface_data.h"
#include "runtime/softrender/memimg_fill.h"

namespace rt {

// Returns 0 on success and -1 on failure. Plain direct text onto a device target goes through a
// soft-draw rectangle; on software screens it is written straight into the target or the mask
// image; anything else is drawn into the font's drawing screen and copied back.
int G_DD_DrawString(int x, int y, const char* text, uint32_t color, int font, uint32_t edgeColor, int vertical) {
  if (GetDrawTarget().drawDisabled || !IsGraphicsStarted()) return -1;
  const FontRecord* record = GetFontRecord(font);
  if (!record) return -1;
  // Glyphs cached in textures are drawn by the 3D device's string draw.
  if (record->textureCache) return G_D3D_DrawString(x, y, text, color, font, edgeColor, vertical);
  DrawState& state = GetDrawState();
  const bool antialiased = (record->fontType & kFontTypeAntialias) != 0;
  // Blend mode 0, or mode 1 with parameter 255, counts as unblended.
  const bool unblended = state.blendMode == 0 || (state.blendMode == 1 && state.blendParam == 255);
  const bool direct = CurrentDrawPath().PaletteScreen() || (!antialiased && unblended);
  if (direct && !GetScreenStateRecord().path.SoftwareScreens()) {
    // A device target: the text goes into the target's prepared rectangle.
    SIZE measured{};
    // Measuring first gives the size of the text block, which bounds the rectangle prepared on the
    // device target.
    if (DrawCachedStringToHandle(kStringModeMeasure, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 0, font, 0, -1,
                                 vertical, &measured) < 0) {
      return -1;
    }
    // The sums are taken in 64 bits and clamped, so a right or bottom edge near INT32_MAX cannot
    // overflow.
    const RECT box{x, y, Clamp32(int64_t{x} + measured.cx), Clamp32(int64_t{y} + measured.cy)};
    uint32_t ink = color;
    uint32_t edge = edgeColor;
    // The ink and edge colours are passed by address, so the draw below uses the values the
    // preparation leaves in them.
    if (BeginSoftDrawOnTarget(nullptr, 0, nullptr, &box, 1, &ink, &edge) < 0) return 0;
    const RECT clip = state.drawArea;
    const int drawn = DrawCachedStringToHandle(kStringModeDraw, x, y, 0, 1.0, 1.0, text, ink,
                                               GetSoftDrawState().drawImage, &clip, 0, font, edge, -1, vertical,
                                               nullptr);
    // Ended after every draw, whether or not the draw succeeded.
    EndSoftDrawOnTarget();
    return drawn < 0 ? -1 : 0;
  }
  if (direct) {
    MEMIMG* target = state.maskScreenInUse ? GetMaskMemImg() : GetDrawTarget().targetMemImg;
    const RECT clip = state.drawArea;
    return DrawCachedStringToHandle(kStringModeDraw, x, y, 0, 1.0, 1.0, text, color, target, &clip, 0, font,
                                    edgeColor, -1, vertical, nullptr) < 0
               ? -1
               : 0;
  }

  SIZE block{};
  if (DrawCachedStringToHandle(kStringModeMeasure, 0, 0, 0, 1.0, 1.0, text, 0, nullptr, nullptr, 0, font, 0, -1,
                               vertical, &block) < 0) {
    return -1;
  }
  if (SetupFontCacheToHandle(font) != 0) return -1;
  const Surface2D* surface = GetSurface2D(record->drawScreen);
  SurfaceData* data = surface ? GetSurfaceData(surface->surfaceData) : nullptr;
  // The work image must be a software image with pixels; a device-held drawing screen gives -1.
  if (!data || !data->software || !data->image.pixels) return -1;
  MEMIMG& work = data->image;

  // No return follows between here and the restores at the end, so the bright colour, draw area
  // and colour key are put back on success and on failure alike.
  const uint32_t savedBright = state.brightColor;
  const RECT savedArea = state.drawArea;
  const uint32_t savedKey = work.transparentColor;
  int screenWidth = 0, screenHeight = 0;
  GetScreenSize(&screenWidth, &screenHeight);
  // The work area is the block size cut to the screen size, so text larger than the screen is cut
  // off there.
  RECT workArea{0, 0, block.cx, block.cy};
  const RECT screen{0, 0, screenWidth, screenHeight};
  ClipRectImpl(&workArea, &screen);
  state.drawArea = workArea;
  // The background must differ from every pixel the text puts down (colour-keyed copy).
  uint32_t background = 0;
  // Images with alpha keep background 0 and their own key. Otherwise the background starts from
  // the current key and steps up past both inks. On a 16-bit image with key 0x0000 and text ink
  // 0x0000, it becomes 0x0001, or 0x0002 when the edge ink is 0x0001.
  if (!work.alphaFlag) {
    const GlyphInk ink = MakeGlyphInk(color, edgeColor);
    const uint32_t inks[2] = {GetColorFormatPixel(work.format, ink.textR, ink.textG, ink.textB, 255),
                              GetColorFormatPixel(work.format, ink.edgeR, ink.edgeG, ink.edgeB, 255)};
    const uint32_t pixelMask = MemImgBytesPerPixel(work.kind, work.paletteFlag, work.alphaFlag) == 2 ? 0xFFFFu : ~0u;
    background = savedKey & pixelMask;
    while (background == (inks[0] & pixelMask) || background == (inks[1] & pixelMask)) {
      background = (background + 1) & pixelMask;
    }
    work.transparentColor = background;
  }
  FillMemImg(&work, &workArea, background);
  const int drawn = DrawCachedStringToHandle(kStringModeDraw, 0, 0, 0, 1.0, 1.0, text, color, &work, &workArea, 0,
                                             font, edgeColor, -1, vertical, nullptr);
  int result = -1;
  if (drawn >= 0) {
    state.brightColor = 0xFFFFFF;
    // The copy's area is the block at x, y, clipped to the caller's draw area, so the copy never
    // goes past the original clip.
    RECT area{x, y, Clamp32(int64_t{x} + block.cx), Clamp32(int64_t{y} + block.cy)};
    ClipRectImpl(&area, &savedArea);
    state.drawArea = area;
    DrawingPath().PutPieceByHandle(x, y, record->drawScreen, 1);
    result = 0;
  }
  state.drawArea = savedArea;
  state.brightColor = savedBright;
  work.transparentColor = savedKey;
  return result;
}

}  // namespace rt
