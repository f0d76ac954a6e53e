// The gadgets: indices into the player's gadget counts, and what `player.selectedGadget` and
// `player.storedGadget` hold.
#pragma once

namespace gadget {
constexpr int kNone = 0;  // nothing in hand (gadget 0 is always owned)
constexpr int kRation = 1;
constexpr int kRadar = 2;
constexpr int kGoggles = 3;
constexpr int kSuppressor = 4;
constexpr int kQuietShoes = 5;
constexpr int kInvisibility = 6;
constexpr int kLightReversal = 7;  // light and dark reversed
constexpr int kBox = 8;            // hides the player while held
constexpr int kEndlessRounds = 9;
constexpr int kCount = 10;
}  // namespace gadget
