// The VR record file: the two encoded copies and the marks, damage of every kind kept or
// asked about, the minimum rule, the total time and the rank thresholds.
#include "game/editor/vr_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/editor/vr_menu.h"
#include "game/data/game_data.h"
#include "platform/system/file_replace.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

struct Table {
  VrTimes records = {};
  VrMarks marks = {};
};

Table Fresh() {
  Table t;
  InitialiseVrRecords(t.records, t.marks);
  return t;
}

void SetTime(VrTimes& records, int c, int m, int p, int minutes, int seconds, int hundredths) {
  records[c][m][p][0] = static_cast<int16_t>(minutes);
  records[c][m][p][1] = static_cast<int16_t>(seconds);
  records[c][m][p][2] = static_cast<int16_t>(hundredths);
}

TEST(VrRecordTable, FreshTableHasEmptyPlacesForMissionsAndZeroSpareSlots) {
  const Table t = Fresh();
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      for (int p = 0; p < kVrPlaces; ++p) {
        const int16_t* time = t.records[c][m][p];
        if (m < kVrMissionCounts[c]) {
          EXPECT_TRUE(IsEmptyVrTime(time)) << c << "/" << m;
        } else {
          EXPECT_EQ(time[0] + time[1] + time[2], 0) << c << "/" << m;
        }
      }
      EXPECT_EQ(t.marks[c][m], kVrMarkNone);
    }
  }
}

// Where each value lands and how it is stored: 2v + 5 in the first copy, 2v + 6 in the
// second, field outermost and category innermost.
struct EncodeCase {
  const char* name;
  int c, m, p, f, value;
  int index;
};

class VrRecordEncode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(VrRecordEncode, StoresBothCopiesAtTheIndexAndReadsThemBack) {
  const EncodeCase& k = GetParam();
  Table t = Fresh();
  t.records[k.c][k.m][k.p][k.f] = static_cast<int16_t>(k.value);
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  EXPECT_EQ(image[k.index], 2 * k.value + 5);
  EXPECT_EQ(image[1024 + k.index], 2 * k.value + 6);

  Table back;
  ASSERT_EQ(DecodeVrRecords(image, back.records, back.marks), VrDecode::kValid);
  EXPECT_EQ(std::memcmp(back.records, t.records, sizeof t.records), 0);
  EXPECT_EQ(std::memcmp(back.marks, t.marks, sizeof t.marks), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, VrRecordEncode,
    ::testing::Values(EncodeCase{"FirstMinute", 0, 0, 0, 0, 0, 0}, EncodeCase{"CategoryIsInnermost", 3, 0, 0, 0, 7, 3},
                      EncodeCase{"MissionStepsByFour", 0, 1, 0, 0, 12, 4},
                      EncodeCase{"PlaceStepsBySixty", 0, 0, 1, 0, 1, 60},
                      EncodeCase{"FieldStepsBy180", 0, 0, 0, 1, 59, 180},
                      EncodeCase{"LastHundredth", 3, 14, 2, 2, 99, 539},
                      EncodeCase{"BombSecondPlaceSeconds", 3, 4, 1, 1, 42, ((1 * 3 + 1) * 15 + 4) * 4 + 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VrRecordTable, MarksAreStoredUnencodedAndNeverChecked) {
  Table t = Fresh();
  t.marks[2][3] = kVrMarkClean;
  t.marks[1][0] = 0x7F;
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  EXPECT_EQ(image[620 + 2 * 15 + 3], kVrMarkClean);
  EXPECT_EQ(image[620 + 15], 0x7F);
  Table back;
  ASSERT_EQ(DecodeVrRecords(image, back.records, back.marks), VrDecode::kValid);
  EXPECT_EQ(back.marks[2][3], kVrMarkClean);
  EXPECT_EQ(back.marks[1][0], 0x7F);
}

// Every way a copy of a stored pair can be wrong, on a record (weapon 5's best time) and on an
// empty place (weapon 6's) or a spare slot. A byte that stores no value is damage of its copy:
// the other copy's value stands there, a record as much as an empty place, and so it does
// where each copy is damaged only where the other holds the value. Two values that differ
// cannot be told apart, nor can a place where neither copy holds one.
struct DamageCase {
  const char* name;
  std::vector<std::pair<int, int>> bytes;  // offset, new value
  VrDecode read;
};

class VrRecordDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VrRecordDamage, IsRecognised) {
  Table t = Fresh();
  SetTime(t.records, 1, 4, 0, 1, 2, 3);
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  for (const auto& [offset, value] : GetParam().bytes) image[offset] = static_cast<uint8_t>(value);
  Table back;
  ASSERT_EQ(DecodeVrRecords(image, back.records, back.marks), GetParam().read);
  if (GetParam().read != VrDecode::kCopiesDisagree && GetParam().read != VrDecode::kNotVrRecords) {
    EXPECT_EQ(std::memcmp(back.records, t.records, sizeof t.records), 0) << "every record of the copies";
  }
}

constexpr int kMinuteOfB5 = VrValueIndex(1, 4, 0, 0);
constexpr int kSecondOfB5 = VrValueIndex(1, 4, 0, 1);
constexpr int kHundredthOfB5 = VrValueIndex(1, 4, 0, 2);
constexpr int kSecondOfB6 = VrValueIndex(1, 5, 0, 1);
constexpr int kHundredthOfB6 = VrValueIndex(1, 5, 0, 2);

INSTANTIATE_TEST_SUITE_P(
    Bytes, VrRecordDamage,
    ::testing::Values(
        DamageCase{"FirstCopyChanged", {{kMinuteOfB5, 2 * 4 + 5}}, VrDecode::kCopiesDisagree},
        DamageCase{"SecondCopyChanged", {{1024 + kMinuteOfB5, 2 * 4 + 6}}, VrDecode::kCopiesDisagree},
        DamageCase{"FirstCopyOdd", {{kSecondOfB5, 2 * 2 + 6}}, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyOdd", {{1024 + kSecondOfB5, 2 * 2 + 5}}, VrDecode::kSecondCopyDamaged},
        // A byte below the bias used to decode to a negative time and pass when the other
        // copy was changed to match.
        DamageCase{"FirstCopyBelowItsBias", {{kHundredthOfB5, 3}}, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyAbove99", {{1024 + kHundredthOfB5, 2 * 100 + 6}}, VrDecode::kSecondCopyDamaged},
        DamageCase{"FirstCopyOddAtAnEmptyPlace", {{kSecondOfB6, 2 * 59 + 6}}, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyOddAtAnEmptyPlace", {{1024 + kSecondOfB6, 2 * 59 + 5}}, VrDecode::kSecondCopyDamaged},
        DamageCase{"FirstCopyBelowItsBiasAtAnEmptyPlace", {{kHundredthOfB6, 3}}, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyAbove99AtAnEmptyPlace", {{1024 + kHundredthOfB6, 2 * 100 + 6}},
                   VrDecode::kSecondCopyDamaged},
        DamageCase{"ZeroByteInASpareSlot", {{1024 + 539, 0}}, VrDecode::kSecondCopyDamaged},
        DamageCase{"EachCopyAtItsOwnPlace", {{kMinuteOfB5, 0xFF}, {1024 + kSecondOfB6, 0}},
                   VrDecode::kEachCopyDamaged},
        DamageCase{"EachCopyInAnotherFieldOfTheRecord", {{kMinuteOfB5, 0xFF}, {1024 + kSecondOfB5, 0xFF}},
                   VrDecode::kEachCopyDamaged},
        DamageCase{"BothCopiesAtTheRecord", {{kSecondOfB5, 0xFF}, {1024 + kSecondOfB5, 0xFF}},
                   VrDecode::kNotVrRecords},
        DamageCase{"BothCopiesAtAnEmptyPlace", {{kSecondOfB6, 0}, {1024 + kSecondOfB6, 0}}, VrDecode::kNotVrRecords},
        DamageCase{"ChangedInOneCopyDamagedInTheOtherElsewhere", {{kMinuteOfB5, 2 * 4 + 5}, {1024 + kSecondOfB6, 0}},
                   VrDecode::kCopiesDisagree}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes below the bias in both copies store no value at all (they would read as -1): no
// file the game writes.
TEST(VrRecordTable, NegativeValueInBothCopiesIsNoRecord) {
  Table t = Fresh();
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  const int i = VrValueIndex(0, 0, 0, 2);
  image[i] = 3;         // 2 * -1 + 5
  image[1024 + i] = 4;  // 2 * -1 + 6
  Table back;
  EXPECT_EQ(DecodeVrRecords(image, back.records, back.marks), VrDecode::kNotVrRecords);
}

// A value both copies agree on: any of 0..99 is a record, whatever the field (a best time of
// 75 minutes is slow, not damage); above 99 is no stored value.
struct RangeCase {
  const char* name;
  int field, value;
  bool valid;
};

class VrRecordRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VrRecordRange, FieldLimits) {
  const RangeCase& k = GetParam();
  Table t = Fresh();
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  const int i = VrValueIndex(2, 1, 2, k.field);
  image[i] = static_cast<uint8_t>(2 * k.value + 5);
  image[1024 + i] = static_cast<uint8_t>(2 * k.value + 6);
  Table back;
  EXPECT_EQ(DecodeVrRecords(image, back.records, back.marks),
            k.valid ? VrDecode::kValid : VrDecode::kNotVrRecords);
  if (k.valid) {
    EXPECT_EQ(back.records[2][1][2][k.field], k.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, VrRecordRange,
                         ::testing::Values(RangeCase{"Minutes59", 0, 59, true}, RangeCase{"Minutes60", 0, 60, true},
                                           RangeCase{"Minutes99", 0, 99, true}, RangeCase{"Minutes100", 0, 100, false},
                                           RangeCase{"Seconds59", 1, 59, true}, RangeCase{"Seconds60", 1, 60, true},
                                           RangeCase{"Seconds100", 1, 100, false}, RangeCase{"Hundredths99", 2, 99, true},
                                           RangeCase{"Hundredths0", 2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VrRecordClamp, BestTimeBelowTheMinimumEmptiesTheMission) {
  Table t = Fresh();
  SetTime(t.records, 1, 4, 0, 0, 4, 99);  // Weapon 5: at least 0:05
  SetTime(t.records, 1, 4, 1, 0, 6, 0);
  SetTime(t.records, 1, 3, 0, 0, 30, 0);  // Weapon 4: exactly its minimum stands
  SetTime(t.records, 0, 0, 0, 0, 0, 1);   // Sneaking has no minimum
  SetTime(t.records, 2, 0, 0, 0, 29, 99);  // Advanced 1: at least 0:30
  EXPECT_TRUE(ClampVrRecords(t.records));
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(IsEmptyVrTime(t.records[1][4][p]));
    EXPECT_TRUE(IsEmptyVrTime(t.records[2][0][p]));
  }
  EXPECT_EQ(t.records[1][3][0][1], 30);
  EXPECT_EQ(t.records[0][0][0][2], 1);
  EXPECT_FALSE(ClampVrRecords(t.records));
}

TEST(VrRecordClamp, FiveSecondsExactlyStands) {
  Table t = Fresh();
  SetTime(t.records, 1, 4, 0, 0, 5, 0);
  EXPECT_FALSE(ClampVrRecords(t.records));
  EXPECT_EQ(t.records[1][4][0][1], 5);
}

TEST(VrRecordTotal, Carries) {
  Table t;  // all zero
  SetTime(t.records, 0, 0, 0, 0, 0, 60);
  SetTime(t.records, 3, 1, 0, 0, 30, 40);
  VrTotalTime total = ComputeVrTotal(t.records);
  EXPECT_EQ(total.hundredths, 0);
  EXPECT_EQ(total.seconds, 31);
  SetTime(t.records, 1, 1, 0, 59, 29, 0);
  total = ComputeVrTotal(t.records);
  EXPECT_EQ(total.seconds, 0);
  EXPECT_EQ(total.minutes, 0);
  EXPECT_EQ(total.hours, 1);
  // Only the best place counts.
  SetTime(t.records, 1, 1, 1, 59, 59, 99);
  EXPECT_EQ(ComputeVrTotal(t.records).hours, 1);
}

TEST(VrRecordTotal, NothingPlayedIsThirtyEmptyMissions) {
  const Table t = Fresh();
  const VrTotalTime total = ComputeVrTotal(t.records);
  EXPECT_EQ(total.hours, 29);
  EXPECT_EQ(total.minutes, 59);
  EXPECT_EQ(total.seconds, 59);
  EXPECT_EQ(total.hundredths, 70);
}

TEST(VrRecordTotal, HoursStopAtNinetyNine) {
  Table t;
  for (int c = 0; c < 4; ++c) {
    for (int m = 0; m < 15; ++m) SetTime(t.records, c, m, 0, 59 * 2, 0, 0);
  }
  EXPECT_EQ(ComputeVrTotal(t.records).hours, 99);
}

struct RankCase {
  const char* name;
  int c, m, minutes, seconds, hundredths;
  int rank;
};

class VrRankTable : public ::testing::TestWithParam<RankCase> {};

TEST_P(VrRankTable, FirstThresholdAtOrAboveTheTime) {
  const RankCase& k = GetParam();
  const int16_t t[3] = {static_cast<int16_t>(k.minutes), static_cast<int16_t>(k.seconds), static_cast<int16_t>(k.hundredths)};
  EXPECT_EQ(VrRank(k.c, k.m, t), k.rank);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, VrRankTable,
    ::testing::Values(RankCase{"SneakingOneSS", 0, 0, 0, 7, 60, 0}, RankCase{"SneakingOneJustSlower", 0, 0, 0, 7, 61, 1},
                      RankCase{"SneakingOneC", 0, 0, 0, 10, 0, 4}, RankCase{"SneakingOneD", 0, 0, 0, 10, 1, 5},
                      RankCase{"WeaponOneEqualS", 1, 0, 5, 0, 0, 1}, RankCase{"AdvancedFourB", 2, 3, 8, 50, 0, 3},
                      RankCase{"BombOneS", 3, 0, 0, 8, 80, 1}, RankCase{"SneakingNineA", 0, 8, 12, 30, 0, 2},
                      RankCase{"NeverPlayedHasNone", 1, 9, 59, 59, 99, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The file through the menu object: written when missing, read back, and reset after damage.
class VrRecordFile : public shell_test::ShellTest {
 protected:
  std::string Path() const { return File(kVrRecordPath); }
};

TEST_F(VrRecordFile, MissingFileIsWrittenFreshWithZeroedSpareBytes) {
  game.shell.gameState = STATE_VR_MENU;
  VrMenu menu;
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);
  ASSERT_TRUE(FileExists(Path()));
  const std::string bytes = ReadFileBytes(Path());
  ASSERT_EQ(bytes.size(), 2048u);
  // The unused stretches are zero, not whatever the memory held.
  for (int i = 540; i < 620; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
  for (int i = 680; i < 1024; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
  for (int i = 1564; i < 2048; ++i) EXPECT_EQ(bytes[static_cast<size_t>(i)], 0) << i;
  EXPECT_EQ(static_cast<uint8_t>(bytes[VrValueIndex(0, 0, 0, 0)]), 2 * 59 + 5);
  EXPECT_EQ(static_cast<uint8_t>(bytes[620]), kVrMarkNone);
}

TEST_F(VrRecordFile, MarkerAndVersionBytesOnEntry) {
  game.shell.timeFileMarks[0] = 2;
  game.shell.timeFileMarks[1] = 0;
  game.shell.timeFileMarks[2] = 6;
  game.shell.gameState = STATE_VR_MENU;
  VrMenu menu;
  menu.CheckFileMarker();
  menu.WriteTimeFile();
  const std::string bytes = ReadFileBytes(Path());
  EXPECT_EQ(bytes.substr(1018, 3), "abc");
  EXPECT_EQ(static_cast<uint8_t>(bytes[1021]), 9);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1022]), 4);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1023]), 35);
}

TEST_F(VrRecordFile, OneCorrectMarkerLetterCountsAsInitialised) {
  game.shell.gameState = STATE_VR_MENU;
  Table t = Fresh();
  SetTime(t.records, 0, 2, 0, 2, 10, 0);
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  image[1018] = 'x';
  image[1019] = 'b';
  image[1020] = 'y';
  WriteFileBytes(Path(), std::string(reinterpret_cast<char*>(image), sizeof image));
  VrMenu menu;
  menu.CheckFileMarker();
  EXPECT_EQ(menu.records[0][2][0][0], 2);

}

// A file without its marker whose records the game could read keeps them (the table below);
// only a table the game made itself (the file was missing) is a first run and starts afresh.
TEST_F(VrRecordFile, OnlyAFileTheGameMadeStartsAfresh) {
  ASSERT_FALSE(FileExists(Path()));
  game.shell.gameState = STATE_VR_MENU;
  game.shell.screenEntered = 0;
  game.vrMenu.Create();
  game.vrMenu->Update(0);
  const std::string made = ReadFileBytes(Path());
  ASSERT_EQ(made.size(), 2048u);
  EXPECT_EQ(made.substr(1018, 3), "abc");
  EXPECT_EQ(static_cast<uint8_t>(made[VrValueIndex(0, 0, 0, 0)]), 2 * 59 + 5);
  game.vrMenu.Delete();
}

TEST_F(VrRecordFile, SlowRecordsInBothCopiesAreKept) {
  Table t = Fresh();
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  const int i = VrValueIndex(1, 0, 0, 0);
  image[i] = 2 * 75 + 5;
  image[1024 + i] = 2 * 75 + 6;
  WriteFileBytes(Path(), std::string(reinterpret_cast<char*>(image), sizeof image));
  game.shell.gameState = STATE_VR_MENU;
  VrMenu menu;
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);
  EXPECT_EQ(menu.records[1][0][0][0], 75);
}

// The minimum rule empties a mission's places by the player's records: whether the time
// came from the file or from a result just stored, the standard error says which and why,
// and the file is written with the places empty. A best time at its minimum stands, untold.
TEST_F(VrRecordFile, ABestTimeBelowItsMinimumIsEmptiedWithAWord) {
  struct Case {
    const char* name;
    bool storedResult;
    int16_t best[3];
    const char* told;  // nullptr: kept, nothing said
  };
  const Case cases[] = {
      {"read from the file", false, {0, 3, 0},
       "time.dat: Weapon mission 3's best time 0:03.00 lies below its least of 0:15; its three places are emptied"},
      {"a result just stored", true, {0, 14, 99},
       "time.dat: Weapon mission 3's best time 0:14.99 lies below its least of 0:15; its three places are emptied"},
      {"at its minimum, from the file", false, {0, 15, 0}, nullptr},
      {"at its minimum, stored", true, {0, 15, 0}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUserFiles();
    Table t = Fresh();
    SetTime(t.records, 1, 2, 1, 1, 0, 0);
    if (!c.storedResult) SetTime(t.records, 1, 2, 0, c.best[0], c.best[1], c.best[2]);
    uint8_t image[kVrFileBytes] = {};
    EncodeVrRecords(t.records, t.marks, image);
    std::memcpy(image + 1018, "abc", 3);
    WriteFileBytes(Path(), std::string(reinterpret_cast<char*>(image), sizeof image));
    game.shell.gameState = STATE_VR_MENU;
    game.shell.screenEntered = 0;
    game.shell.vrCategory = 0;
    testing::internal::CaptureStderr();
    game.vrMenu.Create();
    if (c.storedResult) {
      game.shell.vrCategory = 2;
      game.shell.vrMission = 2;
      game.shell.vrResultPending = 1;
      const uint16_t places[3][3] = {{static_cast<uint16_t>(c.best[0]), static_cast<uint16_t>(c.best[1]),
                                      static_cast<uint16_t>(c.best[2])},
                                     {1, 0, 0},
                                     {59, 59, 99}};
      std::memcpy(game.shell.vrResultTimes, places, sizeof places);
    }
    game.vrMenu->Update(0);
    const std::string told = testing::internal::GetCapturedStderr();
    const std::string after = ReadFileBytes(Path());
    ASSERT_EQ(after.size(), 2048u);
    Table back;
    ASSERT_EQ(DecodeVrRecords(reinterpret_cast<const uint8_t*>(after.data()), back.records, back.marks),
              VrDecode::kValid);
    if (c.told == nullptr) {
      EXPECT_EQ(told.find("below"), std::string::npos) << told;
      EXPECT_EQ(std::memcmp(game.vrMenu->records[1][2][0], c.best, sizeof c.best), 0);
      EXPECT_EQ(std::memcmp(back.records[1][2][0], c.best, sizeof c.best), 0);
    } else {
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
      for (int p = 0; p < kVrPlaces; ++p) {
        EXPECT_TRUE(IsEmptyVrTime(game.vrMenu->records[1][2][p])) << p;
        EXPECT_TRUE(IsEmptyVrTime(back.records[1][2][p])) << p;
      }
    }
    game.vrMenu.Delete();
  }
}

// A file of the game's with the marker "abc".
std::string FileOf(const Table& t) {
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  std::memcpy(image + 1018, "abc", 3);
  return std::string(reinterpret_cast<char*>(image), sizeof image);
}

std::string With(std::string bytes, std::initializer_list<std::pair<int, int>> changes) {
  for (const auto& [offset, value] : changes) bytes[static_cast<size_t>(offset)] = static_cast<char>(value);
  return bytes;
}

// Hands the menu a finished bomb mission 1 of 0:09.00, as the result panel does.
void FinishBombOne() {
  game.shell.vrCategory = 4;
  game.shell.vrMission = 0;
  game.shell.vrResultPending = 1;
  const uint16_t places[3][3] = {{0, 9, 0}, {59, 59, 99}, {59, 59, 99}};
  std::memcpy(game.shell.vrResultTimes, places, sizeof places);
  game.shell.vrResultMark = kVrMarkNone;
}

// The records a file holds, decoded; false unless both copies agree.
bool ReadBack(const std::string& bytes, Table* back) {
  return bytes.size() == kVrFileBytes &&
         DecodeVrRecords(reinterpret_cast<const uint8_t*>(bytes.data()), back->records, back->marks) ==
             VrDecode::kValid;
}

// No record of a file the game cannot fully take is dropped unasked. Where the copies agree
// but the marker is missing, the records are kept and the file written from them (a damaged
// copy: the table below). Any other file (copies that disagree, another length, bytes
// neither copy holds a value in) is kept, told as damaged, and survives the menu's entry; the
// next result to keep asks, and only the player's yes replaces it.
TEST_F(VrRecordFile, AFileItCannotTakeKeepsItsRecordsOrAsks) {
  Table t = Fresh();
  SetTime(t.records, 3, 2, 0, 1, 5, 50);
  SetTime(t.records, 0, 0, 0, 0, 9, 50);
  t.marks[3][2] = kVrMarkClean;
  const std::string whole = FileOf(t);
  const auto with = [&whole](std::initializer_list<std::pair<int, int>> bytes) { return With(whole, bytes); };
  const int seconds = VrValueIndex(3, 2, 0, 1);
  const int minutes = VrValueIndex(0, 0, 0, 0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* told;  // the note of the records kept; nullptr: the file is held
  };
  const Case cases[] = {
      {"the marker changed", with({{1018, 'x'}, {1019, 'y'}, {1020, 'z'}}), "its marker bytes were missing"},
      {"the marker zeroed", with({{1018, 0}, {1019, 0}, {1020, 0}}), "its marker bytes were missing"},
      {"no marker letter in its place", with({{1018, 'c'}, {1019, 'a'}, {1020, 'b'}}), "its marker bytes were missing"},
      {"a value changed in the first copy", with({{seconds, 2 * 6 + 5}}), nullptr},
      {"a value changed in the second copy", with({{1024 + seconds, 2 * 6 + 6}}), nullptr},
      {"seventy minutes in one copy", with({{minutes, 2 * 70 + 5}}), nullptr},
      {"a value changed and the marker too", with({{1024 + seconds, 2 * 6 + 6}, {1018, 'x'}, {1019, 'y'}, {1020, 'z'}}),
       nullptr},
      {"empty", "", nullptr},
      {"100 bytes", whole.substr(0, 100), nullptr},
      {"1000 bytes", whole.substr(0, 1000), nullptr},
      {"a byte short", whole.substr(0, 2047), nullptr},
      {"a byte long", whole + "x", nullptr},
      {"all 0xFF", std::string(2048, '\xFF'), nullptr},
      {"all zeros", std::string(2048, '\0'), nullptr},
  };
  // One case, one answer; a failed assertion ends only this run.
  const auto run = [&](const Case& c, bool agree) {
    SCOPED_TRACE(std::string(c.name) + (agree ? ", replaced" : ", kept"));
    ResetUserFiles();
    ClearUserFileNotice();
    WriteFileBytes(Path(), c.bytes);
    game.shell.gameState = STATE_VR_MENU;
    testing::internal::CaptureStderr();
    game.vrMenu.Create();
    EXPECT_EQ(game.shell.gameState, STATE_VR_MENU) << "no reset";
    game.shell.screenEntered = 0;
    game.vrMenu->Update(0);
    const std::string told = testing::internal::GetCapturedStderr();

    if (c.told != nullptr) {
      EXPECT_NE(told.find(std::string("time.dat: ") + c.told), std::string::npos) << told;
      EXPECT_FALSE(UserFileHeld(kVrRecordPath));
      EXPECT_FALSE(UserFileQuestionOpen());
      EXPECT_EQ(std::memcmp(game.vrMenu->records, t.records, sizeof t.records), 0);
      const std::string after = ReadFileBytes(Path());
      ASSERT_EQ(after.size(), 2048u);
      EXPECT_EQ(after.substr(1018, 3), "abc");
      Table back;
      ASSERT_EQ(DecodeVrRecords(reinterpret_cast<const uint8_t*>(after.data()), back.records, back.marks),
                VrDecode::kValid);
      EXPECT_EQ(std::memcmp(back.records, t.records, sizeof t.records), 0);
      EXPECT_EQ(std::memcmp(back.marks, t.marks, sizeof t.marks), 0);
      game.vrMenu.Delete();
      return;
    }

    EXPECT_TRUE(UserFileHeld(kVrRecordPath));
    EXPECT_STREQ(UserFileNotice(), "記録が壊れているため、読み込めませんでした。");
    EXPECT_EQ(ReadFileBytes(Path()), c.bytes) << "the menu's entry keeps it";

    game.shell.vrCategory = 1;
    game.shell.vrMission = 0;
    game.shell.vrResultPending = 1;
    game.shell.vrResultTimes[0][0] = 1;
    game.vrMenu->Update(0);
    ASSERT_TRUE(UserFileQuestionOpen());
    EXPECT_EQ(ReadFileBytes(Path()), c.bytes) << "nothing written before the answer";
    game.shell.action[1] = 0;
    game.shell.action[2] = 0;
    UpdateUserFileQuestion();  // armed once the keys are up
    game.shell.action[agree ? 1 : 2] = 1;
    UpdateUserFileQuestion();
    game.shell.action[agree ? 1 : 2] = 0;
    EXPECT_FALSE(UserFileQuestionOpen());
    if (agree) {
      const std::string after = ReadFileBytes(Path());
      ASSERT_EQ(after.size(), 2048u);
      Table back;
      EXPECT_EQ(DecodeVrRecords(reinterpret_cast<const uint8_t*>(after.data()), back.records, back.marks),
                VrDecode::kValid);
    } else {
      EXPECT_EQ(ReadFileBytes(Path()), c.bytes);
    }
    game.vrMenu.Delete();
  };
  for (const Case& c : cases) {
    run(c, false);
    if (c.told == nullptr) run(c, true);  // a kept copy asks nothing
  }
}

// A damaged copy costs no record the other copy holds: wherever one copy's bytes store no
// value (out of range, 0xFF, zeroed; one field, a whole time, a whole copy; at a record or an
// empty place), the other's value stands, and so it does where each copy is damaged only where
// the other is whole. The menu plays on every record, writes both copies again and says so on
// the standard error, and nothing shows on the screen; a best time below its mission's least
// is emptied with its word, as from a whole file. The next finished mission is stored among
// the kept records without a question. Only copies that both hold a value and disagree, or a
// value neither holds, hold the file: left as it is, shown, and the result asks first.
TEST_F(VrRecordFile, ADamagedCopyIsMendedFromTheOther) {
  Table t = Fresh();
  SetTime(t.records, 0, 0, 0, 0, 9, 50);  // sneaking 1, two places
  SetTime(t.records, 0, 0, 1, 0, 12, 0);
  SetTime(t.records, 3, 2, 0, 1, 5, 50);  // bomb 3, clean
  t.marks[3][2] = kVrMarkClean;
  SetTime(t.records, 1, 4, 0, 0, 5, 0);  // weapon 5 at its least
  const std::string whole = FileOf(t);
  // A sneaking 2 of 0:00.01 (no least there) and a weapon 3 of 0:03.00 (below its 0:15).
  Table fastSneaking = t;
  SetTime(fastSneaking.records, 0, 1, 0, 0, 0, 1);
  Table fastWeapon = t;
  SetTime(fastWeapon.records, 1, 2, 0, 0, 3, 0);
  const int bombMinutes = VrValueIndex(3, 2, 0, 0), bombSeconds = VrValueIndex(3, 2, 0, 1),
            bombHundredths = VrValueIndex(3, 2, 0, 2);
  const int sneakingMinutes = VrValueIndex(0, 0, 0, 0);
  const int emptySeconds = VrValueIndex(1, 2, 1, 1);  // weapon 3's second place
  const int spareMinutes = VrValueIndex(2, 7, 1, 0);  // advanced has no eighth mission
  const int weaponThreeSeconds = VrValueIndex(1, 2, 0, 1);
  const int sneakingTwo[3] = {VrValueIndex(0, 1, 0, 0), VrValueIndex(0, 1, 0, 1), VrValueIndex(0, 1, 0, 2)};
  std::string firstCopyFF = whole;
  firstCopyFF.replace(0, 540, 540, '\xFF');
  std::string secondCopyZeroed = whole;
  secondCopyZeroed.replace(1024, 540, 540, '\0');

  const char* const first = "its first copy was damaged; every record is kept, and the damaged copy is mended";
  const char* const second = "its second copy was damaged; every record is kept, and the damaged copy is mended";
  const char* const each =
      "each copy was damaged where the other is whole; every record is kept, and the damaged copies are mended";
  const char* const disagree = "its two copies disagree; it is left as it is";
  const char* const neither = "neither copy holds the records; it is left as it is";
  struct Case {
    const char* name;
    std::string bytes;
    const Table* kept;  // nullptr: the file is held
    std::vector<const char*> told;
  };
  const Case cases[] = {
      {"an odd byte in the first copy's record", With(whole, {{bombSeconds, 2 * 5 + 6}}), &t, {first}},
      {"a byte past 99 in the second copy's record", With(whole, {{1024 + sneakingMinutes, 2 * 100 + 6}}), &t,
       {second}},
      {"a byte below the bias in the first copy's record", With(whole, {{bombHundredths, 3}}), &t, {first}},
      {"a record's three bytes 0xFF in the second copy",
       With(whole, {{1024 + bombMinutes, 0xFF}, {1024 + bombSeconds, 0xFF}, {1024 + bombHundredths, 0xFF}}), &t,
       {second}},
      {"the first copy all 0xFF", firstCopyFF, &t, {first}},
      {"the second copy zeroed", secondCopyZeroed, &t, {second}},
      {"an odd byte in the first copy at an empty place", With(whole, {{emptySeconds, 2 * 59 + 6}}), &t, {first}},
      {"a byte past 99 in the second copy in a spare slot", With(whole, {{1024 + spareMinutes, 2 * 100 + 6}}), &t,
       {second}},
      {"each copy damaged at its own record", With(whole, {{bombSeconds, 2 * 5 + 6}, {1024 + sneakingMinutes, 0}}),
       &t, {each}},
      {"each copy damaged in another field of one record",
       With(whole, {{bombMinutes, 0xFF}, {1024 + bombSeconds, 0xFF}}), &t, {each}},
      {"0:00.01 in one copy, the other's bytes broken",
       With(FileOf(fastSneaking), {{1024 + sneakingTwo[0], 1}, {1024 + sneakingTwo[1], 1}, {1024 + sneakingTwo[2], 1}}),
       &fastSneaking, {second}},
      {"a time below its least in the one whole copy", With(FileOf(fastWeapon), {{1024 + weaponThreeSeconds, 0}}), &t,
       {"Weapon mission 3's best time 0:03.00 lies below its least of 0:15; its three places are emptied", second}},
      {"a damaged copy and the marker changed",
       With(whole, {{bombSeconds, 2 * 5 + 6}, {1018, 'x'}, {1019, 'y'}, {1020, 'z'}}), &t,
       {first, "its marker bytes were missing"}},
      {"both copies damaged at one record's seconds", With(whole, {{bombSeconds, 0xFF}, {1024 + bombSeconds, 0xFF}}),
       nullptr, {neither}},
      {"both copies damaged at an empty place", With(whole, {{emptySeconds, 0}, {1024 + emptySeconds, 0}}), nullptr,
       {neither}},
      {"a value changed in one copy, the other damaged elsewhere",
       With(whole, {{bombSeconds, 2 * 6 + 5}, {1024 + sneakingMinutes, 0xFF}}), nullptr, {disagree}},
  };
  // One case; a failed assertion ends only its run.
  const auto run = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    ResetUserFiles();
    ClearUserFileNotice();
    WriteFileBytes(Path(), c.bytes);
    game.shell.gameState = STATE_VR_MENU;
    game.shell.screenEntered = 0;
    game.shell.vrCategory = 0;
    testing::internal::CaptureStderr();
    game.vrMenu.Create();
    if (c.kept != nullptr) {
      Table read;
      EXPECT_TRUE(ReadBack(ReadFileBytes(Path()), &read) &&
                  std::memcmp(read.records, c.kept->records, sizeof read.records) == 0)
          << "mended as it is read, before the menu's first frame";
    }
    game.vrMenu->Update(0);
    const std::string told = testing::internal::GetCapturedStderr();
    for (const char* words : c.told) EXPECT_NE(told.find(std::string("time.dat: ") + words), std::string::npos) << told;
    EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);

    const std::string after = ReadFileBytes(Path());
    Table expected;
    if (c.kept != nullptr) {
      expected = *c.kept;
      EXPECT_FALSE(UserFileHeld(kVrRecordPath));
      EXPECT_EQ(UserFileNotice(), nullptr) << "nothing on the screen";
      EXPECT_EQ(std::memcmp(game.vrMenu->records, expected.records, sizeof expected.records), 0) << "played on";
      Table back;
      ASSERT_TRUE(ReadBack(after, &back)) << "both copies written whole";
      EXPECT_EQ(after.substr(1018, 3), "abc");
      EXPECT_EQ(std::memcmp(back.records, expected.records, sizeof expected.records), 0);
      EXPECT_EQ(std::memcmp(back.marks, expected.marks, sizeof expected.marks), 0);
    } else {
      EXPECT_TRUE(UserFileHeld(kVrRecordPath));
      EXPECT_STREQ(UserFileNotice(), "記録が壊れているため、読み込めませんでした。");
      EXPECT_EQ(after, c.bytes) << "left as it is";
    }

    FinishBombOne();
    game.vrMenu->Update(0);
    if (c.kept != nullptr) {
      EXPECT_FALSE(UserFileQuestionOpen());
      SetTime(expected.records, 3, 0, 0, 0, 9, 0);
      Table back;
      ASSERT_TRUE(ReadBack(ReadFileBytes(Path()), &back));
      EXPECT_EQ(std::memcmp(back.records, expected.records, sizeof expected.records), 0)
          << "the result among every kept record";
      EXPECT_EQ(std::memcmp(back.marks, expected.marks, sizeof expected.marks), 0);
    } else {
      EXPECT_TRUE(UserFileQuestionOpen()) << "a held file asks first";
      EXPECT_EQ(ReadFileBytes(Path()), c.bytes);
    }
  };
  for (const Case& c : cases) {
    run(c);
    game.vrMenu.Delete();
  }
}

// The file is written once for each change of its records, and every write holds the table as
// the minimum rule leaves it. A copy mended as it is read is written then, with the places the
// rule empties already empty; the menu's entry then writes only its version bytes. A whole
// file's time below its least is emptied on the menu's first frame and written at its entry,
// before the version bytes.
TEST_F(VrRecordFile, EachChangeOfTheRecordsIsWrittenOnce) {
  Table kept = Fresh();
  SetTime(kept.records, 3, 2, 0, 1, 5, 50);
  Table fastWeapon = kept;
  SetTime(fastWeapon.records, 1, 2, 0, 0, 3, 0);  // below weapon 3's least of 0:15
  const int bombSeconds = VrValueIndex(3, 2, 0, 1), weaponThreeSeconds = VrValueIndex(1, 2, 0, 1);
  struct Case {
    const char* name;
    std::string bytes;
    int writesAsRead, writesAtEntry;
  };
  const Case cases[] = {
      {"a whole file", FileOf(kept), 0, 1},
      {"a damaged copy", With(FileOf(kept), {{bombSeconds, 0xFF}}), 1, 1},
      {"a damaged copy and a time below its least", With(FileOf(fastWeapon), {{1024 + weaponThreeSeconds, 0}}), 1, 1},
      {"a whole file with a time below its least", FileOf(fastWeapon), 0, 2},
  };
  // Each write's bytes, taken as the new file is flushed before it takes the name.
  std::vector<std::string> writes;
  platform::FailingFileReplacer watched;
  watched.WatchSyncs([&writes](int handle) {
    const std::filesystem::path synced = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle));
    if (!std::filesystem::is_directory(synced)) writes.push_back(ReadFileBytes(synced.string()));
  });
  platform::SetFileReplacer(&watched);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetUserFiles();
    WriteFileBytes(Path(), c.bytes);
    writes.clear();
    game.shell.gameState = STATE_VR_MENU;
    game.shell.screenEntered = 0;
    game.shell.vrCategory = 0;
    testing::internal::CaptureStderr();
    game.vrMenu.Create();
    EXPECT_EQ(static_cast<int>(writes.size()), c.writesAsRead) << "as it is read";
    game.vrMenu->Update(0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(static_cast<int>(writes.size()), c.writesAsRead + c.writesAtEntry) << "at the menu's entry";
    for (const std::string& written : writes) {
      Table back;
      EXPECT_TRUE(ReadBack(written, &back) && std::memcmp(back.records, kept.records, sizeof back.records) == 0);
    }
    game.vrMenu.Delete();
  }
  platform::SetFileReplacer(nullptr);
}

// A mend that cannot be written is shown as every failed write is, and the file stays as it
// was, byte for byte; the menu plays on the kept records, and the next write that goes
// through stores them with the new result.
TEST_F(VrRecordFile, AMendThatCannotBeWrittenIsShownAndTheFileKept) {
  struct Case {
    platform::ReplaceStep step;
    int error;
    const char* notice;
  };
  const Case cases[] = {
      {platform::ReplaceStep::kWrite, ENOSPC, "記録を保存できませんでした（空き容量が足りません）。"},
      {platform::ReplaceStep::kRename, EIO, "記録を保存できませんでした（書き込みに失敗しました）。"},
  };
  Table t = Fresh();
  SetTime(t.records, 3, 2, 0, 1, 5, 50);
  const std::string bytes = With(FileOf(t), {{VrValueIndex(3, 2, 0, 1), 0xFF}});
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ReplaceStepName(c.step));
    ResetUserFiles();
    ClearUserFileNotice();
    WriteFileBytes(Path(), bytes);
    platform::FailingFileReplacer failing;
    failing.FailAt(c.step, c.error, 0);
    platform::SetFileReplacer(&failing);
    game.shell.gameState = STATE_VR_MENU;
    game.shell.screenEntered = 0;
    game.shell.vrCategory = 0;
    testing::internal::CaptureStderr();
    game.vrMenu.Create();
    game.vrMenu->Update(0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(UserFileNotice(), c.notice);
    EXPECT_NE(told.find("time.dat: its first copy was damaged; every record is kept, but the file could not be "
                        "mended and stays as it was"),
              std::string::npos)
        << told;
    EXPECT_EQ(ReadFileBytes(Path()), bytes);
    EXPECT_FALSE(FileExists(failing.lastTemporary()));
    EXPECT_EQ(std::memcmp(game.vrMenu->records, t.records, sizeof t.records), 0);

    failing.Heal();
    FinishBombOne();
    game.vrMenu->Update(0);
    platform::SetFileReplacer(nullptr);
    Table expected = t;
    SetTime(expected.records, 3, 0, 0, 0, 9, 0);
    Table back;
    ASSERT_TRUE(ReadBack(ReadFileBytes(Path()), &back));
    EXPECT_EQ(std::memcmp(back.records, expected.records, sizeof expected.records), 0);
    game.vrMenu.Delete();
  }
}

TEST_F(VrRecordFile, StoredRecordsSurviveANewMenuObject) {
  game.shell.gameState = STATE_VR_MENU;
  {
    VrMenu menu;
    SetTime(menu.records, 2, 4, 0, 6, 1, 2);
    menu.marks[2][4] = kVrMarkClean;
    menu.StoreRecords(2);
  }
  VrMenu again;
  EXPECT_EQ(game.shell.gameState, STATE_VR_MENU);
  EXPECT_EQ(again.records[2][4][0][0], 6);
  EXPECT_EQ(again.records[2][4][0][1], 1);
  EXPECT_EQ(again.records[2][4][0][2], 2);
  EXPECT_EQ(again.marks[2][4], kVrMarkClean);
}

}  // namespace
