// The decoder behind movie graphs: the one-frame mailbox and the movie clock (on the
// scripted double), and FFmpeg's backend over movies made in the test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/movie/movie.h"
#include "platform/system/clock.h"
#include "tests/support/image_fixture.h"
#include "tests/support/movie_fixture.h"

namespace {

using platform::MovieDecoder;
using Take = platform::MovieDecoder::Take;
using testing_support::MakeMovie;
using testing_support::MovieColours;
using testing_support::MovieOptions;
using testing_support::NearColour;

// The frame time every movie here is checked against; frame n falls due at n * kFrameUs, so 250000
// us lies within frame 2.
constexpr int64_t kFrameUs = 100000;

class MovieDecoderTest : public testing::Test {
 protected:
  // Installs the fixture's virtual clock before each test, so movie time moves only when a test
  // advances clock_. TearDown clears it so the platform no longer points at a clock that is about
  // to be destroyed.
  void SetUp() override { platform::SetClock(&clock_); }
  void TearDown() override { platform::SetClock(nullptr); }

  // Takes a frame (waiting for the decoder) and gives the colour at its centre.
  Take TakeColour(MovieDecoder& movie, uint32_t* colour) {
    const auto& info = movie.info();
    // Assumes 4 bytes a pixel, the layout of every movie this helper is given. For example, 32x24
    // gives a pitch of 128 and a 3072-byte buffer.
    const int pitch = info.width * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * info.height);
    const Take take = movie.TakeFrame(pixels.data(), pitch, true);
    // The centre pixel is at row height/2 and column width/2; for 32x24 that is 12 * 128 + 16 * 4
    // = byte 1600.
    const uint8_t* p = pixels.data() + static_cast<size_t>(pitch) * (info.height / 2) + (info.width / 2) * 4;
    *colour = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    return take;
  }

  std::unique_ptr<MovieDecoder> OpenBytes(const std::string& bytes, platform::AudioMixer* mixer = nullptr,
                                          platform::MovieOpenError* error = nullptr,
                                          platform::MovieLayout layout = platform::MovieLayout::kXrgb8888) {
    // The bytes are copied into held_ and the source reads from that copy, because callers often
    // pass a temporary such as MakeMovie(options).
    held_.push_back(bytes);
    const std::string& kept = held_.back();
    return platform::OpenMovie(
        std::make_unique<platform::MemoryByteSource>(reinterpret_cast<const uint8_t*>(kept.data()), kept.size()),
        layout, mixer, error);
  }

  // Stands in as the platform clock for every decoder opened in a test.
  platform::VirtualClock clock_;
  // Holds the copies of the bytes that OpenBytes hands to the sources it builds.
  std::vector<std::string> held_;
};

TEST_F(MovieDecoderTest, MailboxHoldsOnlyTheNewestDueFrame) {
  platform::MovieScript script;
  script.colours = {0x100000, 0x200000, 0x300000, 0x400000};
  platform::ScriptedMovie movie(script, platform::MovieLayout::kXrgb8888, nullptr);
  uint32_t colour = 0;
  // Not playing yet: the first picture is there, the clock stands.
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x100000u);
  clock_.AdvanceMs(500);
  // The 500 ms pass before Play, so the position stays 0 and frame 0, already taken, is not handed
  // out again.
  EXPECT_EQ(TakeColour(movie, &colour), Take::kNone);

  movie.Play();
  clock_.AdvanceUs(2 * kFrameUs + kFrameUs / 2);
  // Frames 1 and 2 came due together: only frame 2 is handed over, once.
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x300000u);
  EXPECT_EQ(TakeColour(movie, &colour), Take::kNone);
  // Position is the clock time since Play (250000), not the start of the frame shown (200000).
  EXPECT_EQ(movie.Position(), 2 * kFrameUs + kFrameUs / 2);
}

TEST_F(MovieDecoderTest, PauseStopsTheClockAndSeekShowsTheFrameThen) {
  platform::MovieScript script;
  script.colours = {0x010101, 0x020202, 0x030303, 0x040404};
  platform::ScriptedMovie movie(script, platform::MovieLayout::kXrgb8888, nullptr);
  uint32_t colour = 0;
  movie.Play();
  // Ten microseconds past frame 1's start, so frame 1 is due and frame 2 is not.
  clock_.AdvanceUs(kFrameUs + 10);
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x020202u);
  movie.Pause();
  clock_.AdvanceMs(1000);
  // A second of paused time leaves the position at 100010.
  EXPECT_EQ(movie.Position(), kFrameUs + 10);
  EXPECT_EQ(TakeColour(movie, &colour), Take::kNone);

  // Even while paused, a seek to 300000 lands on frame 3's start, and that frame is put in the
  // mailbox.
  movie.Seek(3 * kFrameUs);
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x040404u);
  movie.Seek(0);
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x010101u);
  // Seeking does not start playback.
  EXPECT_FALSE(movie.Playing());
}

TEST_F(MovieDecoderTest, EndAndBreakAreReportedOnceThePicturesAreShown) {
  struct Case {
    const char* what;
    int failAfter;
    uint32_t last;
  };
  // A failAfter of -1 lets all three frames play. With 2, the script fails after two frames, so
  // 0x020202 is the last picture.
  for (const Case& c : {Case{"plays to its end", -1, 0x030303}, Case{"breaks after two frames", 2, 0x020202}}) {
    SCOPED_TRACE(c.what);
    platform::MovieScript script;
    script.colours = {0x010101, 0x020202, 0x030303};
    script.failAfterFrames = c.failAfter;
    platform::ScriptedMovie movie(script, platform::MovieLayout::kXrgb8888, nullptr);
    movie.Play();
    // Five seconds is far past the 300 ms that three frames last.
    clock_.AdvanceMs(5000);
    uint32_t colour = 0;
    ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
    EXPECT_EQ(colour, c.last);
    // The end is reported only on the take after the last picture has been handed over.
    EXPECT_EQ(TakeColour(movie, &colour), Take::kEnded);
  }
}

TEST_F(MovieDecoderTest, SoundIsMixedAndIsTheClock) {
  platform::RecordingAudioSink sink;
  platform::AudioMixer mixer(&sink);
  ASSERT_EQ(mixer.Connect(), 0);
  ASSERT_EQ(mixer.Initialize(), 0);
  // The script's sound uses the mixer's own rate.
  const int rate = static_cast<int>(mixer.PrimaryFormat().samplesPerSec);
  platform::MovieScript script;
  script.colours = {0x010101, 0x020202, 0x030303, 0x040404};
  script.audioRate = rate;
  platform::ScriptedMovie movie(script, platform::MovieLayout::kXrgb8888, &mixer);
  uint32_t colour = 0;
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  movie.Play();
  // The platform clock does not move a movie with sound.
  clock_.AdvanceMs(1000);
  // The first frame was already taken and no sound was rendered, so the position has not moved.
  EXPECT_EQ(TakeColour(movie, &colour), Take::kNone);
  // A quarter second of sample frames takes the position to 250000, which makes frame 2 (0x030303)
  // due.
  ASSERT_TRUE(sink.Render(rate * 25 / 100));
  EXPECT_EQ(movie.Position(), 250000);
  ASSERT_EQ(TakeColour(movie, &colour), Take::kFrame);
  EXPECT_EQ(colour, 0x030303u);
  EXPECT_GT(platform::MeasurePcm16(sink.Recorded().data(), sink.Recorded().size()).peak, 0.1);

  // Paused, nothing is mixed.
  movie.Pause();
  sink.ClearRecording();
  ASSERT_TRUE(sink.Render(rate / 10));
  // A tenth of a second rendered while paused holds only silence, and the position stays at
  // 250000.
  EXPECT_EQ(platform::MeasurePcm16(sink.Recorded().data(), sink.Recorded().size()).peak, 0.0);
  EXPECT_EQ(movie.Position(), 250000);
}

struct ContainerCase {
  const char* what;
  platform::MovieContainer container;
  int audioRate;
};

// Each container is tried silent and with sound at a rate of its own.
const ContainerCase kContainers[] = {
    {"AVI", platform::MovieContainer::kAvi, 0},
    {"AVI with sound", platform::MovieContainer::kAvi, 22050},
    {"Matroska", platform::MovieContainer::kMatroska, 0},
    {"Matroska with sound", platform::MovieContainer::kMatroska, 44100},
};

TEST_F(MovieDecoderTest, EncodedMoviesShowTheirFramesAtTheirTimes) {
  for (const ContainerCase& c : kContainers) {
    SCOPED_TRACE(c.what);
    MovieOptions options;
    options.container = c.container;
    options.audioRate = c.audioRate;
    const std::string bytes = MakeMovie(options);
    ASSERT_FALSE(bytes.empty());
    // No mixer: the sound is left out and the platform clock times the pictures.
    auto movie = OpenBytes(bytes);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->info().width, 32);
    EXPECT_EQ(movie->info().height, 24);
    EXPECT_EQ(movie->info().hasAudio, c.audioRate > 0);
    EXPECT_EQ(movie->info().frameTimeUs, kFrameUs);
    movie->Play();
    // Time 0 gives frame 0. At 50000, frame 0 is still current. At 150000, 150000 / 100000 selects
    // frame 1, and at 399000 it selects frame 3.
    const int64_t times[] = {0, 50000, 150000, 399000};
    int64_t at = 0;
    for (int64_t t : times) {
      SCOPED_TRACE(t);
      clock_.AdvanceUs(static_cast<uint64_t>(t - at));
      at = t;
      uint32_t colour = 0;
      const Take take = TakeColour(*movie, &colour);
      if (t == 50000) {
        EXPECT_EQ(take, Take::kNone);  // still frame 0, already taken
        continue;
      }
      ASSERT_EQ(take, Take::kFrame);
      EXPECT_TRUE(NearColour(colour, MovieColours()[static_cast<size_t>(t / kFrameUs)])) << std::hex << colour;
    }
    // One more second carries the clock past the movie's last frame.
    clock_.AdvanceMs(1000);
    uint32_t colour = 0;
    EXPECT_EQ(TakeColour(*movie, &colour), Take::kEnded);
  }
}

TEST_F(MovieDecoderTest, EncodedMovieSeeksBackAndForth) {
  MovieOptions options;
  options.container = platform::MovieContainer::kAvi;
  options.colours = {0x101010, 0x303030, 0x505050, 0x707070, 0x909090, 0xB0B0B0, 0xD0D0D0, 0xF0F0F0};
  auto movie = OpenBytes(MakeMovie(options));
  ASSERT_NE(movie, nullptr);
  // Frame 6 lies past the key frame at 4; frame 1 before it.
  for (int frame : {6, 1, 7, 0}) {
    SCOPED_TRACE(frame);
    // The extra 5000 us places each target 5 ms inside its frame rather than on its edge.
    movie->Seek(frame * kFrameUs + 5000);
    uint32_t colour = 0;
    ASSERT_EQ(TakeColour(*movie, &colour), Take::kFrame);
    // Encoded colours are compared within NearColour's tolerance, not exactly.
    EXPECT_TRUE(NearColour(colour, options.colours[static_cast<size_t>(frame)])) << std::hex << colour;
  }
}

// A pixel of a frame in the given layout as 0x00RRGGBB.
uint32_t PixelColour(const uint8_t* p, platform::MovieLayout layout) {
  switch (layout) {
    case platform::MovieLayout::kRgb565: {
      // An RGB565 pixel is two little-endian bytes: 5 bits of red at the top, then 6 of green and
      // 5 of blue.
      const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8;
      // Each field is scaled to 0..255; red 31 gives 255, and green 32 gives 32 * 255 / 63 = 129.
      const uint32_t r = (v >> 11 & 31) * 255 / 31, g = (v >> 5 & 63) * 255 / 63, b = (v & 31) * 255 / 31;
      return r << 16 | g << 8 | b;
    }
    // The 4-byte and 3-byte layouts both hold blue, green and red in their first three bytes.
    default: return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
}

// Sizes off the converters' block widths, in every layout: each row of the frame is filled
// to its last pixel and nothing is written past it.
TEST_F(MovieDecoderTest, FramesOfAnyWidthFillTheirRowsInEveryLayout) {
  // Every buffer starts filled with this byte, so any change in a row's padding shows a write past
  // the row.
  constexpr uint8_t kGuard = 0xA5;
  // 64 pixels of 4 bytes fill whole blocks: that frame is converted straight into the rows.
  const int sizes[][2] = {{40, 30}, {50, 18}, {66, 24}, {64, 16}};
  const platform::MovieLayout layouts[] = {platform::MovieLayout::kXrgb8888, platform::MovieLayout::kRgb565,
                                           platform::MovieLayout::kRgb888};
  for (const auto& size : sizes) {
    MovieOptions options;
    options.container = platform::MovieContainer::kAvi;
    options.width = size[0];
    options.height = size[1];
    const std::string bytes = MakeMovie(options);
    ASSERT_FALSE(bytes.empty());
    for (platform::MovieLayout layout : layouts) {
      SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " layout " << static_cast<int>(layout));
      auto movie = OpenBytes(bytes, nullptr, nullptr, layout);
      ASSERT_NE(movie, nullptr);
      const int pixel = platform::MovieLayoutBytes(layout);
      const int row = size[0] * pixel;
      // Sixteen padding bytes follow each row; for example, 40 pixels of RGB565 give a row of 80
      // bytes and a pitch of 96.
      const int pitch = row + 16;
      std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * size[1], kGuard);
      ASSERT_EQ(movie->TakeFrame(pixels.data(), pitch, true), Take::kFrame);
      for (int y = 0; y < size[1]; ++y) {
        const uint8_t* line = pixels.data() + static_cast<ptrdiff_t>(pitch) * y;
        // Only the first and last pixel of each row are checked, with a tolerance of 16.
        for (int x : {0, size[0] - 1}) {
          const uint32_t colour = PixelColour(line + x * pixel, layout);
          ASSERT_TRUE(NearColour(colour, MovieColours()[0], 16)) << "row " << y << " x " << x << std::hex << " " << colour;
        }
        for (int i = row; i < pitch; ++i) ASSERT_EQ(line[i], kGuard) << "row " << y;
      }
    }
  }
}

TEST_F(MovieDecoderTest, EncodedSoundPlaysThroughTheMixer) {
  platform::RecordingAudioSink sink;
  platform::AudioMixer mixer(&sink);
  ASSERT_EQ(mixer.Connect(), 0);
  ASSERT_EQ(mixer.Initialize(), 0);
  const int rate = static_cast<int>(mixer.PrimaryFormat().samplesPerSec);
  MovieOptions options;
  options.audioRate = 22050;  // resampled to the mixer's rate
  auto movie = OpenBytes(MakeMovie(options), &mixer);
  ASSERT_NE(movie, nullptr);
  uint32_t colour = 0;
  ASSERT_EQ(TakeColour(*movie, &colour), Take::kFrame);
  movie->Play();
  // This is 0.25 s of sample frames; at 44100 that is 8820 + 2205 = 11025.
  ASSERT_TRUE(sink.Render(rate * 2 / 10 + rate / 20));
  EXPECT_EQ(movie->Position(), 250000);
  ASSERT_EQ(TakeColour(*movie, &colour), Take::kFrame);
  EXPECT_TRUE(NearColour(colour, MovieColours()[2])) << std::hex << colour;
  const platform::PcmLevel level = platform::MeasurePcm16(sink.Recorded().data(), sink.Recorded().size());
  // The peak must show the movie's sound is present, yet within set bounds after resampling and
  // mixing.
  EXPECT_GT(level.peak, 0.2);
  EXPECT_LT(level.peak, 0.4);
  // When the sound runs out the platform clock carries the movie to its end.
  ASSERT_TRUE(sink.Render(rate));
  clock_.AdvanceMs(1000);
  Take take = TakeColour(*movie, &colour);
  // One picture may still be waiting before the end is reported.
  if (take == Take::kFrame) take = TakeColour(*movie, &colour);
  EXPECT_EQ(take, Take::kEnded);
}

TEST_F(MovieDecoderTest, WhatIsNoMovieIsRefused) {
  testing_support::Picture picture;
  picture.width = 8;
  picture.height = 8;
  picture.pixels.assign(64, testing_support::Rgba{200, 10, 10, 255});
  // A whole default movie whose first 100 bytes form the last case.
  const std::string movie = MakeMovie();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"a PNG picture", testing_support::MakePng(picture)},
      {"text", std::string(4000, 'x')},
      {"the first 100 bytes of a movie", movie.substr(0, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MovieOpenError error = platform::MovieOpenError::kNone;
    EXPECT_EQ(OpenBytes(c.bytes, nullptr, &error), nullptr);
    // A refusal must come with a reason, not kNone.
    EXPECT_NE(error, platform::MovieOpenError::kNone);
  }
}

TEST_F(MovieDecoderTest, DamagedMoviesStopCleanly) {
  for (const ContainerCase& c : kContainers) {
    SCOPED_TRACE(c.what);
    MovieOptions options;
    options.container = c.container;
    options.audioRate = c.audioRate;
    const std::string bytes = MakeMovie(options);
    // The cut copy keeps the first two thirds of the file.
    std::string cut = bytes.substr(0, bytes.size() * 2 / 3);
    std::string scrambled = bytes;
    // From the middle on, every seventh byte is overwritten with i * 31 truncated to a char.
    for (size_t i = scrambled.size() / 2; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(i * 31);
    for (const std::string* damaged : {&cut, &scrambled}) {
      auto movie = OpenBytes(*damaged);
      if (!movie) continue;  // refused at open: fine too
      movie->Play();
      clock_.AdvanceMs(2000);
      uint32_t colour = 0;
      Take take = TakeColour(*movie, &colour);
      // A picture decoded before the damage may be handed over once before the end is reported.
      if (take == Take::kFrame) take = TakeColour(*movie, &colour);
      EXPECT_EQ(take, Take::kEnded);
    }
  }
}

}  // namespace
