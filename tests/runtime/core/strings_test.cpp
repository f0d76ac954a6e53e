/*
 * Checks the runtime's string, memory and arithmetic helpers against fixed inputs and expected
 * results, mostly as tables of cases run in a loop. The searches and case changes walk text as
 * single- and double-byte characters, so a trail byte is never taken for a character of its own.
 * The tests share no state; each call is checked on its own result.
 */
#include "runtime/core/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime/core/time.h"

namespace {

// A pair takes two offsets, so in the third case the pair fills offsets 0 and 1 and the real
// backslash is found at 2.
TEST(Strings, FindCharStepsOverDoubleByteCharacters) {
  struct Case {
    const char* text;
    int ch;
    int expected;  // offset, -1 for none
  } cases[] = {
      {"abc\\def", '\\', 3},
      {"\x83\x5C", '\\', -1},          // the trail byte of a pair is not a backslash
      {"\x83\x5C\\", '\\', 2},
      {"\x81\x40x", 'x', 2},
      {"\xE0\x41" "A", 'A', 2},
      {"\x80\x41", 'A', 1},            // 0x80 is no lead byte
      {"\xA0\x41", 'A', 1},            // half-width katakana range
      {"abc", 'z', -1},
      {"\x83", '\\', -1},              // a lone lead byte at the end
  };
  for (const Case& c : cases) {
    const char* found = rt::StrFindChar(c.text, c.ch);
    // A null result becomes -1 so that a miss compares with the table's -1.
    int offset = found ? int(found - c.text) : -1;
    EXPECT_EQ(offset, c.expected) << c.text;
  }
}

TEST(Strings, ToUpperLeavesDoubleByteCharactersAlone) {
  // Byte-wise upper-casing would turn the trail byte into 'A'; only the single-byte a, b and z may
  // change.
  char text[] = "ab\x82\x61z";  // 0x82 0x61 is a pair whose trail byte is 'a'
  rt::StrToUpper(text);
  EXPECT_STREQ(text, "AB\x82\x61Z");
}

TEST(Strings, CompareCopyAppendMove) {
  char buf[32];
  rt::StrCopy(buf, "abc");
  rt::StrAppend(buf, "def");
  EXPECT_STREQ(buf, "abcdef");
  EXPECT_EQ(rt::StrCompare("ab", "ab"), 0);
  EXPECT_EQ(rt::StrCompare("ab", "ac"), 1);
  EXPECT_EQ(rt::StrCompare("b", "a"), 1);  // no ordering
  // Only the first n bytes count: at 2 the search stops before X and Y differ.
  EXPECT_EQ(rt::StrCompareN("abX", "abY", 2), 0);
  EXPECT_EQ(rt::StrCompareN("abX", "abY", 3), 1);
  // The ranges overlap: moving "abcde" one place right gives "aabcde", and the terminator at index
  // 6 stays.
  rt::MemMove(buf + 1, buf, 5);
  EXPECT_STREQ(buf, "aabcde");
  EXPECT_EQ(rt::MemCompare("abc", "abd", 2), 0);
  EXPECT_EQ(rt::MemCompare("abc", "abd", 3), 1);

  char fill[8] = "abcdefg";
  rt::MemFill(fill + 1, 'x', 3);
  EXPECT_STREQ(fill, "axxxefg");
  // A forward byte copy onto an overlapping later range repeats its first bytes.
  char run[8] = "abcdefg";
  rt::MemCopy(run + 1, run, 5);
  EXPECT_STREQ(run, "aaaaaag");
}

TEST(Strings, AbsoluteValuesRootsAndAngles) {
  EXPECT_EQ(rt::AbsInt(-7), 7);
  EXPECT_EQ(rt::AbsInt(7), 7);
  EXPECT_EQ(rt::AbsFloat(-2.5f), 2.5);
  EXPECT_EQ(rt::SqrtFloat(6.25f), 2.5f);
  // Both values come from the angle in extended precision, each rounded once to float.
  for (const float angle : {0.0f, 0.5235988f, 1.0f, -2.5f, 100.0f, 12345.678f}) {
    float s = 0, c = 0;
    rt::SinCos(angle, &s, &c);
    EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<long double>(angle)))) << angle;
    EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<long double>(angle)))) << angle;
  }
}

TEST(Strings, TextToInt) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"abc-12x", -12}, {"x", -1}, {"", -1}, {"42", 42}, {"-", 0}, {"a7b8", 7}};
  for (const Case& c : cases) EXPECT_EQ(rt::TextToInt(c.text), c.expected) << c.text;
}

TEST(Strings, IntToText) {
  struct Case {
    int value;
    int base;
    const char* expected;
  } cases[] = {{255, 16, "ff"}, {0, 10, "0"}, {-42, 10, "-42"}, {INT_MIN, 10, "-2147483648"}, {5, 2, "101"}};
  for (const Case& c : cases) {
    char buf[40];
    EXPECT_STREQ(rt::IntToText(c.value, buf, c.base), c.expected);
  }
}

TEST(Strings, FormatNeverOverrunsItsBuffer) {
  // The 16 extra bytes, all 'Z', lie past the format limit so that any write beyond it shows.
  char buf[rt::kFormatBufferSize + 16];
  std::memset(buf, 'Z', sizeof buf);
  std::string big(3000, 'a');
  rt::FormatString(buf, "%s", big.c_str());
  // The 3000-character argument is cut to kFormatBufferSize - 1 characters plus the terminator.
  EXPECT_EQ(std::strlen(buf), rt::kFormatBufferSize - 1);
  EXPECT_EQ(buf[rt::kFormatBufferSize], 'Z');
}

TEST(Strings, TruncationAndWideArithmetic) {
  // Conversion truncates toward zero, saturates at INT_MAX or INT_MIN when out of range, and gives
  // 0 for NaN.
  EXPECT_EQ(rt::DoubleToInt(-2.7), -2);
  EXPECT_EQ(rt::FloatToInt(2.7f), 2);
  EXPECT_EQ(rt::DoubleToInt(1e300), INT_MAX);
  EXPECT_EQ(rt::DoubleToInt(-1e300), INT_MIN);
  EXPECT_EQ(rt::FloatToInt(3e9f), INT_MAX);
  EXPECT_EQ(rt::DoubleToInt(std::nan("")), 0);
  double in[4] = {1.9, -1.9, 0.5, 100.99};
  int out[4];
  rt::DoublesToInts4(in, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], -1);
  EXPECT_EQ(out[3], 100);

  rt::Uint128 p;
  // The product (2^64 - 1) * 10^6 needs more than 64 bits, so dividing it back by 10^6 restores
  // the original only if the carry between the two halves is right.
  rt::Mul64To128(0xFFFFFFFFFFFFFFFFull, 1000000ull, &p);
  uint64_t q = 0;
  rt::Div128By64(p, 1000000ull, &q);
  EXPECT_EQ(q, 0xFFFFFFFFFFFFFFFFull);
}

}  // namespace
