// The names of the weapons and the gadgets, as every screen shows them: the mission list's
// loadout, the stage editor's lists, and the pictures of the names the data set paints for the
// HUD's panels, the pause lists and the briefing's equipment page.
#pragma once

#include "game/data/gadgets.h"
#include "game/data/loadouts.h"

namespace equipment_names {

inline constexpr const char* kWeapons[loadout::kWeapons] = {
    "麻酔弾",     "強化麻酔弾", "メタル弾", "徹甲弾",             "スパーク弾", "プラズマ弾", "パルス弾",
    "ゼンモル弾", "レーザー弾", "ガス弾",   "リングエアホール弾", "ワイヤー弾", "ブレイズ弾",
};

// Gadget 0 is none in hand: its name is the gadget list's row that puts the gadget away.
inline constexpr const char* kGadgets[gadget::kCount] = {
    "装備解除",       "レーション", "生態センサー", "暗視ゴーグル", "サプレッサー",
    "フェザーブーツ", "ステルス迷彩", "光学迷彩",   "ダンボール",   "無限リボン",
};

}  // namespace equipment_names
