// The MIDI file's structure is walked before the synthesiser sees it: files that would send
// its player round for ever are refused with a log line, and no time is spent on them.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/midi.h"
#include "tests/runtime/sound/sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Chunk(const char* name, const std::string& body) {
  const auto n = static_cast<uint32_t>(body.size());
  std::string header(name, 4);
  for (int shift : {24, 16, 8, 0}) header += static_cast<char>(n >> shift);
  return header + body;
}

std::string Header(int format, int tracks) {
  return Chunk("MThd", std::string{0, static_cast<char>(format), 0, static_cast<char>(tracks), 0, 0x60});
}

const std::string kEnd("\x00\xFF\x2F\x00", 4);
const std::string kNote("\x00\x90\x3C\x64\x60\x80\x3C\x40", 8);

std::string Problem(const std::string& file) {
  return platform::MidiStructureProblem(reinterpret_cast<const uint8_t*>(file.data()), file.size());
}

TEST(MidiStructure, WholeFilesPassAndBrokenOnesAreNamed) {
  struct Case {
    const char* name;
    std::string file;
    bool holds;
  };
  const Case cases[] = {
      {"the test song", sound_test::ShortMidiSong(), true},
      {"two tracks and a chunk of another kind", Header(1, 2) + Chunk("MTrk", kNote + kEnd) + Chunk("XFIH", "abc") +
                                                     Chunk("MTrk", kEnd), true},
      {"running status and a system-exclusive event",
       Header(0, 1) + Chunk("MTrk", std::string("\x00\x90\x3C\x64\x10\x3E\x64\x00\xF0\x02\x7E\xF7", 12) + kEnd), true},
      {"a track without its end event", Header(0, 1) + Chunk("MTrk", kNote), true},
      // Program change (C0) and channel pressure (D0) carry one data byte, the others two.
      {"a program change and a channel pressure",
       Header(0, 1) + Chunk("MTrk", std::string("\x00\xC0\x05\x00\xD0\x40", 6) + kEnd), true},
      {"a pitch bend cut after one data byte", Header(0, 1) + Chunk("MTrk", std::string("\x00\xE0\x40", 3)), false},
      // A header chunk may be longer than the six bytes it is read for.
      {"a longer header chunk",
       Chunk("MThd", std::string("\0\0\0\1\0\x60\0\0", 8)) + Chunk("MTrk", kNote + kEnd), true},
      // The two files that held the synthesiser's player for ever.
      {"a chunk of length 0xFFFFFFFF", Header(0, 1) + std::string("MTrk\xFF\xFF\xFF\xFF", 8) + kNote, false},
      {"filler bytes after the header", Header(0, 1) + std::string(40, '\x55'), false},
      {"filler bytes after the track", Header(0, 1) + Chunk("MTrk", kNote + kEnd) + "\x01\x02\x03", false},
      {"fewer tracks than the header names", Header(1, 3) + Chunk("MTrk", kEnd) + Chunk("MTrk", kEnd), false},
      {"no track at all", Header(0, 0), false},
      {"a header chunk longer than the file", std::string("MThd\0\0\1\0\0\0\0\1\0\x60", 14), false},
      {"a meta event longer than its track", Header(0, 1) + Chunk("MTrk", std::string("\x00\xFF\x01\x20hi", 6)), false},
      {"a delta time that never ends", Header(0, 1) + Chunk("MTrk", std::string("\x81\x82\x83\x84\x05\x90", 6)), false},
      {"a data byte with no status before it", Header(0, 1) + Chunk("MTrk", std::string("\x00\x3C\x64", 3) + kEnd),
       false},
      {"a note cut off by the track's end", Header(0, 1) + Chunk("MTrk", std::string("\x00\x90\x3C", 3)), false},
      {"no time division", std::string("MThd\0\0\0\6\0\0\0\1\0\0", 14) + Chunk("MTrk", kEnd), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Problem(c.file).empty(), c.holds) << c.name << ": " << Problem(c.file);
}

// The sequencer refuses such a file at once and says why; a sound font is not needed to see
// that, so the refusal is checked where the machine has none too.
TEST(MidiStructure, TheSequencerRefusesABrokenFileWithALogLine) {
  testing_support::ScopedTempDir dir;
  const std::string path = dir.File("hang.mid");
  testing_support::WriteFileBytes(path, Header(0, 1) + std::string("MTrk\xFF\xFF\xFF\xFF", 8) + kNote);
  platform::RecordingAudioSink sink;
  platform::AudioMixer mixer(&sink);
  platform::MidiSequencer sequencer(&mixer);
  testing::internal::CaptureStderr();
  EXPECT_EQ(sequencer.Open(path), -1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("hang.mid is refused: a chunk runs past the file"), std::string::npos) << log;
  EXPECT_FALSE(sequencer.IsOpen());
}

}  // namespace
