/*
 * Tests the key-input runtime. Bytes queued with PushCharCode wait in a ring buffer, and
 * ProcessActiveKeyInput takes whole Shift-JIS characters from it into the active handle's text,
 * editing it as it goes. Handles live in a table with a fixed number of slots, checked by a
 * rolling check value. IME composition text arrives as UTF-8 and is stored in Shift-JIS. All of
 * this shares the state returned by GetKeyInputState, which the fixture resets before and after
 * each test, so each test must make and activate a handle before it types.
 */
#include "runtime/input/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/api.h"
#include "runtime/input/key_input_draw.h"
#include "tests/runtime/input/input_fixture.h"

namespace {

using input_test::InputTest;

// Shift-JIS characters by their bytes.
const std::string kA = "\x82\xA0";        // あ
// The trail byte falls in the lead-byte range, so only a scan from the start of the text can tell
// which byte begins the character; the backspace cases check that both of its bytes go together.
const std::string kMoon = "\x8C\x8E";     // 月: its trail byte is also a lead byte
// Read as single bytes, this character ends in a backslash; the delete and right cases check that
// it is still handled as one two-byte character.
const std::string kSo = "\x83\x5C";       // ソ: its trail byte is a backslash

// IME messages take UTF-8, while the stored composition and the expected bytes in these tests are
// Shift-JIS.
const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// An ASSERT in a void helper returns only from the helper, so the calling test carries on after a
// refused byte.
void Queue(const std::string& bytes) {
  for (char c : bytes) ASSERT_EQ(rt::PushCharCode(static_cast<uint8_t>(c)), 0);
}

// The zeroed buffer is far larger than any field in these tests, which are at most 50 bytes long.
std::string TextOf(int handle) {
  char buffer[256] = {};
  EXPECT_EQ(rt::GetKeyInputStringImpl(buffer, handle), 0);
  return buffer;
}

class CharBufferTest : public InputTest {};

// The ring takes exactly kCharCodeBufferBytes bytes. Taking one out frees exactly one cell, and
// the reads that follow cross the ring's end, so order has to hold across the wrap.
TEST_F(CharBufferTest, HoldsAtMost1024Bytes) {
  for (int i = 0; i < rt::kCharCodeBufferBytes; ++i) {
    ASSERT_EQ(rt::PushCharCode('a' + i % 26), 0) << i;
  }
  EXPECT_EQ(rt::PushCharCode('x'), -1);

  char out[2];
  ASSERT_EQ(rt::GetCharFromBuffer(out, 1), 1);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(rt::PushCharCode('y'), 0);  // the freed cell takes one more
  EXPECT_EQ(rt::PushCharCode('z'), -1);

  // Everything comes out in order across the end of the ring.
  for (int i = 1; i < rt::kCharCodeBufferBytes; ++i) {
    ASSERT_EQ(rt::GetCharFromBuffer(out, 1), 1);
    ASSERT_EQ(out[0], 'a' + i % 26) << i;
  }
  ASSERT_EQ(rt::GetCharFromBuffer(out, 1), 1);
  EXPECT_EQ(out[0], 'y');
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 0);
}

// A second argument of 0 peeks, returning the length without removing anything, while 1 takes the
// character out. An unpaired lead byte gives 0 either way and stays queued.
TEST_F(CharBufferTest, ALoneLeadByteWaitsForItsTrailByte) {
  char out[2];
  Queue("\x82");
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 0);
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 0);  // still there, still waiting
  Queue("\xA0");
  ASSERT_EQ(rt::GetCharFromBuffer(out, 0), 2);  // a peek
  ASSERT_EQ(rt::GetCharFromBuffer(out, 1), 2);
  EXPECT_EQ(std::string(out, 2), kA);
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 0);
}

// Editing keys come out one byte at a time and are never paired with the next byte as a trail.
TEST_F(CharBufferTest, ControlCodesAreSingleBytes) {
  char out[2];
  Queue(std::string{char(rt::kCharLeft), char(rt::kCharDelete)});
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 1);
  EXPECT_EQ(out[0], char(rt::kCharLeft));
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 1);
  EXPECT_EQ(out[0], char(rt::kCharDelete));
}

// Flushing puts both indices back to 0 rather than only making them equal. The 0xFF in the middle
// of the queue does not change that.
TEST_F(CharBufferTest, FlushEmptiesTheBuffer) {
  Queue("abc\xFF" "def");
  rt::FlushCharCodeBuffer();
  char out[2];
  EXPECT_EQ(rt::GetCharFromBuffer(out, 1), 0);
  EXPECT_EQ(rt::GetKeyInputState().chars.readIndex, 0u);
  EXPECT_EQ(rt::GetKeyInputState().chars.writeIndex, 0u);
}

// Make also activates the new handle. Making a handle flushes the character buffer, so anything
// queued before Make is lost.
class KeyInputTest : public InputTest {
 protected:
  int Make(int maxLength, int cancel = 0, int singleByte = 0, int digits = 0) {
    int handle = rt::MakeKeyInputImpl(maxLength, cancel, singleByte, digits);
    EXPECT_GE(handle, 0);
    EXPECT_EQ(rt::SetActiveKeyInputImpl(handle), 0);
    return handle;
  }
  void Type(const std::string& bytes) {
    Queue(bytes);
    rt::ProcessActiveKeyInput();
  }
};

const std::string kBackspace(1, char(rt::kCharBackspace));
const std::string kDelete(1, char(rt::kCharDelete));
const std::string kLeft(1, char(rt::kCharLeft));
const std::string kRight(1, char(rt::kCharRight));
const std::string kEnter(1, char(rt::kCharEnter));
const std::string kEscape(1, char(rt::kCharEscape));

// Cursor and length are byte counts, and setting a string puts the cursor at its end. For example,
// "ac" gives cursor 2; left moves it to 1, and "b" is inserted there, leaving "abc" with cursor 2.
// In a full field the last character is replaced: with 49 a's in a 50-byte field, あ needs 51
// bytes, so one 'a' is dropped and the cursor ends at 50.
TEST_F(KeyInputTest, EditingTable) {
  struct Case {
    const char* name;
    int maxLength, cancel, singleByte, digits;
    std::string start;  // text set before typing
    std::string typed;
    std::string text;
    int cursor;
    int status;
  } cases[] = {
      {"plain typing", 10, 0, 0, 0, "", "ab" + kA + "c", "ab" + kA + "c", 5, 0},
      {"insert in the middle", 10, 0, 0, 0, "ac", kLeft + "b", "abc", 2, 0},
      {"full field drops the last character", 5, 0, 0, 0, "abcde", "x", "abcdx", 5, 0},
      {"double-byte at the end of a full field", 50, 0, 0, 0, std::string(49, 'a'), kA,
       std::string(48, 'a') + kA, 50, 0},
      {"double-byte replaces a double-byte", 4, 0, 0, 0, "a" + kA + "b", kA,
       "a" + kA, 3, 0},
      {"character larger than the field", 1, 0, 0, 0, "", kA + "z", "z", 1, 0},
      {"backspace over a trail byte in the lead range", 10, 0, 0, 0, kMoon + "a",
       kBackspace + kBackspace, "", 0, 0},
      {"backspace after a moon keeps the moon", 10, 0, 0, 0, kMoon + "a", kBackspace, kMoon, 2, 0},
      {"left steps over whole characters", 10, 0, 0, 0, "x" + kMoon + "a", kLeft + "y",
       "x" + kMoon + "ya", 4, 0},
      {"left twice", 10, 0, 0, 0, "x" + kMoon + "a", kLeft + kLeft + "y", "xy" + kMoon + "a", 2, 0},
      {"delete a double-byte at the cursor", 10, 0, 0, 0, "a" + kSo + "b", kLeft + kLeft + kDelete,
       "ab", 1, 0},
      {"right steps over a double-byte", 10, 0, 0, 0, kSo + "b", kLeft + kLeft + kRight + "x",
       kSo + "xb", 3, 0},
      {"editing keys at the ends do nothing", 10, 0, 0, 0, "ab", kRight + kDelete, "ab", 2, 0},
      {"tab, up and down are ignored", 10, 0, 0, 0, "",
       "a\t" + std::string{char(rt::kCharUp), char(rt::kCharDown)}, "a", 1, 0},
      {"digits only takes a leading minus", 10, 0, 0, 1, "", "-12", "-12", 3, 0},
      {"digits only refuses an inner minus", 10, 0, 0, 1, "", "1-2", "12", 2, 0},
      {"digits only refuses letters", 10, 0, 0, 1, "", "a1" + kA, "1", 1, 0},
      {"single-byte only refuses double-byte", 10, 0, 1, 0, "", "a" + kA + "b", "ab", 2, 0},
      {"enter ends", 10, 0, 0, 0, "", "ab" + kEnter, "ab", 2, 1},
      {"escape cancels when allowed", 10, 1, 0, 0, "", "ab" + kEscape, "ab", 2, 2},
      {"escape is ignored otherwise", 10, 0, 0, 0, "", "a" + kEscape + "b", "ab", 2, 0},
  };
  // Each case deletes its handle afterwards so that the slot table never fills. Status 0 means
  // still editing, 1 means ended by enter and 2 means cancelled by escape.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int handle = Make(c.maxLength, c.cancel, c.singleByte, c.digits);
    if (!c.start.empty()) {
      ASSERT_EQ(rt::SetKeyInputStringImpl(c.start.c_str(), handle), 0);
    }
    Type(c.typed);
    EXPECT_EQ(TextOf(handle), c.text);
    const rt::KeyInputHandle* record = rt::GetKeyInputState().table.Find(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->cursor, c.cursor);
    EXPECT_EQ(record->length, int(c.text.size()));
    EXPECT_EQ(rt::CheckKeyInputImpl(handle), c.status);
    rt::DeleteKeyInput(handle);
  }
}

// Once a handle has ended, processing stops taking characters, so "cd" waits in the buffer.
// Reactivating the handle sets its status back to 0 and lets the next pass type those characters.
TEST_F(KeyInputTest, EnterLeavesLaterCharactersQueuedUntilReactivated) {
  int handle = Make(10);
  Type("ab" + kEnter + "cd");
  EXPECT_EQ(rt::CheckKeyInputImpl(handle), 1);
  EXPECT_EQ(TextOf(handle), "ab");
  rt::ProcessActiveKeyInput();
  EXPECT_EQ(TextOf(handle), "ab");

  rt::SetActiveKeyInputImpl(handle);
  EXPECT_EQ(rt::CheckKeyInputImpl(handle), 0);
  rt::ProcessActiveKeyInput();
  EXPECT_EQ(TextOf(handle), "abcd");
}

// Deleting the active handle leaves no handle active (-1), and typed characters then reach no
// field.
TEST_F(KeyInputTest, OnlyTheActiveHandleTakesCharacters) {
  int first = Make(10);
  int second = Make(10);  // now active; making it flushed the buffer
  Type("xy");
  EXPECT_EQ(TextOf(first), "");
  EXPECT_EQ(TextOf(second), "xy");
  rt::DeleteKeyInput(second);
  EXPECT_EQ(rt::GetKeyInputState().activeHandle, -1);
  Type("z");
  EXPECT_EQ(TextOf(first), "");
}

TEST_F(KeyInputTest, MakingAHandleFlushesWhatWasTypedBefore) {
  Queue("old");
  int handle = Make(10);
  Type("new");
  EXPECT_EQ(TextOf(handle), "new");
}

// A handle combines a type, a check value and a slot. The table's check counter carries over from
// earlier tests, so expected handles are built from the base read first. Once slot 3 is freed and
// taken again with the next check value, the old handle for slot 3 is refused by every call.
TEST_F(KeyInputTest, TwentyHandlesAndStaleOnesAreRefused) {
  // The check values run on from where the handles made before this start left them.
  const uint32_t base = rt::GetKeyInputState().table.checkCounter();
  auto handleOf = [base](uint32_t n, int slot) {
    return rt::MakeHandle(rt::kHandleTypeKeyInput, (base + n) % rt::kHandleCheckCount, slot);
  };
  std::vector<int> handles;
  for (int i = 0; i < rt::kMaxKeyInputs; ++i) {
    int handle = rt::MakeKeyInputImpl(8, 0, 0, 0);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(handle, handleOf(uint32_t(i), i));  // the i-th check value after the base, slot i
    handles.push_back(handle);
  }
  EXPECT_EQ(rt::MakeKeyInputImpl(8, 0, 0, 0), -1);

  ASSERT_EQ(rt::DeleteKeyInput(handles[3]), 0);
  EXPECT_EQ(rt::DeleteKeyInput(handles[3]), -1);
  int reused = rt::MakeKeyInputImpl(8, 0, 0, 0);
  EXPECT_EQ(reused, handleOf(20, 3));  // first free slot, next check value
  for (int call : {0, 1, 2, 3}) {
    int result = call == 0 ? rt::CheckKeyInputImpl(handles[3])
                 : call == 1 ? rt::SetActiveKeyInputImpl(handles[3])
                 : call == 2 ? rt::SetKeyInputStringImpl("a", handles[3])
                             : rt::DrawKeyInputStringImpl(0, 0, handles[3]);
    EXPECT_EQ(result, -1) << call;
  }
  // None of these values is a handle this table issued; the last one points at slot 20, one past
  // the last slot.
  for (int bad : {-1, 0, 0x08000000, ((0 | 0x5000) << 16) | 20}) {
    EXPECT_EQ(rt::CheckKeyInputImpl(bad), -1) << bad;
  }
}

// The IME stays enabled while the table holds any handle and is turned off only when the last one
// is deleted.
TEST_F(KeyInputTest, TheInputMethodIsOnWhileAnyHandleExists) {
  EXPECT_EQ(rt::GetKeyInputState().imeEnabled, 0);
  int a = rt::MakeKeyInputImpl(8, 0, 0, 0);
  int b = rt::MakeKeyInputImpl(8, 0, 0, 0);
  EXPECT_EQ(rt::GetKeyInputState().imeEnabled, 1);
  rt::DeleteKeyInput(a);
  EXPECT_EQ(rt::GetKeyInputState().imeEnabled, 1);
  rt::DeleteKeyInput(b);
  EXPECT_EQ(rt::GetKeyInputState().imeEnabled, 0);
}

// With a 4-byte limit, "abcde" (5 bytes) is refused outright rather than cut short; backspace then
// removes both bytes of あ.
TEST_F(KeyInputTest, SetAndGetString) {
  int handle = Make(4);
  EXPECT_EQ(rt::SetKeyInputStringImpl("abcde", handle), -1);
  EXPECT_EQ(rt::SetKeyInputStringImpl(nullptr, handle), -1);
  const std::string text = "ab" + kA;
  EXPECT_EQ(rt::SetKeyInputStringImpl(text.c_str(), handle), 0);
  EXPECT_EQ(TextOf(handle), "ab" + kA);
  EXPECT_EQ(rt::GetKeyInputStringImpl(nullptr, handle), -1);
  Type(kBackspace);
  EXPECT_EQ(TextOf(handle), "ab");
}

// A value of ~0 keeps the current colour. A kept candidate outline follows the IME background
// colour, while a kept candidate fill goes back to black, as the second call shows.
TEST_F(KeyInputTest, Colors) {
  const unsigned long long keep = ~0ull;
  unsigned long long colors[rt::kKeyInputColorCount];
  for (auto& c : colors) c = keep;
  colors[rt::kColorText] = 0x123456;
  colors[rt::kColorImeBackground] = 0xABCDEF;
  colors[rt::kColorCandidateFill] = 0x111111;
  rt::SetKeyInputColorsImpl(colors);
  const uint32_t* now = rt::GetKeyInputState().colors;
  EXPECT_EQ(now[rt::kColorText], 0x123456u);
  EXPECT_EQ(now[rt::kColorCursor], 0xFFFFFFu);  // kept: the white default
  EXPECT_EQ(now[rt::kColorCandidateOutline], 0xABCDEFu);  // follows colour 2
  EXPECT_EQ(now[rt::kColorCandidateFill], 0x111111u);

  for (auto& c : colors) c = keep;
  rt::SetKeyInputColorsImpl(colors);
  EXPECT_EQ(now[rt::kColorText], 0x123456u);
  EXPECT_EQ(now[rt::kColorCandidateOutline], 0xABCDEFu);
  EXPECT_EQ(now[rt::kColorCandidateFill], 0u);  // an unnamed fill goes back to black
}

// These are the public entry points. With cancel set to 1, escape ends the field with status 2,
// and the text typed before it stays readable.
TEST_F(KeyInputTest, FacadeRows) {
  int handle = MakeKeyInput(6, 1, 0, 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(SetActiveKeyInput(handle), 0);
  EXPECT_EQ(SetKeyInputString("abc", handle), 0);
  EXPECT_EQ(SetKeyInputCursorBlink(1), 0);
  EXPECT_EQ(SetKeyInputColors(~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull,
                              ~0ull, ~0ull, ~0ull),
            0);
  EXPECT_EQ(DrawKeyInputString(10, 10, handle), 0);
  Type("d" + kEscape);
  EXPECT_EQ(CheckKeyInput(handle), 2);
  EXPECT_EQ(DrawKeyInputString(10, 10, handle), -1);  // an ended handle is not drawn
  char buffer[8];
  EXPECT_EQ(GetKeyInputString(buffer, handle), 0);
  EXPECT_STREQ(buffer, "abcd");
}

// The text is 6 bytes long. CountCharsOfBytes counts every character that starts within n bytes:
// for n = 5, 月 starts at byte 4, so 4 characters are counted. CountBytesOfChars stops at the end
// of the text, so any n past 4 gives 6.
TEST(ShiftJisCounts, BytesOfCharsAndCharsOfBytes) {
  const std::string text = "a" + kA + "b" + kMoon;  // bytes: a(1) あ(2) b(1) 月(2)
  struct Case {
    int n;
    int bytesOfChars;
    int charsOfBytes;
  } cases[] = {
      {0, 0, 0}, {1, 1, 1}, {2, 3, 2}, {3, 4, 2}, {4, 6, 3}, {5, 6, 4}, {6, 6, 4}, {9, 6, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rt::CountBytesOfChars(text.c_str(), c.n), c.bytesOfChars) << c.n;
    EXPECT_EQ(rt::CountCharsOfBytes(text.c_str(), c.n), c.charsOfBytes) << c.n;
  }
  // An unpaired lead byte at the end of the text counts as one byte.
  EXPECT_EQ(rt::CountBytesOfChars("\x82", 5), 1);  // a lone lead byte at the end
}

// The handle is made but not activated; its existence alone turns the IME on.
class CompositionTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    handle_ = rt::MakeKeyInputImpl(20, 0, 0, 0);
  }
  int handle_ = -1;
};

// Clauses are byte offsets, so the three characters give the bounds 0 and 6, while imeCursor
// counts characters. A cursor of 99 on the two characters of 日本 is clamped to 2, and empty text
// ends the composition.
TEST_F(CompositionTest, StartsUpdatesAndEnds) {
  rt::KeyInputState& s = rt::GetKeyInputState();
  rt::HandleImeMessage(U8(u8"にほん"), 2);
  EXPECT_EQ(s.composing, 1);
  EXPECT_STREQ(s.imeText, "\x82\xC9\x82\xD9\x82\xF1");
  EXPECT_EQ(s.imeCursor, 2);
  ASSERT_EQ(s.clauseCount, 2);
  EXPECT_EQ(s.clauses[0], 0u);
  EXPECT_EQ(s.clauses[1], 6u);

  rt::HandleImeMessage(U8(u8"日本"), 99);  // a cursor past the end stops at the end
  EXPECT_EQ(s.imeCursor, 2);

  rt::HandleImeMessage("", 0);
  EXPECT_EQ(s.composing, 0);
  EXPECT_STREQ(s.imeText, "");
  EXPECT_EQ(s.clauseCount, 0);
}

// 1400 bytes are cut to 1022, which is 511 whole two-byte characters, and the clause end follows
// the cut.
TEST_F(CompositionTest, ALongCompositionIsCutAtACharacterBoundary) {
  std::string longText;
  for (int i = 0; i < 700; ++i) longText += U8(u8"あ");  // 1400 Shift-JIS bytes
  rt::HandleImeMessage(longText.c_str(), 0);
  const rt::KeyInputState& s = rt::GetKeyInputState();
  EXPECT_EQ(std::string(s.imeText).size(), 1022u);  // 511 whole characters
  EXPECT_EQ(s.clauses[1], 1022u);
}

// After the only handle is deleted the IME is off, so composition messages are ignored.
TEST_F(CompositionTest, NothingIsComposedWhileTheInputMethodIsOff) {
  rt::DeleteKeyInput(handle_);
  rt::HandleImeMessage(U8(u8"あ"), 1);
  EXPECT_EQ(rt::GetKeyInputState().composing, 0);
  EXPECT_STREQ(rt::GetKeyInputState().imeText, "");
}

// A requested reset takes effect on the next processing pass, which clears the composition and
// returns the reset step to 0.
TEST_F(CompositionTest, AReactivatedWindowDropsTheComposition) {
  rt::HandleImeMessage(U8(u8"か"), 1);
  rt::RequestImeReset();
  rt::ProcessActiveKeyInput();
  EXPECT_EQ(rt::GetKeyInputState().composing, 0);
  EXPECT_STREQ(rt::GetKeyInputState().imeText, "");
  EXPECT_EQ(rt::GetKeyInputState().imeResetStep, 0);
}

}  // namespace
