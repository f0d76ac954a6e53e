// The stretched and rotated blits and the four-corner draw on 800 x 600 screens of 32 and
// 16 bits, beside pixman doing the same scale or rotation with nearest filtering (32-bit
// only: pixman has no 5-6-5 rotation path worth comparing) and SDL2's scaled blit for the
// scales. Cases are named "<case>/ours|pixman|sdl", so that the ratio table covers them.
// Each case first counts the pixels it changes ("px_changed"); a peer changing far more or
// far fewer than ours fails its case.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/runtime/softrender/changed_pixels.h"
#include "runtime/image/display_state.h"
#include "runtime/image/memimg.h"
#include "runtime/softrender/blit_rotate.h"
#include "runtime/softrender/blit_stretch.h"
#include "runtime/softrender/texture_triangle.h"

namespace {

constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kSprite = 128;

struct Images {
  rt::MEMIMG screen{}, sprite{};
  explicit Images(int kind) {
    rt::CreateMemImg(&screen, kScreenW, kScreenH, kind);
    rt::InitMemImg(&sprite, kSprite, kSprite, -1, 0, kind, 0, 0, 0);
    std::mt19937 rng(5);
    for (int y = 0; y < kSprite; ++y) {
      for (int x = 0; x < kSprite; ++x) {
        const uint32_t v = rng();
        std::memcpy(sprite.pixels + y * sprite.pitch + x * (kind == 1 ? 4 : 2), &v, kind == 1 ? 4 : 2);
      }
    }
    rt::DrawState& s = rt::GetDrawState();
    s.drawArea = RECT{0, 0, kScreenW, kScreenH};
    s.blendMode = 0;
    s.blendParam = 255;
    s.brightColor = 0xFFFFFF;
  }
  ~Images() {
    rt::ReleaseMemImg(&screen);
    rt::ReleaseMemImg(&sprite);
  }
};

// One of our draws, on a screen of its kind, and the pixels it is counted as processing.
struct OurDraw {
  int kind;
  std::function<void(Images&)> draw;
  int64_t items;
};

OurDraw StretchDraw(int kind, int size) {
  return {kind,
          [size](Images& im) {
            const RECT r{100, 100, 100 + size, 100 + size};
            rt::StretchBlitMemImg(&im.screen, &im.sprite, &r, 0, nullptr);
          },
          int64_t{size} * size};
}

OurDraw RotateDraw(int kind) {
  return {kind,
          [](Images& im) {
            rt::RotateBlitMemImg(&im.screen, &im.sprite, 400, 300, static_cast<float>(M_PI / 6), 1.5f, 0, 0, nullptr);
          },
          int64_t{kSprite} * kSprite * 9 / 4};
}

OurDraw QuadDraw(int kind) {
  return {kind,
          [](Images& im) {
            const int32_t corners[8] = {0, 0, kScreenW, 0, 0, kScreenH, kScreenW, kScreenH};
            rt::DrawQuadMemImg(&im.screen, &im.sprite, corners, 0, nullptr);
          },
          int64_t{kScreenW} * kScreenH};
}

// The pixels ours change, which a peer's are held against.
double OursChanged(const OurDraw& ours) {
  Images im(ours.kind);
  return static_cast<double>(bench_support::PixelsChangedBy(im.screen, [&] { ours.draw(im); }));
}

void Ours(benchmark::State& state, const OurDraw& ours) {
  Images im(ours.kind);
  bench_support::NoteChangedPixels(state, "px_changed", OursChanged(ours));
  for (auto _ : state) {
    ours.draw(im);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ours.items);
}

// Times a peer's draw on the screen of im once the pixels it changes passed against ours'.
void TimePeer(benchmark::State& state, Images& im, const OurDraw& ours, const std::function<void()>& draw) {
  const double changed = static_cast<double>(bench_support::PixelsChangedBy(im.screen, draw));
  if (!bench_support::NoteChangedPixels(state, "px_changed", changed, OursChanged(ours))) return;
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ours.items);
}

// pixman: the sprite through an inverse transform, nearest filtering, composited onto the
// w x h box at (dx, dy). SRC writes the whole box; OVER takes the sprite as an opaque
// a8r8g8b8 image, so that the box's pixels the turned sprite does not cover (sampled
// outside the sprite: transparent) keep what they hold, as ours do.
void Pixman(benchmark::State& state, const OurDraw& ours, pixman_op_t op, double scale, double angle, int w, int h,
            int dx, int dy) {
  Images im(1);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenW, kScreenH,
                                                 reinterpret_cast<uint32_t*>(im.screen.pixels), im.screen.pitch);
  std::vector<uint32_t> opaque(static_cast<size_t>(kSprite) * kSprite);
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite; ++x) {
      uint32_t v = 0;
      std::memcpy(&v, im.sprite.pixels + y * im.sprite.pitch + x * 4, 4);
      opaque[static_cast<size_t>(y) * kSprite + x] = v | 0xFF000000u;
    }
  }
  pixman_image_t* src =
      op == PIXMAN_OP_OVER
          ? pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite, opaque.data(), kSprite * 4)
          : pixman_image_create_bits(PIXMAN_x8r8g8b8, kSprite, kSprite,
                                     reinterpret_cast<uint32_t*>(im.sprite.pixels), im.sprite.pitch);
  // Destination to source: about the sprite's centre, turned back and scaled down.
  pixman_f_transform ft;
  pixman_f_transform_init_identity(&ft);
  pixman_f_transform_translate(&ft, nullptr, -w / 2.0, -h / 2.0);
  pixman_f_transform_rotate(&ft, nullptr, std::cos(-angle), std::sin(-angle));
  pixman_f_transform_scale(&ft, nullptr, 1.0 / scale, 1.0 / scale);
  pixman_f_transform_translate(&ft, nullptr, kSprite / 2.0, kSprite / 2.0);
  pixman_transform t;
  pixman_transform_from_pixman_f_transform(&t, &ft);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  const auto draw = [&] { pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, dx, dy, w, h); };
  TimePeer(state, im, ours, draw);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// SDL2: the sprite scaled onto the rectangle (nearest) with no blending.
void Sdl(benchmark::State& state, const OurDraw& ours, int w, int h, int dx, int dy) {
  Images im(ours.kind);
  const uint32_t format = ours.kind == 1 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
  const int bits = ours.kind == 1 ? 32 : 16;
  SDL_Surface* dst =
      SDL_CreateRGBSurfaceWithFormatFrom(im.screen.pixels, kScreenW, kScreenH, bits, im.screen.pitch, format);
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(im.sprite.pixels, kSprite, kSprite, bits, im.sprite.pitch, format);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  const auto draw = [&] {
    SDL_Rect r{dx, dy, w, h};
    SDL_BlitScaled(src, nullptr, dst, &r);
  };
  TimePeer(state, im, ours, draw);
  SDL_FreeSurface(src);
  SDL_FreeSurface(dst);
}

template <class F>
void Add(const std::string& name, F f) {
  benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMicrosecond);
}

const bool g_registered = [] {
  constexpr int kUp = kSprite * 2, kDown = kSprite / 2;
  for (int kind : {1, 0}) {
    const std::string bits = kind == 1 ? "32" : "16";
    for (const auto& [name, size] : {std::pair{"/x2", kUp}, std::pair{"/half", kDown}}) {
      const std::string base = "Stretch" + bits + name;
      const OurDraw ours = StretchDraw(kind, size);
      Add(base + "/ours", [ours](benchmark::State& s) { Ours(s, ours); });
      if (kind == 1) {
        const double scale = static_cast<double>(size) / kSprite;
        Add(base + "/pixman",
            [ours, scale, size](benchmark::State& s) { Pixman(s, ours, PIXMAN_OP_SRC, scale, 0.0, size, size, 100, 100); });
      }
      Add(base + "/sdl", [ours, size](benchmark::State& s) { Sdl(s, ours, size, size, 100, 100); });
    }
  }
  const OurDraw rotate32 = RotateDraw(1);
  Add("Rotate32/r30s1.5/ours", [rotate32](benchmark::State& s) { Ours(s, rotate32); });
  Add("Rotate32/r30s1.5/pixman",
      [rotate32](benchmark::State& s) { Pixman(s, rotate32, PIXMAN_OP_OVER, 1.5, M_PI / 6, 268, 268, 266, 166); });
  const OurDraw rotate16 = RotateDraw(0);
  Add("Rotate16/r30s1.5/ours", [rotate16](benchmark::State& s) { Ours(s, rotate16); });
  for (int kind : {1, 0}) {
    const std::string base = kind == 1 ? "Quad32/fullscreen" : "Quad16/fullscreen";
    const OurDraw ours = QuadDraw(kind);
    Add(base + "/ours", [ours](benchmark::State& s) { Ours(s, ours); });
    if (kind == 1) {
      Add(base + "/pixman", [ours](benchmark::State& s) {
        Pixman(s, ours, PIXMAN_OP_SRC, kScreenW / static_cast<double>(kSprite), 0.0, kScreenW, kScreenH, 0, 0);
      });
    }
    Add(base + "/sdl", [ours](benchmark::State& s) { Sdl(s, ours, kScreenW, kScreenH, 0, 0); });
  }
  return true;
}();

}  // namespace
