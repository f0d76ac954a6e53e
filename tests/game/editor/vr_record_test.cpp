// The VR record file: the two encoded copies and the marks, damage of every kind kept or
// asked about, the minimum rule, the total time and the rank thresholds.
#include "game/editor/vr_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "game/editor/vr_menu.h"
#include "game/data/game_data.h"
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

// Every way one copy of a stored pair can be wrong while the other holds its value, on a
// record (weapon 5's best time) and on an empty place (weapon 6's) or a spare slot. A byte
// that stores no value is damage of its copy: the whole copy is read where it holds what a
// fresh table holds, but a record that only one copy holds has nothing to confirm it, as
// little as two values that differ.
struct DamageCase {
  const char* name;
  int offset;  // byte changed
  int value;   // its new value
  VrDecode read;
};

class VrRecordDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VrRecordDamage, IsRecognised) {
  Table t = Fresh();
  SetTime(t.records, 1, 4, 0, 1, 2, 3);
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  image[GetParam().offset] = static_cast<uint8_t>(GetParam().value);
  Table back;
  ASSERT_EQ(DecodeVrRecords(image, back.records, back.marks), GetParam().read);
  if (GetParam().read != VrDecode::kCopiesDisagree) {
    EXPECT_EQ(std::memcmp(back.records, t.records, sizeof t.records), 0) << "the whole copy's records";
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
        DamageCase{"FirstCopyChanged", kMinuteOfB5, 2 * 4 + 5, VrDecode::kCopiesDisagree},
        DamageCase{"SecondCopyChanged", 1024 + kMinuteOfB5, 2 * 4 + 6, VrDecode::kCopiesDisagree},
        DamageCase{"FirstCopyOdd", kSecondOfB5, 2 * 2 + 6, VrDecode::kTimeInOneCopy},
        DamageCase{"SecondCopyOdd", 1024 + kSecondOfB5, 2 * 2 + 5, VrDecode::kTimeInOneCopy},
        // A byte below the bias used to decode to a negative time and pass when the other
        // copy was changed to match.
        DamageCase{"FirstCopyBelowItsBias", kHundredthOfB5, 3, VrDecode::kTimeInOneCopy},
        DamageCase{"SecondCopyAbove99", 1024 + kHundredthOfB5, 2 * 100 + 6, VrDecode::kTimeInOneCopy},
        DamageCase{"FirstCopyOddAtAnEmptyPlace", kSecondOfB6, 2 * 59 + 6, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyOddAtAnEmptyPlace", 1024 + kSecondOfB6, 2 * 59 + 5, VrDecode::kSecondCopyDamaged},
        DamageCase{"FirstCopyBelowItsBiasAtAnEmptyPlace", kHundredthOfB6, 3, VrDecode::kFirstCopyDamaged},
        DamageCase{"SecondCopyAbove99AtAnEmptyPlace", 1024 + kHundredthOfB6, 2 * 100 + 6,
                   VrDecode::kSecondCopyDamaged},
        DamageCase{"ZeroByteInASpareSlot", 1024 + 539, 0, VrDecode::kSecondCopyDamaged}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage in both copies, each at its own place: neither copy is whole.
TEST(VrRecordTable, DamageInEachCopyIsADisagreement) {
  Table t = Fresh();
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  image[VrValueIndex(0, 0, 0, 0)] = 2 * 59 + 6;
  image[1024 + VrValueIndex(2, 3, 1, 2)] = 2 * 99 + 5;
  Table back;
  EXPECT_EQ(DecodeVrRecords(image, back.records, back.marks), VrDecode::kCopiesDisagree);
}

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

// No record of a file the game cannot fully take is dropped unasked. Where one copy is
// whole and the other only damaged at places that hold no record, or the copies agree but
// the marker is missing, the records are kept and the file written from them. Any other file
// (copies that disagree, a record that only one copy holds, another length, bytes neither
// copy holds a value in) is kept, told as damaged, and survives the menu's entry; the next
// result to keep asks, and only the player's yes replaces it.
TEST_F(VrRecordFile, AFileItCannotTakeKeepsItsRecordsOrAsks) {
  Table t = Fresh();
  SetTime(t.records, 3, 2, 0, 1, 5, 50);
  SetTime(t.records, 0, 0, 0, 0, 9, 50);
  t.marks[3][2] = kVrMarkClean;
  uint8_t image[kVrFileBytes] = {};
  EncodeVrRecords(t.records, t.marks, image);
  std::memcpy(image + 1018, "abc", 3);
  const std::string whole(reinterpret_cast<char*>(image), sizeof image);
  const auto with = [&whole](std::initializer_list<std::pair<int, int>> bytes) {
    std::string changed = whole;
    for (const auto& [offset, value] : bytes) changed[static_cast<size_t>(offset)] = static_cast<char>(value);
    return changed;
  };
  const int seconds = VrValueIndex(3, 2, 0, 1);
  const int minutes = VrValueIndex(0, 0, 0, 0);
  const int emptyTime[3] = {VrValueIndex(1, 2, 0, 0), VrValueIndex(1, 2, 0, 1), VrValueIndex(1, 2, 0, 2)};
  const int emptySeconds = emptyTime[1];  // weapon 3, never played
  const int spareMinutes = VrValueIndex(2, 7, 1, 0);  // advanced has no eighth mission
  const int sneakingTwo[3] = {VrValueIndex(0, 1, 0, 0), VrValueIndex(0, 1, 0, 1), VrValueIndex(0, 1, 0, 2)};
  std::string secondCopyZeroed = whole;
  secondCopyZeroed.replace(1024, 1024, 1024, '\0');
  const char* const firstKept = "its first copy is damaged; the records of the second are kept";
  const char* const secondKept = "its second copy is damaged; the records of the first are kept";
  struct Case {
    const char* name;
    std::string bytes;
    const char* told;  // the note of the copy kept; nullptr: the file is held
    const char* alsoTold = nullptr;
  };
  const Case cases[] = {
      {"an odd byte in the first copy at an empty place", with({{emptySeconds, 2 * 59 + 6}}), firstKept},
      {"a byte past 99 in the second copy in a spare slot", with({{1024 + spareMinutes, 2 * 100 + 6}}), secondKept},
      {"the second copy's time of an empty place zeroed",
       with({{1024 + emptyTime[0], 0}, {1024 + emptyTime[1], 0}, {1024 + emptyTime[2], 0}}), secondKept},
      {"a damaged copy and the marker changed",
       with({{emptySeconds, 2 * 59 + 6}, {1018, 'x'}, {1019, 'y'}, {1020, 'z'}}), firstKept,
       "its marker bytes were missing"},
      {"the marker changed", with({{1018, 'x'}, {1019, 'y'}, {1020, 'z'}}), "its marker bytes were missing"},
      {"the marker zeroed", with({{1018, 0}, {1019, 0}, {1020, 0}}), "its marker bytes were missing"},
      {"no marker letter in its place", with({{1018, 'c'}, {1019, 'a'}, {1020, 'b'}}), "its marker bytes were missing"},
      {"a value changed in the first copy", with({{seconds, 2 * 6 + 5}}), nullptr},
      {"a value changed in the second copy", with({{1024 + seconds, 2 * 6 + 6}}), nullptr},
      {"seventy minutes in one copy", with({{minutes, 2 * 70 + 5}}), nullptr},
      {"each copy damaged at its own place", with({{seconds, 2 * 5 + 6}, {1024 + minutes, 0}}), nullptr},
      // The copy that holds no value there confirms nothing: a record in the other may be an
      // edit as well as the player's.
      {"an odd byte in the first copy's record", with({{seconds, 2 * 5 + 6}}), nullptr},
      {"a byte past 99 in the second copy's record", with({{1024 + minutes, 2 * 100 + 6}}), nullptr},
      {"the second copy zeroed under records", secondCopyZeroed, nullptr},
      {"0:00.01 in one copy, the other's bytes broken",
       with({{sneakingTwo[0], 5}, {sneakingTwo[1], 5}, {sneakingTwo[2], 2 * 1 + 5}, {1024 + sneakingTwo[0], 1},
             {1024 + sneakingTwo[1], 1}, {1024 + sneakingTwo[2], 1}}),
       nullptr},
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
      if (c.alsoTold != nullptr) {
        EXPECT_NE(told.find(std::string("time.dat: ") + c.alsoTold), std::string::npos) << told;
      }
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
