// Sound handles: loading into duplicate buffers, round-robin playing, volume, deleting.
#include <gtest/gtest.h>

#include "runtime/api.h"
#include "runtime/sound/sound_buffer.h"
#include "tests/runtime/sound/sound_test_util.h"

namespace {

using sound_test::SoundTest;
using testing_support::PcmWav;
using testing_support::SineTone;

// Fixture for the sound-handle tests: each test loads tones through LoadTone, advances output with
// Render and inspects single buffer records through Playing and Position.
class SoundHandles : public SoundTest {
 protected:
  // A one-second mono effect at the output rate.
  int LoadTone(int buffers, const char* name = "tone.wav") {
    // Writes a one-second, 440 Hz, 44100 Hz mono PCM file. At 16 bits per sample its data is 44100
    // × 2 = 88200 bytes, which the first test expects as pcmSize.
    Write(name, PcmWav(SineTone(1, 44100, 1.0, 440), 1, 44100));
    return rt::LoadSoundImpl(name, buffers, -1);
  }
  // Reports whether the given buffer of a handle is playing. The buffer index must be below the
  // handle's bufferCount, since it indexes buffers directly.
  static bool Playing(int handle, int buffer) {
    uint32_t status = 0;
    rt::SoundBufferGetStatus(&rt::FindSound(handle)->buffers[buffer], &status);
    return status & platform::kStatusPlaying;
  }
  // Returns the play cursor of one buffer in bytes. The second cursor is not requested.
  static uint32_t Position(int handle, int buffer) {
    uint32_t play = 0;
    rt::SoundBufferGetPosition(&rt::FindSound(handle)->buffers[buffer], &play, nullptr);
    return play;
  }
};

// A request is honoured up to ten buffers: 25 yields 10. An empty memory image is refused with -1.
TEST_F(SoundHandles, LoadMakesTheAskedBuffersUpToTen) {
  const struct {
    int asked, made;
  } cases[] = {{1, 1}, {3, 3}, {10, 10}, {25, 10}};
  for (const auto& c : cases) {
    const int h = LoadTone(c.asked);
    ASSERT_NE(h, -1) << c.asked;
    EXPECT_EQ(rt::FindSound(h)->bufferCount, c.made) << c.asked;
    EXPECT_EQ(rt::FindSound(h)->pcmSize, 44100 * 2) << c.asked;
    EXPECT_EQ(rt::DeleteSoundImpl(h), 0);
  }
  EXPECT_EQ(rt::LoadSoundFromMemory("", 0, 11, -1), -1);
}

// Each play goes to the next buffer in turn. An idle buffer starts where the previously used
// buffer stands. A sounding buffer is left alone unless fromStart asks for a restart.
TEST_F(SoundHandles, RoundRobinOverBusyAndIdleBuffers) {
  // Each row: play with from-start, which buffer then plays, and the result.
  const int h = LoadTone(3);
  struct Step {
    int fromStart;
    int buffer;        // the buffer the play lands on
    // Each Render(2048) advances a sounding buffer by 2048 frames × 2 bytes = 4096 bytes. Buffer 1
    // reaches 4096, and buffer 2, started at 4096, reaches 8192.
    int64_t position;  // where it then stands, in bytes; -1 where it went on untouched
  };
  // 2048 frames are played before each step.
  const Step steps[] = {
      {0, 1, 0},     // idle: starts where buffer 0 stood (never played)
      {0, 2, 4096},  // idle: starts where buffer 1 has got to
      {0, 0, 8192},  // idle: starts where buffer 2 has got to
      {0, 1, -1},    // buffer 1 still sounds: nothing happens
      {1, 2, 0},     // buffer 2 still sounds: restarted from the beginning
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Render(2048);
    // Read before playing. No output is rendered between this read and the one after the call, so
    // an untouched buffer must read the same value.
    const uint32_t before = Position(h, steps[i].buffer);
    ASSERT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, steps[i].fromStart), 0) << i;
    EXPECT_EQ(rt::FindSound(h)->nextBuffer, steps[i].buffer) << i;
    EXPECT_TRUE(Playing(h, steps[i].buffer)) << i;
    EXPECT_EQ(Position(h, steps[i].buffer), steps[i].position < 0 ? before : steps[i].position) << i;
  }
  // Stopping a handle ends every buffer: CheckSoundPlayingImpl goes from 1 to 0.
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 1);
  EXPECT_EQ(rt::StopSoundImpl(h), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 0);
}

// With one buffer, the previous buffer is buffer 0 itself. After 4096 frames it stands at 8192
// bytes. A resume keeps that position, and fromStart 1 rewinds to 0.
TEST_F(SoundHandles, ResumeContinuesFromThePreviousBuffersPosition) {
  const int h = LoadTone(1);
  rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1);
  Render(4096);
  rt::StopSoundImpl(h);
  rt::PlaySoundHandleImpl(h, rt::kPlayBack, 0);
  EXPECT_EQ(Position(h, 0), 4096u * 2);
  rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1);
  EXPECT_EQ(Position(h, 0), 0u);
}

// The one-shot tone is 44100 frames long, so 2048 extra frames run past its end while the looping
// tone wraps round.
TEST_F(SoundHandles, OneShotEndsAndLoopGoesOn) {
  const int once = LoadTone(1, "a.wav");
  const int loop = LoadTone(1, "b.wav");
  rt::PlaySoundHandleImpl(once, rt::kPlayBack, 1);
  rt::PlaySoundHandleImpl(loop, rt::kPlayLoop, 1);
  Render(44100 + 2048);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(once), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(loop), 1);
  const std::vector<int16_t> out = Recorded();
  // The first span holds both tones summed, so its RMS exceeds that of the loop alone. The later
  // span skips 512 samples past that point before measuring.
  EXPECT_GT(sound_test::Rms(out, 0, 2 * 44100), 0.4);  // both tones together
  EXPECT_NEAR(sound_test::Rms(out, 2 * 44100 + 512, out.size()), 0.35, 0.02);  // the loop alone
}

// A zero-buffer load still yields a handle, but playing it fails and it never reports playing.
TEST_F(SoundHandles, ZeroBuffersLoadsButRefusesToPlay) {
  const int h = LoadTone(0);
  ASSERT_NE(h, -1);
  EXPECT_EQ(rt::FindSound(h)->bufferCount, 0);
  EXPECT_EQ(rt::PlaySoundHandleImpl(h, rt::kPlayBack, 1), -1);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(h), 0);
  EXPECT_EQ(rt::DeleteSoundImpl(h), 0);
}

// A buffer record holds one device buffer: making or duplicating into a record in use is
// refused and keeps the buffer it holds; a record is released once.
TEST_F(SoundHandles, ABufferRecordHoldsOneBuffer) {
  // Same layout the tones use: 2 bytes per frame at 44100 Hz gives 88200 bytes per second. 882
  // bytes is 441 frames, or 10 ms.
  platform::PcmFormat format;
  format.formatTag = 1;
  format.channels = 1;
  format.samplesPerSec = 44100;
  format.avgBytesPerSec = 88200;
  format.blockAlign = 2;
  format.bitsPerSample = 16;
  const platform::BufferDesc desc{rt::kSoundBufferFlags, 882, format};
  rt::SoundBuffer first{}, second{};
  ASSERT_EQ(rt::SoundBufferCreate(&first, desc), 0);
  // Kept so each refused call below can be checked not to have replaced or dropped the buffer that
  // first holds.
  platform::SoundBuffer* const held = first.buffer;
  struct Case {
    const char* what;
    int result;
  };
  // Calls run in array order, so the second create sees first already in use. The first argument
  // of SoundBufferDuplicate receives and the second supplies.
  const Case cases[] = {
      {"made twice", rt::SoundBufferCreate(&first, desc)},
      {"duplicated from a record in no use", rt::SoundBufferDuplicate(&first, &second)},
      {"duplicated into a record in use", rt::SoundBufferDuplicate(&first, &first)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, -1) << c.what;
    EXPECT_EQ(first.buffer, held) << c.what;
  }
  // Duplicating into the empty record succeeds, so both records then hold a buffer and each can be
  // released.
  EXPECT_EQ(rt::SoundBufferDuplicate(&second, &first), 0);
  EXPECT_EQ(rt::SoundBufferRelease(&second), 0);
  EXPECT_EQ(rt::SoundBufferRelease(&first), 0);
  EXPECT_EQ(rt::SoundBufferRelease(&first), -1) << "released once";
}

// The expected values fit 1000 × log10(volume / 255), cut toward zero. For 128: log10(128/255) ≈
// -0.2993, giving -299. Volumes of 255 and above clamp to 0, and 0 or below clamp to -10000.
TEST_F(SoundHandles, VolumeInHundredthsOfADecibel) {
  const struct {
    int volume;
    int32_t attenuation;
  } cases[] = {{300, 0}, {255, 0}, {128, -299}, {1, -2406}, {0, -10000}, {-5, -10000}};
  const int h = LoadTone(2);
  for (const auto& c : cases) {
    EXPECT_EQ(rt::SoundVolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    ASSERT_EQ(rt::SetSoundVolumeImpl(c.volume, h), 0);
    for (int i = 0; i < 2; ++i) {
      // Starts at 1, which no expected value equals, so a GetVolume that writes nothing fails the
      // check.
      int32_t set = 1;
      rt::FindSound(h)->buffers[i].buffer->GetVolume(&set);
      EXPECT_EQ(set, c.attenuation) << c.volume << " buffer " << i;
    }
  }
}

// Reloading reuses the freed slot but hands out a different handle value. Every call on the old
// value must fail with -1 while the new one still works.
TEST_F(SoundHandles, StaleHandleAfterSlotReuse) {
  const int old = LoadTone(1);
  ASSERT_EQ(rt::DeleteSoundImpl(old), 0);
  const int reused = LoadTone(1);
  ASSERT_EQ(rt::HandleSlot(reused), rt::HandleSlot(old));
  ASSERT_NE(reused, old);
  EXPECT_EQ(rt::PlaySoundHandleImpl(old, rt::kPlayBack, 1), -1);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(old), -1);
  EXPECT_EQ(rt::SetSoundVolumeImpl(100, old), -1);
  EXPECT_EQ(rt::StopSoundImpl(old), -1);
  EXPECT_EQ(rt::DeleteSoundImpl(old), -1);
  EXPECT_EQ(rt::PlaySoundHandleImpl(reused, rt::kPlayBack, 1), 0);
  // Neither -1, 0, an out-of-range value nor the live handle with one bit flipped may resolve to a
  // sound.
  for (int bad : {-1, 0, 0x10000000 | 4096, reused ^ 0x08000000}) {
    EXPECT_EQ(rt::CheckSoundPlayingImpl(bad), -1) << std::hex << bad;
  }
}

// A non-RIFF text, an empty data chunk, and one data byte for a stereo 16-bit format must all
// fail. So must a file that does not exist.
TEST_F(SoundHandles, BadFilesFailWithoutAHandle) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"text.wav", "not a sound at all"},
      {"empty.wav", testing_support::RiffImage({{"fmt ", testing_support::PcmFmtBody(1, 8000, 16)}, {"data", ""}})},
      {"odd.wav", testing_support::RiffImage({{"fmt ", testing_support::PcmFmtBody(2, 8000, 16)}, {"data", "x"}})},
  };
  for (const auto& c : cases) {
    Write(c.name, c.bytes);
    EXPECT_EQ(rt::LoadSoundImpl(c.name, 3, -1), -1) << c.name;
  }
  EXPECT_EQ(rt::LoadSoundImpl("missing.wav", 3, -1), -1);
  // Failed loads leave no entry in the sound table.
  EXPECT_EQ(rt::GetSoundState().sounds.count(), 0);
}

// PlaySoundFileImpl keeps one handle in state. A second call deletes the sound behind the first,
// so the first handle turns stale and only one sound remains.
TEST_F(SoundHandles, PlaySoundFileReplacesItsPreviousSound) {
  Write("a.wav", PcmWav(SineTone(1, 44100, 0.5, 440), 1, 44100));
  Write("b.wav", PcmWav(SineTone(1, 44100, 0.5, 880), 1, 44100));
  ASSERT_EQ(rt::PlaySoundFileImpl("a.wav", rt::kPlayBack), 0);
  const int first = rt::GetSoundState().playSoundFileHandle;
  EXPECT_EQ(rt::CheckSoundPlayingImpl(first), 1);
  ASSERT_EQ(rt::PlaySoundFileImpl("b.wav", rt::kPlayBack), 0);
  EXPECT_EQ(rt::CheckSoundPlayingImpl(first), -1);
  EXPECT_EQ(rt::GetSoundState().sounds.count(), 1);
  EXPECT_EQ(rt::PlaySoundFileImpl("missing.wav", rt::kPlayBack), -1);
}

// Same flow through the unprefixed public entry points. After DeleteSound the handle reads -1.
TEST_F(SoundHandles, ThroughTheFacade) {
  Write("tone.wav", PcmWav(SineTone(1, 44100, 0.2, 440), 1, 44100));
  const int h = LoadSound("tone.wav", 3, -1);
  ASSERT_NE(h, -1);
  EXPECT_EQ(SetSoundVolume(200, h), 0);
  EXPECT_EQ(PlaySoundHandle(h, 1, 1), 0);
  EXPECT_EQ(CheckSoundPlaying(h), 1);
  EXPECT_EQ(DeleteSound(h, 0), 0);
  EXPECT_EQ(CheckSoundPlaying(h), -1);
}

// The handle is set to an arbitrary value to show DeleteAllSounds resets it to -1. Besides
// emptying the table, it also resets the high-water mark and releases all device buffers but one.
TEST_F(SoundHandles, DeleteAllEmptiesTheTable) {
  for (int i = 0; i < 5; ++i) LoadTone(2);
  rt::GetSoundState().playSoundFileHandle = 12345;
  EXPECT_EQ(rt::DeleteAllSounds(), 0);
  EXPECT_EQ(rt::GetSoundState().sounds.count(), 0);
  EXPECT_EQ(rt::GetSoundState().sounds.highWaterMark(), 0);
  EXPECT_EQ(rt::GetSoundState().playSoundFileHandle, -1);
  EXPECT_EQ(rt::GetSoundState().device->BufferCount(), 1);  // only the silent buffer
}

}  // namespace
