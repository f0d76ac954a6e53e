// Depth-buffered triangles: triangles per second for small (16 px), medium (64 px) and
// full-screen triangles in each span family on 800 x 600 screens of 32 and 16 bits. The
// untextured ones run beside pixman's triangle rasteriser filling the same triangles with
// a solid colour (through a one-bit mask, sampled at pixel centres as ours are, or, as
// ".../pixman_a8", an antialiasing eight-bit one; with an operator that leaves every pixel
// outside the triangle alone) and beside SDL2's geometry renderer (its software renderer
// on a surface over the same screen), which fills them with the same solid or per-vertex
// colours; the directly textured ones beside SDL2's geometry renderer mapping the same
// texture (nearest texel, no blending) with the same texture coordinates, untinted or
// tinted by the same vertex colours. Cases run as "Polygons<bits>/<family>/<size>/ours",
// ".../pixman" and ".../sdl", so the closing ratio table gives each peer's time over ours.
//
// Neither peer does depth, and neither divides by w per pixel: SDL maps the texture
// affinely. On the triangles of the other families every vertex has the same w, so the
// texels are the same and the work is comparable. The perspective family gives its
// vertices different w: ours then divides once per pixel, as it must to find the
// perspective-correct texel, and SDL draws the same pixels from other (affine) texels. Its
// "PerspectiveZ" twin measures that division: the same span loop (a Z buffer that hides
// nothing puts every pixel through it) over triangles whose w changes along x ("ours",
// one division per pixel) and over the same triangles with w changing along y instead
// (".../undivided": w is fixed along each span, so the loop divides once per span).
//
// Before timing, each case draws a few of its triangles one at a time onto a screen of one
// colour and counts the pixels that changed ("px_per_triangle"): like work touches about
// as many pixels, and a peer that touches pixels outside the triangle, or leaves much of it
// untouched, fails its case.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/runtime/softrender/changed_pixels.h"
#include "runtime/image/display_state.h"
#include "runtime/image/memimg.h"
#include "runtime/softrender/poly_triangle.h"

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kTexture = 64;

struct Size {
  const char* name;
  float edge;  // 0: the triangle covering the screen's lower-left half
  int perRound;
};
constexpr Size kSizes[] = {{"16px", 16.0f, 400}, {"64px", 64.0f, 100}, {"FullScreen", 0.0f, 1}};

// How the vertices' w varies: the same for all three, or along x or y (1 / w from 0.5 to 1.5).
enum class Depth { kFlat, kAlongX, kAlongY };

struct Family {
  const char* name;
  int form;  // -1 none (the white stand-in), 0 direct, 1 direct with alpha, 2 palettised
  int vertexColour;
  int mode;
  Depth depth;
  bool zBuffer;  // a Z buffer that hides nothing
};
constexpr Family kFamilies[] = {
    {"Untextured/Plain", -1, 0, 0, Depth::kFlat, false},
    {"Untextured/Tinted", -1, 1, 0, Depth::kFlat, false},
    {"Direct/Plain", 0, 0, 0, Depth::kFlat, false},
    {"Direct/Tinted", 0, 1, 0, Depth::kFlat, false},
    {"Direct/Perspective", 0, 0, 0, Depth::kAlongX, false},
    {"Direct/PerspectiveZ", 0, 0, 0, Depth::kAlongX, true},
    {"DirectAlpha/Plain", 1, 0, 1, Depth::kFlat, false},
    {"DirectAdd/Tinted", 0, 1, 2, Depth::kFlat, false},
    {"Palette/Plain", 2, 0, 0, Depth::kFlat, false},
    {"Palette/Tinted", 2, 1, 0, Depth::kFlat, false},
};

// How many triangles of a case are counted, each alone.
constexpr size_t kCountedTriangles = 4;

struct Scene {
  rt::MEMIMG screen{}, zBuffer{}, textures[3]{};
  pixman_image_t* pScreen = nullptr;
  pixman_image_t* solid = nullptr;
  SDL_Surface* sScreen = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* sdlTexture = nullptr;  // the direct texture
  explicit Scene(int kind) {
    rt::CreateMemImg(&screen, kScreenW, kScreenH, kind);
    std::memset(screen.pixels, 0, static_cast<size_t>(screen.pitch) * kScreenH);
    rt::CreateZBufferMemImg(&zBuffer, kScreenW, kScreenH);
    std::memset(zBuffer.pixels, 0xFF, static_cast<size_t>(zBuffer.pitch) * kScreenH);
    std::mt19937 rng(3);
    for (int form = 0; form < 3; ++form) {
      rt::MEMIMG& t = textures[form];
      rt::InitMemImg(&t, kTexture, kTexture, -1, 0, kind, form == 2, form == 1, 0);
      for (uint8_t& b : t.palette) b = static_cast<uint8_t>(rng());
      const int bytes = rt::MemImgBytesPerPixel(kind, form == 2, form == 1);
      for (int y = 0; y < kTexture; ++y) {
        for (int x = 0; x < kTexture; ++x) {
          const uint32_t v = static_cast<uint32_t>(rng());
          std::memcpy(t.pixels + y * t.pitch + x * bytes, &v, static_cast<size_t>(bytes));
        }
      }
    }
    pScreen = pixman_image_create_bits(kind == 1 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, kScreenW, kScreenH,
                                       reinterpret_cast<uint32_t*>(screen.pixels), screen.pitch);
    const pixman_color_t colour{0xC000, 0x8000, 0x4000, 0xFFFF};
    solid = pixman_image_create_solid_fill(&colour);
    const uint32_t sdlFormat = kind == 1 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    sScreen = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels, kScreenW, kScreenH, SDL_BITSPERPIXEL(sdlFormat),
                                                 screen.pitch, sdlFormat);
    renderer = SDL_CreateSoftwareRenderer(sScreen);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormatFrom(textures[0].pixels, kTexture, kTexture,
                                                             SDL_BITSPERPIXEL(sdlFormat), textures[0].pitch, sdlFormat);
    sdlTexture = SDL_CreateTextureFromSurface(renderer, direct);
    SDL_FreeSurface(direct);
    SDL_SetTextureBlendMode(sdlTexture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(sdlTexture, SDL_ScaleModeNearest);
  }

  // The pixels changed per triangle by draw(i), over the first few triangles of count,
  // each drawn alone.
  double ChangedPerTriangle(size_t count, const std::function<void(size_t)>& draw) {
    const size_t n = std::min(count, kCountedTriangles);
    int64_t changed = 0;
    for (size_t i = 0; i < n; ++i) changed += bench_support::PixelsChangedBy(screen, [&] { draw(i); });
    return static_cast<double>(changed) / static_cast<double>(n);
  }
};

Scene& GetScene(int kind) {
  static Scene wide(1), narrow(0);
  return kind == 1 ? wide : narrow;
}

// Random triangles of the size, the same for every run; depth decides the vertices' w.
std::vector<rt::VertexTriple> Triangles(const Size& size, Depth depth) {
  std::vector<rt::VertexTriple> out;
  std::mt19937 rng(11);
  const auto v = [&](float x, float y, float u, float t) {
    // rhw (the plane the spans step) linear in x or in y, so that along y it is fixed along
    // every span.
    const float rhw = depth == Depth::kAlongX   ? 0.5f + x / kScreenW
                      : depth == Depth::kAlongY ? 0.5f + y / kScreenH
                                                : 1.0f;
    return rt::PolygonVertex{x, y, 0.5f, rhw, static_cast<uint32_t>(rng()) | 0xFF000000u, u, t};
  };
  if (size.edge == 0.0f) {
    out.push_back({{v(0, 0, 0, 0), v(0, kScreenH, 0, 0.99f), v(kScreenW, kScreenH, 0.99f, 0.99f)}});
    return out;
  }
  for (int i = 0; i < size.perRound; ++i) {
    const float x = static_cast<float>(rng() % static_cast<unsigned>(kScreenW - size.edge));
    const float y = static_cast<float>(rng() % static_cast<unsigned>(kScreenH - size.edge));
    out.push_back({{v(x, y, 0, 0), v(x + size.edge, y + size.edge * 0.3f, 0.99f, 0.2f),
                    v(x + size.edge * 0.4f, y + size.edge, 0.3f, 0.99f)}});
  }
  return out;
}

pixman_triangle_t ToPixman(const rt::VertexTriple& t) {
  const auto p = [](const rt::PolygonVertex& v) {
    return pixman_point_fixed_t{pixman_double_to_fixed(v.x), pixman_double_to_fixed(v.y)};
  };
  return pixman_triangle_t{p(t.v[0]), p(t.v[1]), p(t.v[2])};
}

// Ours drawing the family's triangles, under the family's draw state.
class Ours {
 public:
  Ours(Scene& scene, const Family& family) : scene_(scene), family_(family) {
    rt::DrawState& d = rt::GetDrawState();
    d.drawArea = RECT{0, 0, kScreenW, kScreenH};
    d.blendMode = family.mode;
    d.blendParam = 160;
    d.brightColor = 0xFFFFFF;
    texture_ = family.form < 0 ? nullptr : &scene.textures[family.form];
    z_ = family.zBuffer ? &scene.zBuffer : nullptr;
  }
  void operator()(const rt::VertexTriple& t) const {
    rt::DrawPolygonTriangleMemImg(&scene_.screen, z_, texture_, &t, 0, nullptr, 0, 0, family_.vertexColour, 0);
  }

 private:
  Scene& scene_;
  const Family& family_;
  const rt::MEMIMG* texture_;
  rt::MEMIMG* z_;
};

// Ours over the triangles of the family, with depth as given (the family's, or another for
// the undivided twin).
void RegisterOurs(int kind, const std::string& name, const Family& family, const Size& size, Depth depth) {
  benchmark::RegisterBenchmark(name.c_str(), [kind, family, size, depth](benchmark::State& state) {
    Scene& scene = GetScene(kind);
    const std::vector<rt::VertexTriple> triangles = Triangles(size, depth);
    const Ours draw(scene, family);
    bench_support::NoteChangedPixels(state, "px_per_triangle",
                                     scene.ChangedPerTriangle(triangles.size(), [&](size_t i) { draw(triangles[i]); }));
    for (auto _ : state) {
      for (const rt::VertexTriple& t : triangles) draw(t);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
  })->Unit(benchmark::kMicrosecond);
}

// Records the pixels a peer changed per triangle, and fails its case when that is far more
// or far fewer than ours change on the same triangles.
bool TouchesOnlyTheTriangles(benchmark::State& state, Scene& scene, const Family& family, const Size& size,
                             double changed) {
  const std::vector<rt::VertexTriple> triangles = Triangles(size, family.depth);
  const Ours draw(scene, family);
  const double ours = scene.ChangedPerTriangle(triangles.size(), [&](size_t i) { draw(triangles[i]); });
  return bench_support::NoteChangedPixels(state, "px_per_triangle", changed, ours);
}

void Register(int kind) {
  const std::string bits = kind == 1 ? "Polygons32" : "Polygons16";
  for (const Family& family : kFamilies) {
    for (const Size& size : kSizes) {
      const std::string base = bits + "/" + family.name + "/" + size.name;
      RegisterOurs(kind, base + "/ours", family, size, family.depth);
      if (family.zBuffer) {
        RegisterOurs(kind, base + "/undivided", family, size, Depth::kAlongY);
        continue;
      }
      // The peers draw the untextured families and the direct texture without blending.
      const bool textured = family.form >= 0;
      if (textured && (family.form != 0 || family.mode != 0)) continue;
      benchmark::RegisterBenchmark((base + "/sdl").c_str(), [kind, family, size, textured](benchmark::State& state) {
        Scene& scene = GetScene(kind);
        // The plain families fill in one colour (textured: white, the texel as it is); the
        // tinted ones interpolate the vertices'.
        std::vector<SDL_Vertex> vertices;
        for (const rt::VertexTriple& t : Triangles(size, family.depth)) {
          for (const rt::PolygonVertex& v : t.v) {
            const uint32_t c = family.vertexColour ? v.color : textured ? 0xFFFFFFFFu : 0xFFC08040u;
            vertices.push_back(SDL_Vertex{{v.x, v.y},
                                          {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8),
                                           static_cast<Uint8>(c), 255},
                                          {textured ? v.u : 0.0f, textured ? v.v : 0.0f}});
          }
        }
        SDL_Texture* texture = textured ? scene.sdlTexture : nullptr;
        const double changed = scene.ChangedPerTriangle(vertices.size() / 3, [&](size_t i) {
          SDL_RenderGeometry(scene.renderer, texture, &vertices[3 * i], 3, nullptr, 0);
          SDL_RenderFlush(scene.renderer);
        });
        if (!TouchesOnlyTheTriangles(state, scene, family, size, changed)) return;
        for (auto _ : state) {
          // One call per triangle, as the game's polygon draw makes one per triangle.
          for (size_t i = 0; i < vertices.size(); i += 3) {
            SDL_RenderGeometry(scene.renderer, texture, &vertices[i], 3, nullptr, 0);
          }
          SDL_RenderFlush(scene.renderer);
          benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size() / 3));
      })->Unit(benchmark::kMicrosecond);
      if (textured || family.vertexColour) continue;
      // Two masks: one bit per pixel, sampled at its centre as ours are, and pixman's usual
      // eight-bit coverage, which also blends the edges (more work per edge pixel, but the
      // faster of the two on the largest triangles).
      for (const auto& [peer, mask] : {std::pair{"/pixman", PIXMAN_a1}, std::pair{"/pixman_a8", PIXMAN_a8}}) {
        benchmark::RegisterBenchmark((base + peer).c_str(), [kind, family, size, mask = mask](benchmark::State& state) {
          Scene& scene = GetScene(kind);
          std::vector<pixman_triangle_t> triangles;
          for (const rt::VertexTriple& t : Triangles(size, Depth::kFlat)) triangles.push_back(ToPixman(t));
          // OVER an opaque colour through the triangle's mask: pixels outside it (mask 0)
          // keep what they hold. (SRC would rewrite the whole screen for every triangle.)
          const auto draw = [&](const pixman_triangle_t& t) {
            pixman_composite_triangles(PIXMAN_OP_OVER, scene.solid, scene.pScreen, mask, 0, 0, 0, 0, 1, &t);
          };
          const double changed = scene.ChangedPerTriangle(triangles.size(), [&](size_t i) { draw(triangles[i]); });
          if (!TouchesOnlyTheTriangles(state, scene, family, size, changed)) return;
          for (auto _ : state) {
            for (const pixman_triangle_t& t : triangles) draw(t);
            benchmark::ClobberMemory();
          }
          state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size()));
        })->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

const bool g_registered = [] {
  Register(1);
  Register(0);
  return true;
}();

}  // namespace
