// Stream sounds: a six-second ring refilled by the pump while the test moves the cursor by
// playing frames.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/sound/sound_buffer.h"
#include "tests/runtime/sound/sound_test_util.h"

namespace {

using sound_test::SoundTest;
using testing_support::PcmWav;

// Sample rate of all WAV data in these tests, so n seconds is n * 44100 frames.
constexpr int kStreamRate = 44100;

class StreamSounds : public SoundTest {
 protected:
  // A stream sound as the music fallback makes it: the file kept and decoded while playing.
  int LoadStream(const std::string& name, const std::string& bytes) {
    Write(name, bytes);
    rt::SoundState& s = rt::GetSoundState();
    // With kSourceCompressedImage, LoadSoundImpl builds a stream sound. The value is put back to 0
    // so that later loads use the default.
    s.soundDataType = rt::kSourceCompressedImage;
    const int h = rt::LoadSoundImpl(name.c_str(), 1, -1);
    s.soundDataType = 0;
    return h;
  }
  // Keeps every second sample of the interleaved recording, that is, channel 0 of the two-channel
  // output.
  std::vector<int16_t> Left() const {
    const std::vector<int16_t> all = Recorded();
    std::vector<int16_t> left;
    for (size_t i = 0; i < all.size(); i += 2) left.push_back(all[i]);
    return left;
  }
  // Plays blocks until the sound stops; the frames it took.
  int PlayUntilStopped(int handle, int limitFrames) {
    // Renders 1024 frames at a time with the pump, so the count is a multiple of 1024 and can pass
    // limitFrames by up to 1023.
    int frames = 0;
    while (rt::CheckSoundPlayingImpl(handle) == 1 && frames < limitFrames) {
      Render(1024);
      frames += 1024;
    }
    return frames;
  }
};

std::vector<int16_t> Constant(int frames, int16_t value) { return std::vector<int16_t>(size_t(frames), value); }

TEST_F(StreamSounds, OneShotEndsWithSilenceAndStopsItself) {
  // 1.5 s is 66150 frames, so the sound must stop between 66150 and 68198 frames.
  const std::vector<int16_t> tone = testing_support::SineTone(1, kStreamRate, 1.5, 440);
  const int h = LoadStream("once.wav", PcmWav(tone, 1, kStreamRate));
  ASSERT_NE(h, -1);
  EXPECT_EQ(rt::FindSound(h)->kind, rt::kSoundStream);
  EXPECT_EQ(rt::FindSound(h)->endWritten, 1);  // shorter than the first fill

  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1), 0);
  const int frames = PlayUntilStopped(h, 5 * kStreamRate);
  EXPECT_GE(frames, int(tone.size()));
  EXPECT_LE(frames, int(tone.size()) + 2048);  // stopped on the first pass past the end
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 0);
  const std::vector<int16_t> left = Left();
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), left.begin()));
  // Everything after the tone, up to the block where the sound stopped, must be silence.
  for (size_t i = tone.size(); i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;

  // From the start again: the same data once more.
  sink_.ClearRecording();
  // A third argument of 1 plays from the start; the 0 used below resumes instead.
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1), 0);
  PlayUntilStopped(h, 5 * kStreamRate);
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), Left().begin()));

  // Resuming a finished sound plays out its silence and stops again.
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 0), 0);
  EXPECT_LT(PlayUntilStopped(h, 10 * kStreamRate), 10 * kStreamRate);
}

TEST_F(StreamSounds, LoopRestartsWithoutAGap) {
  // Longer than one refill step and not a divisor of the ring, so that the source ends in
  // the middle of a write and at every place in the ring.
  const int frames = 2 * kStreamRate + 12345;
  // Ten seconds render 441000 frames, about 4.4 passes of the 100545-frame sawtooth. Each output
  // sample is checked against saw[i % 100545] across every seam.
  const std::vector<int16_t> saw = testing_support::Sawtooth(1, frames, frames);
  const int h = LoadStream("loop.wav", PcmWav(saw, 1, kStreamRate));
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayLoop, 1), 0);
  Render(10 * kStreamRate);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 1);
  const std::vector<int16_t> left = Left();
  for (size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], saw[i % saw.size()]) << i;
}

TEST_F(StreamSounds, SourcesPlayInTurnWithTheirRepeats) {
  // There are two quarter-second sources of 11025 frames each: a with repeat 1 and b with repeat
  // 0. The output must be a for 22050 frames, then b up to frame 33075, then silence, so a repeat
  // of 1 plays a source twice.
  const int h = rt::AddSoundData(-1);
  const std::string a = PcmWav(Constant(kStreamRate / 4, 1000), 1, kStreamRate);
  const std::string b = PcmWav(Constant(kStreamRate / 4, 2000), 1, kStreamRate);
  ASSERT_EQ(rt::AddStreamSoundMem(a.data(), int32_t(a.size()), 1, h, rt::kSourceConvertedImage, -1), 0);
  ASSERT_EQ(rt::AddStreamSoundMem(b.data(), int32_t(b.size()), 0, h, rt::kSourceCompressedImage, -1), 0);
  rt::PrepareStreamSound(h);
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1), 0);
  PlayUntilStopped(h, 5 * kStreamRate);
  const std::vector<int16_t> left = Left();
  ASSERT_GE(left.size(), size_t(kStreamRate) * 3 / 4);
  for (int i = 0; i < kStreamRate / 2; ++i) ASSERT_EQ(left[size_t(i)], 1000) << i;  // a, and a again
  for (int i = kStreamRate / 2; i < kStreamRate * 3 / 4; ++i) ASSERT_EQ(left[size_t(i)], 2000) << i;
  for (size_t i = size_t(kStreamRate) * 3 / 4; i < left.size(); ++i) ASSERT_EQ(left[i], 0) << i;
}

TEST_F(StreamSounds, AddingSourcesIsLimited) {
  const std::string mono = PcmWav(Constant(1000, 100), 1, kStreamRate);
  const std::string stereo = PcmWav(Constant(2000, 100), 2, kStreamRate);
  const int h = rt::AddSoundData(-1);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(rt::AddStreamSoundMem(mono.data(), int32_t(mono.size()), 0, h, rt::kSourceCompressedImage, -1), 0);
  EXPECT_EQ(rt::AddStreamSoundMem(mono.data(), int32_t(mono.size()), 0, h, rt::kSourceCompressedImage, -1), -1)
      << "a fourth source";
  EXPECT_EQ(rt::FindSound(h)->sourceCount, 3);

  // A second handle checks the other refusals: a stereo source after a mono one, any source while
  // playing, and four bytes that are no WAV image. Each refusal leaves sourceCount at 1.
  const int other = rt::AddSoundData(-1);
  ASSERT_EQ(rt::AddStreamSoundMem(mono.data(), int32_t(mono.size()), 0, other, rt::kSourceCompressedImage, -1), 0);
  EXPECT_EQ(rt::AddStreamSoundMem(stereo.data(), int32_t(stereo.size()), 0, other, rt::kSourceCompressedImage, -1), -1)
      << "another format";
  rt::PrepareStreamSound(other);
  rt::PlaySoundHandleImpl(other, rt::kPlayLoop, 1);
  EXPECT_EQ(rt::AddStreamSoundMem(mono.data(), int32_t(mono.size()), 0, other, rt::kSourceCompressedImage, -1), -1)
      << "while playing";
  EXPECT_EQ(rt::FindSound(other)->sourceCount, 1);
  EXPECT_EQ(rt::AddStreamSoundMem("junk", 4, 0, other, rt::kSourceCompressedImage, -1), -1);
}

TEST_F(StreamSounds, EmptySourcesEndEvenWhenLooping) {
  // A WAV image with a fmt chunk and an empty data chunk, added with repeat -1 and played looping,
  // must still stop within ten seconds and output only zeros.
  const std::string empty =
      testing_support::RiffImage({{"fmt ", testing_support::PcmFmtBody(1, kStreamRate, 16)}, {"data", ""}});
  const int h = rt::AddSoundData(-1);
  ASSERT_EQ(rt::AddStreamSoundMem(empty.data(), int32_t(empty.size()), -1, h, rt::kSourceCompressedImage, -1), 0);
  rt::PrepareStreamSound(h);
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayLoop, 1), 0);
  EXPECT_LT(PlayUntilStopped(h, 10 * kStreamRate), 10 * kStreamRate);
  for (int16_t v : Left()) ASSERT_EQ(v, 0);
}

TEST_F(StreamSounds, StalledPumpStopsWritingUntilTheCursorComesRound) {
  const int h = LoadStream("long.wav", PcmWav(testing_support::SineTone(1, kStreamRate, 20.0, 300), 1, kStreamRate));
  ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1), 0);
  // Two seconds are played with the pump running; writePosition then marks how far the refills had
  // reached.
  Render(2 * kStreamRate);
  rt::SoundRecord* rec = rt::FindSound(h);
  const int32_t written = rec->writePosition;

  // The pump keeps the data about four seconds ahead; stalled longer than that, the cursor
  // runs past it into the ring's old data.
  Render(kStreamRate * 9 / 2, false);
  EXPECT_EQ(rt::RefillStreamSound(h), -1);
  EXPECT_EQ(rec->writePosition, written);

  Render(2 * kStreamRate, false);  // round the ring into the written window again
  EXPECT_EQ(rt::RefillStreamSound(h), 0);
  // Once the cursor is back in the written window, the refill succeeds and moves writePosition.
  EXPECT_NE(rec->writePosition, written);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 1);
}

TEST_F(StreamSounds, ARingInUseByOthersOutlivesItsDelete) {
  const std::string wav = PcmWav(Constant(kStreamRate, 500), 1, kStreamRate);
  const int owner = rt::AddSoundData(-1);
  ASSERT_EQ(rt::AddStreamSoundMem(wav.data(), int32_t(wav.size()), 0, owner, rt::kSourceCompressedImage, -1), 0);
  const int sharer = rt::AddSoundData(-1);
  // Passing owner as the last argument makes sharer use the owner's ring. Sharer records
  // shareHandle, owner counts it in shareCount, and sharer's own first buffer stays unused.
  ASSERT_EQ(rt::AddStreamSoundMem(wav.data(), int32_t(wav.size()), 0, sharer, rt::kSourceCompressedImage, owner), 0);
  EXPECT_EQ(rt::FindSound(sharer)->shareHandle, owner);
  EXPECT_EQ(rt::FindSound(owner)->shareCount, 1);
  EXPECT_FALSE(rt::FindSound(sharer)->buffers[0].inUse);

  // The sharer takes the ring from the owner.
  rt::PrepareStreamSound(owner);
  rt::PlaySoundHandleImpl(owner, rt::kPlayLoop, 1);
  rt::PlaySoundHandleImpl(sharer, rt::kPlayLoop, 1);
  // Starting the sharer stops the owner, since the two play the same ring.
  EXPECT_EQ(rt::CheckSoundPlayingImpl(owner), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(sharer), 1);

  // Deleting the owner keeps its record alive while sharer still uses the ring. Deleting sharer
  // then frees both, leaving no sound records and one device buffer.
  EXPECT_EQ(rt::DeleteSoundImpl(owner), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(owner), 0) << "still a live handle";
  EXPECT_EQ(rt::DeleteSoundImpl(sharer), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(owner), -1) << "gone with the last user";
  EXPECT_EQ(rt::GetSoundState().sounds.count(), 0);
  EXPECT_EQ(rt::GetSoundState().device->BufferCount(), 1);
}

TEST_F(StreamSounds, VolumeReachesTheRing) {
  const int h = LoadStream("v.wav", PcmWav(Constant(kStreamRate, 10000), 1, kStreamRate));
  ASSERT_EQ(rt::SetSoundVolumeImpl(128, h), 0);
  rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1);
  Render(1024);
  // Sample 100 lies in the first block. The expected value is 10000 * 10^(-0.1495), about 7086,
  // within 1.
  EXPECT_NEAR(Left()[100], 10000 * std::pow(10.0, -299 / 2000.0), 1);
}

}  // namespace
