/*
 * Implements the table functions of the VR record file: a fresh table, encoding both copies and
 * the marks into the file image, decoding them with a verdict on damage, emptying missions under a
 * minimum, summing best times and ranking a best time. Each copy stores a value v as the byte 2 *
 * v plus its bias, so a byte's parity and range show whether it can hold a value at all. Decoding
 * takes each value from whichever copy holds it and reports which copies failed; what follows from
 * the verdict is left to the caller.
 */
#include "game/editor/vr_record.h"

#include <algorithm>

namespace {

// Minimum believable best time per mission (minutes, seconds); zero means none.
constexpr uint8_t kMinimumTimes[kVrCategories][kVrMissionSlots][2] = {
    {},
    {{0, 30}, {0, 30}, {0, 15}, {0, 30}, {0, 5}, {0, 30}, {0, 30}, {0, 30}, {0, 30}, {0, 30}},
    {{0, 30}, {0, 30}, {0, 30}, {0, 30}, {0, 30}},
    {},
};

// The largest stored value of any field: the file's bytes run up to 2 * 99 + 6.
constexpr int kMaxStoredValue = 99;
// Cap on the hours of ComputeVrTotal; minutes and seconds wrap instead.
constexpr int kMaxTotalHours = 99;

// The value a copy's byte stores, or -1 for a byte no value is stored as. A byte below the
// copy's bias would decode to a negative time, below every minimum and better than every
// rank: it is no record.
int StoredValue(uint8_t byte, int bias) {
  const int doubled = byte - bias;
  // With the first copy's bias 5: byte 25 gives 20, so value 10; byte 26 gives an odd 21, so -1;
  // byte 205 gives 200, whose half 100 exceeds 99, so -1.
  if (doubled < 0 || doubled % 2 != 0 || doubled / 2 > kMaxStoredValue) return -1;
  return doubled / 2;
}

// The time a fresh table holds at a slot: the empty place in a mission, 00:00.00 in a spare
// slot.
const int16_t* FreshVrTime(int category, int mission) {
  // Static so that the returned pointer stays valid after the call.
  static constexpr int16_t kSpareTime[kVrFields] = {0, 0, 0};
  // Advanced has 5 missions, so its slots 5 to 14 get 00:00.00 rather than the empty place.
  return mission < kVrMissionCounts[category] ? kVrEmptyTime : kSpareTime;
}

}  // namespace

// Each row lists the SS to C limits in rising order, because VrRank returns the first limit a time
// does not exceed; rows past a category's mission count stay zero.
#define T(m, s, h) {m, s, h}
// clang-format off
const uint8_t vrGradeLimits[kVrCategories][kVrMissionSlots][5][3] = {
    {  // Sneaking
        {T(0, 7, 60), T(0, 7, 80), T(0, 8, 20), T(0, 9, 0), T(0, 10, 0)},
        {T(0, 17, 0), T(0, 25, 0), T(0, 40, 0), T(1, 0, 0), T(1, 30, 0)},
        {T(2, 15, 0), T(2, 22, 0), T(2, 30, 0), T(2, 45, 0), T(3, 0, 0)},
        {T(1, 30, 0), T(1, 40, 0), T(1, 52, 0), T(2, 10, 0), T(2, 30, 0)},
        {T(3, 15, 0), T(3, 24, 0), T(3, 40, 0), T(4, 0, 0), T(4, 25, 0)},
        {T(3, 0, 0), T(3, 12, 0), T(3, 25, 0), T(3, 45, 0), T(4, 10, 0)},
        {T(4, 5, 0), T(4, 18, 0), T(4, 40, 0), T(5, 15, 0), T(6, 15, 0)},
        {T(2, 35, 0), T(2, 50, 0), T(3, 18, 0), T(3, 50, 0), T(4, 50, 0)},
        {T(11, 40, 0), T(12, 0, 0), T(12, 30, 0), T(13, 15, 0), T(14, 45, 0)},
        {T(11, 25, 0), T(11, 45, 0), T(12, 10, 0), T(12, 45, 0), T(14, 0, 0)},
    },
    {  // Weapon
        {T(4, 45, 0), T(5, 0, 0), T(5, 40, 0), T(6, 30, 0), T(7, 30, 0)},
        {T(6, 20, 0), T(6, 50, 0), T(7, 30, 0), T(8, 10, 0), T(9, 30, 0)},
        {T(0, 40, 0), T(0, 50, 0), T(1, 0, 0), T(1, 15, 0), T(1, 30, 0)},
        {T(4, 30, 0), T(4, 45, 0), T(5, 10, 0), T(5, 50, 0), T(6, 40, 0)},
        {T(1, 30, 0), T(1, 45, 0), T(2, 10, 0), T(2, 40, 0), T(3, 30, 0)},
        {T(3, 50, 0), T(4, 10, 0), T(4, 40, 0), T(5, 20, 0), T(6, 10, 0)},
        {T(4, 20, 0), T(4, 45, 0), T(5, 10, 0), T(5, 40, 0), T(6, 15, 0)},
        {T(2, 55, 0), T(3, 15, 0), T(3, 50, 0), T(4, 30, 0), T(5, 15, 0)},
        {T(4, 20, 0), T(4, 40, 0), T(5, 5, 0), T(5, 40, 0), T(6, 10, 0)},
        {T(3, 50, 0), T(4, 15, 0), T(4, 50, 0), T(5, 30, 0), T(6, 30, 0)},
    },
    {  // Advanced
        {T(5, 5, 0), T(5, 20, 0), T(5, 50, 0), T(6, 40, 0), T(7, 45, 0)},
        {T(3, 30, 0), T(3, 50, 0), T(4, 30, 0), T(5, 15, 0), T(6, 30, 0)},
        {T(3, 0, 0), T(3, 20, 0), T(3, 50, 0), T(4, 30, 0), T(5, 30, 0)},
        {T(7, 0, 0), T(7, 25, 0), T(8, 10, 0), T(8, 50, 0), T(10, 0, 0)},
        {T(5, 5, 0), T(5, 30, 0), T(6, 15, 0), T(7, 20, 0), T(9, 0, 0)},
    },
    {  // Bomb
        {T(0, 8, 0), T(0, 8, 80), T(0, 11, 0), T(0, 13, 0), T(0, 16, 0)},
        {T(0, 30, 0), T(0, 40, 0), T(1, 0, 0), T(1, 20, 0), T(2, 0, 0)},
        {T(0, 45, 0), T(0, 55, 0), T(1, 25, 0), T(2, 0, 0), T(3, 0, 0)},
        {T(0, 25, 0), T(0, 45, 0), T(1, 10, 0), T(1, 45, 0), T(2, 40, 0)},
        {T(0, 35, 0), T(0, 50, 0), T(1, 15, 0), T(1, 50, 0), T(2, 45, 0)},
    },
};
// clang-format on
#undef T

bool IsEmptyVrTime(const int16_t* time) {
  return time[0] == kVrEmptyTime[0] && time[1] == kVrEmptyTime[1] && time[2] == kVrEmptyTime[2];
}

void InitialiseVrRecords(VrTimes& records, VrMarks& marks) {
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      const int16_t* fresh = FreshVrTime(c, m);
      // Every place of a slot gets the same time.
      for (int p = 0; p < kVrPlaces; ++p) std::copy(fresh, fresh + kVrFields, records[c][m][p]);
      marks[c][m] = kVrMarkNone;
    }
  }
}

void EncodeVrRecords(const VrTimes& records, const VrMarks& marks, uint8_t* image) {
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      for (int p = 0; p < kVrPlaces; ++p) {
        for (int f = 0; f < kVrFields; ++f) {
          const int i = VrValueIndex(c, m, p, f);
          const int v = records[c][m][p][f];
          // A value of 59 becomes 123 in the first copy and 124 in the second; 99 becomes 203 and
          // 204.
          image[vr_file::kFirstCopy + i] = static_cast<uint8_t>(2 * v + vr_file::kFirstCopyBias);
          image[vr_file::kSecondCopy + i] = static_cast<uint8_t>(2 * v + vr_file::kSecondCopyBias);
        }
      }
      // The marks are stored once, without a second copy.
      image[vr_file::kMarks + c * kVrMissionSlots + m] = marks[c][m];
    }
  }
}

VrDecode DecodeVrRecords(const uint8_t* image, VrTimes& records, VrMarks& marks) {
  bool differ = false;
  bool neither = false;
  bool firstBroken = false;
  bool secondBroken = false;
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      for (int p = 0; p < kVrPlaces; ++p) {
        for (int f = 0; f < kVrFields; ++f) {
          const int i = VrValueIndex(c, m, p, f);
          const int a = StoredValue(image[vr_file::kFirstCopy + i], vr_file::kFirstCopyBias);
          const int b = StoredValue(image[vr_file::kSecondCopy + i], vr_file::kSecondCopyBias);
          // Per value there are three outcomes: neither copy readable, both readable but
          // different, or at least one readable, which is taken.
          if (a < 0 && b < 0) {
            neither = true;
          } else if (a >= 0 && b >= 0 && a != b) {
            differ = true;
          } else {
            // A byte that stores no value is damage, not a second opinion: the other copy's
            // value stands, a record as much as an empty place.
            firstBroken = firstBroken || a < 0;
            secondBroken = secondBroken || b < 0;
            // When both are readable here they are equal, so a serves.
            records[c][m][p][f] = static_cast<int16_t>(a >= 0 ? a : b);
          }
        }
      }
      // Mark bytes are taken as they stand, unchecked.
      marks[c][m] = image[vr_file::kMarks + c * kVrMissionSlots + m];
    }
  }
  // Precedence: a file with one unreadable pair and one disagreement reports kNotVrRecords, and
  // disagreement outranks any damage.
  if (neither) return VrDecode::kNotVrRecords;
  if (differ) return VrDecode::kCopiesDisagree;
  if (firstBroken && secondBroken) return VrDecode::kEachCopyDamaged;
  if (firstBroken) return VrDecode::kFirstCopyDamaged;
  return secondBroken ? VrDecode::kSecondCopyDamaged : VrDecode::kValid;
}

bool ClampVrRecords(VrTimes& records, VrMissionEmptied emptied) {
  bool reset = false;
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      // The minimum is in whole seconds and hundredths are ignored: Weapon mission 2 has 0:15, so
      // a best of 0:14.99 gives 14 < 15 and is emptied. A zero minimum empties no best time from
      // 0:00 up.
      const int minimum = kMinimumTimes[c][m][0] * 60 + kMinimumTimes[c][m][1];
      const int16_t* best = records[c][m][0];
      if (best[0] * 60 + best[1] >= minimum) continue;
      // Called before the places are overwritten, so the callback still sees the old best.
      if (emptied != nullptr) emptied(c, m, best, minimum);
      for (int p = 0; p < kVrPlaces; ++p) std::copy(kVrEmptyTime, kVrEmptyTime + kVrFields, records[c][m][p]);
      reset = true;
    }
  }
  return reset;
}

VrTotalTime ComputeVrTotal(const VrTimes& records) {
  int sums[kVrFields] = {};
  for (int c = 0; c < kVrCategories; ++c) {
    for (int m = 0; m < kVrMissionSlots; ++m) {
      // Only place 0 counts; a mission with no record adds 59:59.99, a spare slot nothing.
      for (int f = 0; f < kVrFields; ++f) sums[f] += records[c][m][0][f];
    }
  }
  VrTotalTime total;
  const int hundredths = sums[2];
  total.hundredths = static_cast<int16_t>(hundredths % 100);
  // Carries pass upward: 250 hundredths leave 50 and add 2 seconds; 72 seconds then leave 12 and
  // add 1 minute.
  const int seconds = sums[1] + hundredths / 100;
  total.seconds = static_cast<int16_t>(seconds % 60);
  const int minutes = sums[0] + seconds / 60;
  total.minutes = static_cast<int16_t>(minutes % 60);
  // 131 minutes give 11 minutes and 2 hours.
  total.hours = static_cast<int16_t>(std::min(minutes / 60, kMaxTotalHours));
  return total;
}

int VrRank(int category, int mission, const int16_t* bestTime) {
  if (IsEmptyVrTime(bestTime)) return -1;
  // Compared in hundredths: Sneaking mission 0 at 0:07.70 is 770, above the SS limit 760 and
  // within the S limit 780, so rank 1.
  const int t = VrHundredths(bestTime[0], bestTime[1], bestTime[2]);
  for (int r = 0; r < 5; ++r) {
    const uint8_t* limit = vrGradeLimits[category][mission][r];
    // The limit itself still earns the rank.
    if (t <= VrHundredths(limit[0], limit[1], limit[2])) return r;
  }
  // Slower than the C limit gives D.
  return 5;
}
