/*
 * Tests the readers of the startup tables under bin. Each reader fills a fixed game.shell array
 * from a flat file, in order, and skips the slots past an area's own count. Files of counting
 * bytes show which file byte reached which entry, and short, long, missing and archived files are
 * each tried.
 */
#include "game/shell/startup_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/api.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/archive_fixture.h"

namespace {

using testing_support::WriteFileBytes;

// Bytes 1, 2, 3, ... so that every entry shows which file byte reached it.
std::string Counting(size_t size) {
  std::string bytes(size, '\0');
  // Bytes run 1, 2, 3 and so on, wrapping past 255, so byte 270 arrives as 14.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i + 1);
  return bytes;
}

class StartupTablesTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ChangeWindowMode(1);
    ASSERT_EQ(InitLibrary(), 0);
    std::filesystem::create_directory(File("bin"));
  }
};

TEST_F(StartupTablesTest, EventFileFillsExactlyTheUsedEntries) {
  WriteFileBytes(File("bin/Event.tbl"), Counting(122));
  ReadEventTable();
  int next = 1;
  for (int area = 0; area < 8; ++area) {
    for (int sub = 0; sub < 11; ++sub) {
      for (int byte = 0; byte < 2; ++byte) {
        // Only the first kStagesPerArea[area] of the 11 slots take two bytes each, so 122 bytes
        // fill 61 stages and leave next at 123.
        const int expected = sub < save_layout::kStagesPerArea[area] ? next++ : 0;
        EXPECT_EQ(game.shell.eventTable[area][sub][byte], expected) << area << "/" << sub << "/" << byte;
      }
    }
  }
  EXPECT_EQ(next, 123);
  EXPECT_EQ(game.shell.eventTable[0][5][0], 0);
}

TEST_F(StartupTablesTest, DoorFileUsesItsOwnCountsAndFiveByteRecords) {
  WriteFileBytes(File("bin/Door.tbl"), Counting(270));
  ReadDoorTable();
  // Door records are five bytes each, with their own per-area counts: area 0's five records end at
  // byte 25, and area 1 begins at byte 26.
  EXPECT_EQ(game.shell.doorTable[0][0][0], 1);
  EXPECT_EQ(game.shell.doorTable[0][4][4], 25);
  EXPECT_EQ(game.shell.doorTable[1][0][0], 26);
  EXPECT_EQ(game.shell.doorTable[1][8][0], 0) << "area 1 has eight door records";
  // The file's last byte, 270, lands in area 7's record 6 and wraps to 14.
  EXPECT_EQ(game.shell.doorTable[7][6][4], static_cast<uint8_t>(270));
}

TEST_F(StartupTablesTest, ShortLongAndMissingFiles) {
  WriteFileBytes(File("bin/Cinema.tbl"), Counting(7));
  ReadCinemaTable();
  // Cinema entries are two bytes, so the seventh byte becomes entry 3's first byte.
  EXPECT_EQ(game.shell.cinemaTable[0][3][0], 7);
  EXPECT_EQ(game.shell.cinemaTable[0][3][1], 0) << "a short file leaves the rest at 0";

  std::string longer = Counting(122) + std::string(5000, '\x77');
  WriteFileBytes(File("bin/Event.tbl"), longer);
  ReadEventTable();
  // Bytes past the 122 the table uses are ignored; the last used byte lands at area 7, stage 7.
  EXPECT_EQ(game.shell.eventTable[7][7][1], 122);
  for (int area = 0; area < 8; ++area) {
    for (int sub = save_layout::kStagesPerArea[area]; sub < 11; ++sub) EXPECT_EQ(game.shell.eventTable[area][sub][0], 0);
  }

  // With no file, the table keeps the zeros left by the fixture's reset.
  ReadDoorTable();  // no file
  EXPECT_EQ(game.shell.doorTable[0][0][0], 0);
}

TEST_F(StartupTablesTest, TablesAreReadOutOfTheKeyedArchive) {
  // With no loose bin/Event.tbl, the reader takes the table from bin.akn, opened with the key set
  // here. The value 11 at area 1's first entry shows that area 0's five stages took ten bytes.
  SetArchiveExtension("akn");
  SetArchiveKeyString("pela_vix");
  testing_support::WriteArchive(File("bin.akn"), {{"Event.tbl", Counting(122)}},
                                testing_support::ArchiveOptions("pela_vix"));
  ReadEventTable();
  EXPECT_EQ(game.shell.eventTable[1][0][0], 11);
}

}  // namespace
