/*
 * Checks the handle table: how a handle packs a type, an 11-bit check value and a 16-bit slot, how
 * new records take the slot at the high-water mark or else the first free one, and how lookups
 * refuse handles whose sign, type, slot or check value does not fit. Each test builds its own
 * table and adds items through the fixture, which owns them while the table keeps only pointers.
 * Removing a record hands its pointer back, and reusing a slot moves the check value on, so old
 * handles stop resolving.
 */
#include "runtime/core/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Smallest record the table is tested with: a check value and a pointer for the delete flag.
struct Item {
  uint32_t check = 0;
  int* deletedFlag = nullptr;
};

class HandleTableTest : public ::testing::Test {
 protected:
  // Always inserts at SlotAtMark(), the slot the table would pick itself. The item lives in
  // items_, because Remove returns the pointer and the tests go on using it.
  int Add(rt::HandleTable<Item>& table) {
    items_.push_back(std::make_unique<Item>());
    return table.Insert(table.SlotAtMark(), items_.back().get());
  }
  std::vector<std::unique_ptr<Item>> items_;
};

TEST_F(HandleTableTest, HandleLayout) {
  // Type 1 shifted left by 27 gives 0x08000000. Check 2047 and slot 0xFFFF fill bits 16 to 26 and
  // 0 to 15, which gives 0x0FFFFFFF.
  EXPECT_EQ(rt::MakeHandle(rt::kHandleTypeGraph, 0, 0), 0x08000000);
  EXPECT_EQ(rt::MakeHandle(rt::kHandleTypeGraph, 2047, 0xFFFF), 0x0FFFFFFF);
  EXPECT_EQ(rt::MakeHandle(rt::kHandleTypeMusic, 5, 3), (11 << 27) | (5 << 16) | 3);
  EXPECT_EQ(rt::HandleSlot(0x0FFF1234), 0x1234);
  // Even the largest check and slot under type 11 leave bit 31 clear, so every handle made this
  // way is positive.
  for (int type = 1; type <= 11; ++type) EXPECT_GT(rt::MakeHandle(type, 2047, 0xFFFF), 0);
}

TEST_F(HandleTableTest, SlotsFollowTheHighWaterMark) {
  rt::HandleTable<Item> table(rt::kHandleTypeGraph, 8);
  // Slots 0, 1 and 2 are taken in order, which leaves the mark at 3.
  const int g1 = Add(table), g2 = Add(table), g3 = Add(table);
  EXPECT_EQ(rt::HandleSlot(g1), 0);
  EXPECT_EQ(rt::HandleSlot(g3), 2);
  table.Remove(rt::HandleSlot(g2));
  EXPECT_EQ(table.highWaterMark(), 3);  // a hole below the mark leaves it
  const int g4 = Add(table);
  EXPECT_EQ(rt::HandleSlot(g4), 3);
  table.Remove(rt::HandleSlot(g3));
  // Emptying slot 2 leaves the mark at 4, because slot 3 is still taken.
  EXPECT_EQ(table.highWaterMark(), 4);
  table.Remove(rt::HandleSlot(g4));
  EXPECT_EQ(table.highWaterMark(), 1);  // falls past the hole at slot 1
  // The mark now rests above slot 0, so the next record fills the old hole at 1.
  EXPECT_EQ(rt::HandleSlot(Add(table)), 1);
  EXPECT_EQ(table.count(), 2);
  table.Remove(0);
  table.Remove(1);
  EXPECT_EQ(table.highWaterMark(), 0);
  EXPECT_EQ(table.count(), 0);
}

TEST_F(HandleTableTest, FullMarkFallsBackToFirstFreeSlot) {
  rt::HandleTable<Item> table(rt::kHandleTypeSound, 4);
  int handles[4];
  for (int& h : handles) h = Add(table);
  EXPECT_TRUE(table.full());
  // With the mark at capacity and no free slot, both ways of choosing a slot report -1.
  EXPECT_EQ(table.SlotAtMark(), -1);
  EXPECT_EQ(table.FirstFreeSlot(), -1);
  table.Remove(rt::HandleSlot(handles[1]));
  EXPECT_EQ(table.highWaterMark(), 4);
  // The mark stays at capacity, so SlotAtMark() falls back to the first free slot, the hole at 1.
  EXPECT_EQ(table.SlotAtMark(), 1);
  EXPECT_EQ(rt::HandleSlot(Add(table)), 1);
  EXPECT_EQ(table.highWaterMark(), 4);
}

TEST_F(HandleTableTest, LookupRefusals) {
  rt::HandleTable<Item> table(rt::kHandleTypeFont, 40);
  const int h = Add(table);
  ASSERT_NE(table.Find(h), nullptr);
  const int slot = rt::HandleSlot(h);
  struct Case {
    const char* what;
    int handle;
  };
  // Each case breaks one thing the lookup checks: sign, type bits, slot range, occupancy or check
  // value. The only record got check 0, so check 1 at its slot cannot match.
  const Case cases[] = {
      {"negative", -1},
      {"negative with a valid tail", static_cast<int>(0x80000000u | static_cast<uint32_t>(h))},
      {"another kind's type", rt::MakeHandle(rt::kHandleTypeGraph, 0, slot)},
      {"slot beyond the table", rt::MakeHandle(rt::kHandleTypeFont, 0, 40)},
      {"empty slot", rt::MakeHandle(rt::kHandleTypeFont, 0, 7)},
      {"check mismatch", rt::MakeHandle(rt::kHandleTypeFont, 1, slot)},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Find(c.handle), nullptr) << c.what;
}

TEST_F(HandleTableTest, StaleHandleRefusedAfterSlotReuse) {
  rt::HandleTable<Item> table(rt::kHandleTypeGraph, 4);
  const int first = Add(table);
  table.Remove(rt::HandleSlot(first));
  const int second = Add(table);
  EXPECT_EQ(rt::HandleSlot(first), rt::HandleSlot(second));
  // The reused slot gets the next check value, 1 instead of 0, so the two handles differ only in
  // their check bits.
  EXPECT_NE(first, second);
  EXPECT_EQ(table.Find(first), nullptr);
  EXPECT_NE(table.Find(second), nullptr);
}

TEST_F(HandleTableTest, CheckCounterWrapsAfter2047) {
  rt::HandleTable<Item> table(rt::kHandleTypeMovie, 100);
  int last = -1;
  // Each round inserts at slot 0 and removes it again, which sends the mark back to 0. Only the
  // check counter moves on, from 0 through 2047.
  for (int i = 0; i < 2048; ++i) {
    last = Add(table);
    table.Remove(rt::HandleSlot(last));
  }
  EXPECT_EQ((static_cast<uint32_t>(last) & rt::kHandleCheckMask) >> 16, 2047u);
  const int wrapped = Add(table);
  EXPECT_EQ((static_cast<uint32_t>(wrapped) & rt::kHandleCheckMask) >> 16, 0u);
  // After a full round of check values the very first handle matches again.
  EXPECT_EQ(wrapped, rt::MakeHandle(rt::kHandleTypeMovie, 0, 0));
}

TEST_F(HandleTableTest, InsertRefusesTakenOrOutOfRangeSlots) {
  rt::HandleTable<Item> table(rt::kHandleTypeKeyInput, 2);
  Item a, b;
  // Inserting straight at slot 1 raises the mark to 2, one past that slot, and leaves slot 0 as
  // the first free one.
  EXPECT_GE(table.Insert(1, &a), 0);
  EXPECT_EQ(table.highWaterMark(), 2);
  EXPECT_EQ(table.Insert(1, &b), -1);
  EXPECT_EQ(table.Insert(2, &b), -1);
  EXPECT_EQ(table.Insert(-1, &b), -1);
  EXPECT_EQ(table.FirstFreeSlot(), 0);
  EXPECT_EQ(table.count(), 1);
}

TEST_F(HandleTableTest, DeleteFlagIsClearedOnSetAndRaisedOnDelete) {
  rt::HandleTable<Item> table(rt::kHandleTypeSound, 4);
  const int h = Add(table);
  int flag = 7;
  // Setting the flag writes 0 through the pointer at once. NotifyHandleDeleted on the removed item
  // later writes 1.
  EXPECT_EQ(rt::SetHandleDeleteFlag(table, h, &flag), 0);
  EXPECT_EQ(flag, 0);
  Item* item = table.Remove(rt::HandleSlot(h));
  rt::NotifyHandleDeleted(item);
  EXPECT_EQ(flag, 1);
  // The removed handle no longer resolves, so the flag cannot be set again.
  EXPECT_EQ(rt::SetHandleDeleteFlag(table, h, &flag), -1);
}

TEST_F(HandleTableTest, ResetEmptiesEverythingButTheCheckCounter) {
  rt::HandleTable<Item> table(rt::kHandleTypeGraph, 4);
  const int before = Add(table);
  Add(table);
  table.Reset();
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.highWaterMark(), 0);
  EXPECT_EQ(table.At(0), nullptr);
  // The first record after the reset takes the first slot again, under another check value.
  EXPECT_EQ(table.checkCounter(), 2u);
  // The two inserts before the reset used checks 0 and 1. This one gets check 2 at slot 0, so the
  // earlier handle with check 0 is refused.
  const int after = Add(table);
  EXPECT_EQ(rt::HandleSlot(after), rt::HandleSlot(before));
  EXPECT_EQ(table.Find(before), nullptr);
  EXPECT_NE(table.Find(after), nullptr);
}

}  // namespace
