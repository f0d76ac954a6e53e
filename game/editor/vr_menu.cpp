/*
 * Runs the VR training menu: four mission categories with a talk row and a way back to the title,
 * the open category's missions with their ranks and three best times, the total time, and the
 * host's portrait and lines. The records live in fileImage, which is decoded into records and
 * marks on construction and then mended, held or made fresh as the decode finds. Each frame,
 * Update stores any result a finished mission left pending, clamps the table, enters the screen
 * once, then draws and reads the keys. StartMission hands the chosen mission's times and loadout
 * to mission play, and StoreResult takes the times back.
 */
#include "game/editor/vr_menu.h"

#include <cstdio>
#include <cstring>

#include "game/editor/vr_digits.h"
#include "game/data/loadouts.h"
#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/campaign_state.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/game_log.h"
#include "game/data/screen_metrics.h"
#include "game/data/user_files.h"
#include "runtime/api.h"

namespace {

constexpr char kMenuImagePath[] = "patch/vr_menu.png";
constexpr char kHostImagePath[] = "patch/qetra.png";
// The user files of the game wait 500 ms after a write; the VR records only 100.
constexpr int kVrRecordWriteWaitMs = 100;
// The three marker bytes that CheckFileMarker looks for and SetMarker writes at vr_file::kMarker.
constexpr uint8_t kMarkerLetters[3] = {'a', 'b', 'c'};

// Graph slots of the VR menu's screen set.
constexpr int kSlotHeadings = 83;  // "patch/vr_ui.png"
constexpr int kSlotBackground = 76;

// Rows 4 and 5 of the category list come after the four categories; HandleInput compares
// menuCursor with them.
constexpr int kRowTalk = 4;
constexpr int kRowBack = 5;
// The title menu's cursor comes back on its VR entry.
constexpr int kTitleCursorVr = 2;
// An index into game.shell.missionRules, which SetUpVrMissionLoadout sets for the sneaking
// category.
constexpr int kRuleStealth = 1;
// How dark the list without the focus is drawn over.
constexpr int kUnfocusedDim = 150;

// The first kVrCategories labels are the categories in the order of vrCategory 1 to 4; HandleInput
// opens category menuCursor + 1.
constexpr const char* kCategoryLabels[kVrCategoryRows] = {"Sneaking Mission", "Weapon Mission", "Advanced Mission",
                                                          "Bomb Mission",     "Talk with Qetra", "Back to Title"};
constexpr const char* kCategoryShortNames[kVrCategories] = {"Sneaking", "Weapon", "Advanced", "Bomb"};

// Host portrait cells by frame: (x, y) of the 120 x 108 cell, one entry per five frames.
constexpr int kHostCellW = 120, kHostCellH = 108;
constexpr int kHostCycle = 60;
// DrawHost counts hostFrame from 0 to 60. Frames 0 to 59 use entry hostFrame / 5, and frame 60
// uses the last entry, as frames 55 to 59 do.
constexpr int kHostCells[12][2] = {{0, 0},   {120, 0}, {0, 0},   {120, 0},   {0, 108},   {120, 0},
                                   {0, 0},   {120, 0}, {0, 0},   {120, 108}, {240, 108}, {120, 108}};


// The text twice: once plain, once added on top, as a selected entry is drawn.
void GlowingLabel(int x, int y, const char* format, const char* a, int b = 0) {
  // The caller has already drawn the plain text; this pass adds the same text at kSelectedTextGlow
  // and ends with blending off. Only one string and one integer reach the format.
  SetDrawBlendMode(kBlendAdd, kSelectedTextGlow);
  DrawFormatString(x, y, MenuText(), format, a, b);
  SetDrawBlendMode(kBlendNone, 0);
}

// Full-width colon separators, black with a grey copy one pixel up and to the left.
void Separator(int x, int y) {
  // The black copy sits one pixel down and to the right, under the grey one at x, y.
  DrawFormatString(x + 1, y + 1, GetColor(0, 0, 0), "：");
  DrawFormatString(x, y, GetColor(198, 198, 198), "：");
}

}  // namespace

// DrawScreen picks a line by talkLine modulo kVrHostLines, so any talkLine value stays inside the
// table.
const char* const kVrHostLineTexts[kVrHostLines] = {
    "ここは、私が作ったバーチャル空間。実践さながらの訓練ができるのよ。",
    "河童の技術は世界一ぃ～！",
    "どうやら世の中には、光学迷彩を超える迷彩技術があるようだね。完全に姿を消すとか・・・",
    "もちろんオルハなら、全部SS取れるよね？",
    "アイスキューカンバ──────！",
    "他のエージェントと競うなら、やっぱり全てＡランク以上は取らないとねぇ。",
    "発覚回数と、被弾回数の合計でペナルティが課せられるよ。弾丸を有効に使って。",
    "射撃ターゲットがあるミッションは、全て破壊しないとゴールに入れないよ。",
    "オルハの腕なら、どんな鉄壁の要塞だろうと、一度も見つからずに任務達成できるでしょ。",
    "ブリーフィング画面のステージ選択の時に、DeleteキーとPageDownキーを押してみて。",
    "つかまりたい時は、アクションボタンを押しっぱなしにしておくと便利だよ。",
    "私の光学迷彩は、光を透過偏向させて透明になれるものなのさ。",
    "私の目に狂いはなかった！（いい研究材料だわ）",
    "潜入操作？何かいい物お土産によろしく。",
    "ちゃちゃっと、全部制覇しちゃえー。あなたなら出来るでしょう！",
    "(お値段以上♪ケトラっ★)",
    "ほらほら、しょげてないで、さくさく続ける！(もっとデータが欲しいのよー)",
    "このPC？最近買ったの。いいでしょう。ミルナのウルトラモバイルよー♪",
    "ステージを自分で作ってみたの？へぇ、私にも見せて頂戴。",
    "自分が作ったステージの配布が出来るの、知ってる？",
    "マニュアルにはちゃんと目を通した？実は知らないことが書いてあったりするかもよ。",
    "何々？「この度はサイレントデッキをお手に取って頂きありがとうございます」だってさ。",
    "楽しんでる？時には、休息も必要だよ。",
    "かっぱ巻きって美味しいのかしら…？",
    "向こうの世界には、闇に潜んで潜入するゲームがあるんだって。あなたも負けられないわね。",
    "闇から現れ、闇に消えていく…ステルスアクションの真髄だわ。",
    "闇に溶け込み、敵の目をかいくぐれぃ！",
    "ランクはSS S A B C Dの6段階あるよ。上を取れるよう頑張って！",
    "…メカリュネラかわいい。え？かわいくない？？",
    "な、何！？その物欲しそうな目は……光学迷彩は貸さないからねっ！？　　　うわっ何をするっ",
};

// One help line per category row, shown while no category is open; DrawScreen falls back to row 0
// for a cursor outside the rows.
const char* const kVrCategoryHelp[kVrCategoryRows] = {
    "絶対に見つからずにゴールまでたどり着くミッションよ。丸腰で挑んでもらうから。",
    "各種武器の練習をしてもらうミッションよ。すべての標的を破壊しないとゴールできないよ。",
    "実際の潜入を想定したミッションよ。様々なルートから自分にとってベストな方法を見つけるのよ。",
    "ボム兵を使ったパズルモード。こいつをうまく使えは、実際のミッションにも役立つはず。",
    "ん？",
    "今日はもう終了？",
};

namespace {

constexpr const char* kSneakingHelp[10] = {
    "無駄な動作は一切排除！",
    "警備が厳重そうに見えても、必ず死角があるはず。走り抜けなさい！",
    "さっきまでのは、お手並み拝見ってところ。こっからが本番だぁね。",
    "下の様子を伺うのは常套手段。いきなり飛び降りずにぶら下がるのは基本だよ。",
    "なんだかのりのりだね。あの白い携帯端末はなんだろう？",
    "3層からなるステージだよ。1層を抜けたからって油断は禁物さ。",
    "隠れるところがない？光学迷彩はレンタル禁止なんだ。",
    "慎重な潜入もいいけど、たまには走り抜けてもいいんじゃない？",
    "大分複雑に作りこんでみたんだ。潜入してる感があって、燃えるでしょ。",
    "空間を広く取ってみたよ。広い視野を持つと心にも余裕が持てるかも？",
};
constexpr const char* kWeaponHelp[10] = {
    "麻酔弾ベースのステージだねぇ。邪魔なら眠らせる！それに尽きるよ。",
    "強化麻酔弾ベースのステージだねぇ。使いどころが肝心さ。",
    "メタル弾ベースのステージだねぇ。銃の角度の切り替えが決め手らしいよ。",
    "鉄鋼弾ベースのステージだねぇ。スプリットをうまく活用しないと厳しいよ。",
    "スパーク弾ベースのステージだねぇ。割って割って割りまくれ！",
    "プラズマ弾ベースのステージだねぇ。銃装備かどうかみわけないと。",
    "パルス弾ベースのステージだねぇ。これほど役に立つ弾はそうないよ。",
    "ゼンモル弾のステージだねぇ。これを使うのはお手の物でしょ？",
    "メタル弾のステージパート2だねぇ。穴に落とすのは爽快さ。",
    "メタル弾のステージパート3だねぇ。床が動くからってあせっちゃダメ。",
};
constexpr const char* kAdvancedHelp[5] = {
    "比較的広い空間での行動を想定したミッションよ。慎重にね。",
    "小さな部屋に分かれた施設を攻略することを想定したミッションよ。",
    "いくつか点在する部屋から必要なものを取得してくるミッション。攻略法は一つじゃないよ。",
    "大きく２つに分かれたルートを進行するミッション。自分にとっての弱点が見つかるかもねぇ。",
    "弾薬庫から、目的の中枢へ潜入することを想定したミッションよ。",
};
constexpr const char* kBombHelp[5] = {
    "ボム兵わーるど初級編へようこそ！すっきり爽快していってね。",
    "ボム兵わーるど中級編へようこそ！時には、ゆっくりしていってね。",
    "ボム兵わーるど誘導編へようこそ！一緒に瞬間移動していってね。",
    "ボム兵わーるど(笑)編へようこそ！クスッと一笑いしていってね。",
    "ボム兵わーるど上級編へようこそ！最後にバシッと決めていってね。",
};
// Indexed by vrCategory - 1. The tables hold 10, 10, 5 and 5 lines, and VrMissionHelp bounds the
// mission by kVrMissionCounts.
constexpr const char* const* kMissionHelp[kVrCategories] = {kSneakingHelp, kWeaponHelp, kAdvancedHelp, kBombHelp};

}  // namespace

const char* VrMissionHelp(int category, int mission) {
  // category counts from 1 and mission from 0, so category 2, mission 3 gives the fourth weapon
  // line; a pair outside the counts gives an empty line.
  if (category < 1 || category > kVrCategories || mission < 0 || mission >= kVrMissionCounts[category - 1]) return "";
  return kMissionHelp[category - 1][mission];
}

void SetUpVrMissionLoadout() {
  const int category = game.shell.vrCategory, mission = game.shell.vrMission;
  game.mission.vrDiscoveries = 0;
  game.mission.vrHitsTaken = 0;
  // In the sneaking missions being seen means being caught.
  game.shell.missionRules[kRuleStealth] = category == 1 ? 1 : 0;
  player.life = 100;
  player.selectedGadget = gadget::kNone;
  player.storedGadget = gadget::kNone;
  // Everything is first made not owned; then gadget slot 0 is set to 0 and the loadout's weapons
  // are given on top.
  for (uint16_t& count : player.weapons) count = kNotOwned;
  for (uint16_t& count : player.items) count = kNotOwned;
  for (uint16_t& count : player.gadgets) count = kNotOwned;
  player.gadgets[0] = 0;
  save_layout::ClearMissionPieces(game.files.saveRecord);
  save_layout::ClearMissionPieces(game.files.checkpoint);
  game.shell.missionRules[kRuleKeyItem] = 0;
  const loadout::VrLoadout given = loadout::VrLoadoutOf(category, mission);
  for (const auto& weapon : given.weapons) {
    // Entries with a negative index give nothing; the others set that weapon's count.
    if (weapon[0] >= 0) player.weapons[weapon[0]] = static_cast<uint16_t>(weapon[1]);
  }
  // A negative selection leaves selectedWeapon as the last run left it.
  if (given.selected >= 0) player.selectedWeapon = static_cast<int16_t>(given.selected);
}

VrMenu::VrMenu() {
  std::memset(marks, kVrMarkNone, sizeof marks);
  // VR is always played by the first character in her first costume.
  game.shell.costume = 0;
  game.shell.character = 0;
  menuImage = LoadGraph(kMenuImagePath, 0);
  hostImage = LoadGraph(kHostImagePath, 0);
  // The records are read before the menu is ever drawn: a missing file is made here, and a damaged
  // one is mended or held.
  ReadRecords();
  StopMusic();
}

VrMenu::~VrMenu() {
  DeleteGraph(menuImage, 0);
  DeleteGraph(hostImage, 0);
}

bool VrMenu::WriteImage() {
  // A file that could not be read is left alone until a finished mission has a result to
  // keep; the write then asks the player whether to replace it.
  if (UserFileHeld(kVrRecordPath) && !storingResult_) return false;
  const bool written = WriteUserFile(kVrRecordPath, fileImage, kVrFileBytes);
  // The wait follows every write, whether it succeeded or not.
  WaitTime(kVrRecordWriteWaitMs);
  return written;
}

void VrMenu::ReadRecords() {
  // A file of another length than the game writes is none of its records: it is held with
  // the files that cannot be read.
  const UserFileRead read = ReadUserRecord(kVrRecordPath, fileImage, sizeof fileImage);
  // With no file yet, a fresh table is made and written as the first file.
  if (read == UserFileRead::kMissing) {
    StoreRecords(1);
    return;
  }
  // Only a file read whole is decoded; any other read result falls through to the fresh table
  // below.
  if (read == UserFileRead::kRead) {
    const VrDecode decoded = DecodeVrRecords(fileImage, records, marks);
    switch (decoded) {
      case VrDecode::kValid:
        // recordsFromFile_ tells CheckFileMarker that the table holds the player's records and not
        // a fresh one.
        recordsFromFile_ = true;
        return;
      case VrDecode::kFirstCopyDamaged:
      case VrDecode::kSecondCopyDamaged:
      case VrDecode::kEachCopyDamaged:
        recordsFromFile_ = true;
        MendDamagedCopy(decoded);
        return;
      case VrDecode::kCopiesDisagree:
        HoldDamagedUserFile(kVrRecordPath, "its two copies disagree; it is left as it is");
        break;
      case VrDecode::kNotVrRecords:
        HoldDamagedUserFile(kVrRecordPath, "neither copy holds the records; it is left as it is");
        break;
    }
  }
  // Played on with a fresh table in memory; the file stays as it is until a finished
  // mission's result is to be kept and the player agrees to replace it.
  InitialiseVrRecords(records, marks);
}

void VrMenu::MendDamagedCopy(VrDecode decoded) {
  // Every value stands in one copy at least, and in both it agrees: the table holds all the
  // player's records. Those the minimum rule takes are emptied first, with their word; both
  // copies are then written again from the table.
  ClampRecords();
  EncodeVrRecords(records, marks, fileImage);
  const char* damaged = decoded == VrDecode::kFirstCopyDamaged    ? "its first copy was damaged"
                        : decoded == VrDecode::kSecondCopyDamaged ? "its second copy was damaged"
                                                                  : "each copy was damaged where the other is whole";
  const bool mended = WriteImage();
  // The file written holds the table as the rule left it: the entry has nothing more to store.
  if (mended) recordsReset = 0;
  char note[200];
  const char* outcome = !mended ? "but the file could not be mended and stays as it was"
                        : decoded == VrDecode::kEachCopyDamaged ? "and the damaged copies are mended"
                                                                : "and the damaged copy is mended";
  // For example, a damaged first copy that was written again gives "its first copy was damaged;
  // every record is kept, and the damaged copy is mended".
  std::snprintf(note, sizeof note, "%s; every record is kept, %s", damaged, outcome);
  ReportFileNote(kVrRecordPath, note);
}

void VrMenu::StoreRecords(int mode) {
  // Mode 1 makes a fresh file; any other mode writes the table in memory as it stands. Both go
  // through WriteImage, which refuses a held file unless a result is being stored.
  if (mode == 1) {
    // A fresh table is a fresh file: nothing of a damaged one is carried over.
    std::memset(fileImage, 0, sizeof fileImage);
    InitialiseVrRecords(records, marks);
  }
  EncodeVrRecords(records, marks, fileImage);
  WriteImage();
}

void VrMenu::CheckFileMarker() {
  bool anyMatches = false;
  // One matching letter is enough: a marker whose first byte alone is 'a' counts as present.
  for (int i = 0; i < 3; ++i) anyMatches = anyMatches || fileImage[vr_file::kMarker + i] == kMarkerLetters[i];
  if (anyMatches) return;
  if (recordsFromFile_) {
    // Copies that agree are the player's records whatever the marker says: only a file the
    // game has just made is a first run.
    ReportFileNote(kVrRecordPath, "its marker bytes were missing; its records are kept and the marker written");
    // The marker is set before StoreRecords(2), which does not clear the image.
    SetMarker();
    StoreRecords(2);
    return;
  }
  // StoreRecords(1) zeroes the image, so the marker can only be set after it, and a second write
  // carries the marker to the file.
  StoreRecords(1);
  SetMarker();
  WriteImage();
}

void VrMenu::SetMarker() {
  for (int i = 0; i < 3; ++i) fileImage[vr_file::kMarker + i] = kMarkerLetters[i];
}

void VrMenu::WriteTimeFile() {
  for (int i = 0; i < 3; ++i) {
    // Each byte is (mark + 1) * (i + 3), kept to its low byte, so marks 1, 0 and 2 give 6, 4 and
    // 15.
    fileImage[vr_file::kVersion + i] = static_cast<uint8_t>(game.shell.timeFileMarks[i] * (i + 3) + (i + 3));
  }
  WriteImage();
}

void VrMenu::ClampRecords() {
  // The rule empties a mission's places by the player's records: it says which and why.
  const auto tell = [](int category, int mission, const int16_t* best, int minimumSeconds) {
    char note[160];
    std::snprintf(note, sizeof note,
                  "%s mission %d's best time %d:%02d.%02d lies below its least of %d:%02d; its three places are "
                  "emptied",
                  kCategoryShortNames[category], mission + 1, best[0], best[1], best[2], minimumSeconds / 60,
                  minimumSeconds % 60);
    ReportFileNote(kVrRecordPath, note);
  };
  // recordsReset is set only when ClampVrRecords returns true. It stays set until Enter or a
  // mended write clears it.
  if (ClampVrRecords(records, tell)) recordsReset = 1;
}

void VrMenu::ComputeTotalTime() {
  const VrTotalTime total = ComputeVrTotal(records);
  totalHours = total.hours;
  totalMinutes = total.minutes;
  totalSeconds = total.seconds;
  totalHundredths = total.hundredths;
}

void VrMenu::DrawHost(int x, int y) {
  // hostFrame 23 gives entry 4; frame 60 and above take entry 11.
  const int* cell = kHostCells[hostFrame >= kHostCycle ? 11 : hostFrame / 5];
  DrawRectGraph(x, y, cell[0], cell[1], kHostCellW, kHostCellH, hostImage, 1, 0);
  // The counter is raised after drawing and wraps past 60, so one cycle is 61 frames.
  if (++hostFrame > kHostCycle) hostFrame = 0;
}

void VrMenu::DrawCursorGlow(int x, int y) {
  // The pass count is drawn anew each frame, so the glow's strength flickers; each pass adds the
  // same cut of the buttons graph at strength 96.
  const int passes = 1 + GetRandom(4);
  for (int i = 0; i < passes; ++i) {
    SetDrawBlendMode(kBlendAdd, 96);
    DrawRectGraph(x, y, 245, 157, 266, 38, game.shell.graphs[graph_slot::kButtons], 1, 0);
    SetDrawBlendMode(kBlendNone, 0);
  }
}

void VrMenu::StoreResult() {
  // Cleared first, so a result for a category outside the table is dropped rather than tried again
  // every frame.
  game.shell.vrResultPending = 0;
  const int c = game.shell.vrCategory - 1, m = game.shell.vrMission;
  if (c < 0 || c >= kVrCategories || m >= kVrMissionSlots) return;
  for (int p = 0; p < kVrPlaces; ++p) {
    // The pending result carries all three places, which StartMission filled from this table
    // before the run.
    for (int f = 0; f < kVrFields; ++f) records[c][m][p][f] = static_cast<int16_t>(game.shell.vrResultTimes[p][f]);
  }
  marks[c][m] = game.shell.vrResultMark;
  ClampRecords();
  // The flag lets WriteImage replace a held file for this write only.
  storingResult_ = true;
  StoreRecords(2);
  storingResult_ = false;
}

void VrMenu::Enter() {
  // Marked as entered first, because Update calls Enter only while screenEntered is 0.
  game.shell.screenEntered = 1;
  campaign.routeColumn = campaign.routeRow = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  // With a category open, the category cursor comes back on its row, which StartMission had reset
  // to 0.
  if (game.shell.vrCategory > 0) game.shell.menuCursor = game.shell.vrCategory - 1;
  LoadScreenGraphics();
  CheckFileMarker();
  // A table the clamp changed since the last write is written here, before the total is computed
  // from it.
  if (recordsReset != 0) StoreRecords(2);
  recordsReset = 0;
  ComputeTotalTime();
  WriteTimeFile();
}

void VrMenu::Update(int pad) {
  // The result is stored before Enter, so on a frame that enters the screen the total already
  // includes it.
  if (game.shell.vrResultPending != 0) StoreResult();
  ClampRecords();
  if (game.shell.screenEntered == 0) Enter();
  DrawScreen();
  HandleInput(pad);
}

void VrMenu::DrawScreen() {
  const int* g = game.shell.graphs;
  const int buttons = g[graph_slot::kButtons];
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(0, 0, g[kSlotBackground], 1);
  DrawRectGraph(226, 20, 0, 0, 345, 47, g[kSlotHeadings], 1, 0);
  DrawRectGraph(319, 29, 0, 100, 162, 25, g[kSlotHeadings], 1, 0);

  // Rows stand 40 pixels apart from y 90; the lit row gets the selected button cut and the glow.
  for (int i = 0; i < kVrCategoryRows; ++i) {
    DrawRectGraph(50, 90 + 40 * i, 0, 0, 266, 43, buttons, 1, 0);
    if (i == game.shell.menuCursor) {
      DrawRectGraph(50, 90 + 40 * i, 0, 77, 266, 43, buttons, 1, 0);
      DrawCursorGlow(51, 89 + 40 * i);
    }
    DrawFormatString(110, 100 + 40 * i, MenuText(), "%s", kCategoryLabels[i]);
    if (i == game.shell.menuCursor) GlowingLabel(110, 100 + 40 * i, "%s", kCategoryLabels[i]);
  }
  // While a mission list is open the keys move in it: the category list, whose cursor stays
  // on the open category, is dimmed, so that the lit row the keys move is the only one.
  const int category = game.shell.vrCategory;
  if (category >= 1 && category <= kVrCategories) {
    SetDrawBlendMode(kBlendAlpha, kUnfocusedDim);
    // The dim box spans all six rows, from 90 down to 90 + 40 * 5 + 43, the foot of the last
    // button.
    DrawBox(50, 90, 50 + 266, 90 + 40 * (kVrCategoryRows - 1) + 43, GetColor(0, 0, 0), 1);
    SetDrawBlendMode(kBlendNone, 0);
  }

  SetDrawBlendMode(kBlendAlpha, 64);
  // A translucent shadow box, five pixels down and to the right, and then the panel box frame the
  // best times.
  DrawBox(95, 345, 295, 445, GetColor(0, 0, 0), 1);
  DrawBox(90, 340, 290, 440, GetColor(128, 128, 168), 1);
  SetDrawBlendMode(kBlendNone, 0);

  if (category >= 1 && category <= kVrCategories) {
    const int c = category - 1;
    for (int i = 0; i < kVrMissionCounts[c]; ++i) {
      const int y = 90 + 40 * i;
      DrawRectGraph(420, y, 0, 0, 266, 43, buttons, 1, 0);
      const bool selected = i == game.shell.vrMission;
      if (selected) {
        DrawRectGraph(420, y, 0, 77, 266, 43, buttons, 1, 0);
        DrawCursorGlow(421, y - 1);
      }
      DrawFormatString(480, y + 10, MenuText(), "%s Mission - %d", kCategoryShortNames[c], i + 1);
      if (selected) GlowingLabel(480, y + 10, "%s Mission - %d", kCategoryShortNames[c], i + 1);
      const int rank = VrRank(c, i, records[c][i][0]);
      if (rank < 0) continue;
      const bool clean = marks[c][i] == kVrMarkClean;
      // Rank 0 draws the first icon twice, 12 pixels apart, with its clean mark further right.
      // Rank r takes icon row 353 + 28 * (r - 1), so rank 2 reads row 381.
      if (rank == 0) {
        DrawRectGraph(675, y + 2, 2, 353, 28, 28, menuImage, 1, 0);
        DrawRectGraph(687, y + 2, 2, 353, 28, 28, menuImage, 1, 0);
        if (clean) DrawRectGraph(708, y + 2, 46, 353, 28, 28, menuImage, 1, 0);
      } else {
        const int sy = 353 + 28 * (rank - 1);
        DrawRectGraph(675, y + 2, 2, sy, 28, 28, menuImage, 1, 0);
        if (clean) DrawRectGraph(698, y + 2, 46, sy, 28, 28, menuImage, 1, 0);
      }
    }

    // The times panel falls back to mission 0 for a mission index beyond the slots.
    const int m = game.shell.vrMission < kVrMissionSlots ? game.shell.vrMission : 0;
    SetDrawBright(255, 255, 168);
    DrawRectGraph(105, 349, 0, 68, 60, 30, menuImage, 1, 0);
    SetDrawBright(255, 255, 255);
    DrawRectGraph(105, 378, 0, 98, 60, 30, menuImage, 1, 0);
    SetDrawBright(255, 164, 96);
    DrawRectGraph(105, 408, 0, 128, 60, 30, menuImage, 1, 0);
    static constexpr int kPlaceTint[3][3] = {{255, 255, 168}, {255, 255, 255}, {255, 164, 96}};
    for (int p = 0; p < kVrPlaces; ++p) {
      const int y = 355 + 30 * p;
      SetDrawBright(kPlaceTint[p][0], kPlaceTint[p][1], kPlaceTint[p][2]);
      // The three fields stand at x 200, 225 and 250, with the separators between them at 217 and
      // 242.
      for (int f = 0; f < kVrFields; ++f) DrawTwoDigits(records[c][m][p][f], 200 + 25 * f, y);
      SetDrawBright(255, 255, 255);
      Separator(217, y);
      Separator(242, y);
    }
  }

  DrawRectGraph(83, 456, 0, 0, 220, 40, menuImage, 1, 0);
  DrawRectGraph(94, 463, 0, 39, 92, 23, menuImage, 1, 0);
  SetDrawBright(255, 168, 168);
  const int totals[4] = {totalHours, totalMinutes, totalSeconds, totalHundredths};
  // Hours, minutes, seconds and hundredths stand at x 190 to 265, with separators drawn at 207,
  // 232 and 257.
  for (int i = 0; i < 4; ++i) DrawTwoDigits(totals[i], 190 + 25 * i, 470);
  SetDrawBright(255, 255, 255);
  for (int x : {208, 233, 258}) Separator(x - 1, 470);

  DrawHost(-25, 485);

  if (talkShown != 0) {
    DrawRectGraph(60, 510, 68, 178, 332, 44, menuImage, 1, 0);
    DrawRectGraph(350, 510, 100, 178, 332, 44, menuImage, 1, 0);
    DrawRectGraph(680, 510, 400, 178, 100, 44, menuImage, 1, 0);
    DrawFormatString(95, 518, GetColor(9, 66, 124), "%s", kVrHostLineTexts[talkLine % kVrHostLines]);
  }

  DrawRectGraph(60, 540, 13, 257, 428, 43, menuImage, 1, 0);
  DrawRectGraph(479, 544, 13, 302, 312, 43, menuImage, 1, 0);
  const int cursor = game.shell.menuCursor;
  // With no category open, the row's help is shown, using row 0 for a cursor outside the rows;
  // otherwise the chosen mission's help is shown.
  const char* help = category == 0 ? kVrCategoryHelp[cursor >= 0 && cursor < kVrCategoryRows ? cursor : 0]
                                   : VrMissionHelp(category, game.shell.vrMission);
  DrawFormatString(95, 560, MenuText(), "%s", help);
}

void VrMenu::HandleInput(int pad) {
  const bool up = (pad & kPadUp) != 0, down = (pad & kPadDown) != 0;
  const bool confirm = game.shell.action[kActionConfirm] != 0, cancel = game.shell.action[kActionCancel] != 0;
  // With none of the four inputs held, the latch opens and the hold count restarts, so each press
  // acts only once.
  if (!up && !down && !confirm && !cancel) {
    game.shell.keyLatch = 0;
    game.shell.holdFrames = 0;
    return;
  }
  if (game.shell.keyLatch != 0) return;
  game.shell.keyLatch = 1;
  const int category = game.shell.vrCategory;
  // The highest mission index of the open category, or 0 with no category. The mission cursor
  // wraps at it both ways: with 10 missions, up from 0 lands on 9.
  const int lastMission = category >= 1 && category <= kVrCategories ? kVrMissionCounts[category - 1] - 1 : 0;
  // Only one input acts per press: up first, then down, confirm and cancel.
  if (up) {
    PlaySoundEffect(kSoundCursor);
    if (category == 0) {
      game.shell.menuCursor = game.shell.menuCursor <= 0 ? kVrCategoryRows - 1 : game.shell.menuCursor - 1;
    } else {
      game.shell.vrMission = static_cast<uint16_t>(game.shell.vrMission == 0 ? lastMission : game.shell.vrMission - 1);
    }
  } else if (down) {
    PlaySoundEffect(kSoundCursor);
    if (category == 0) {
      game.shell.menuCursor = game.shell.menuCursor >= kVrCategoryRows - 1 ? 0 : game.shell.menuCursor + 1;
    } else {
      game.shell.vrMission = static_cast<uint16_t>(game.shell.vrMission >= lastMission ? 0 : game.shell.vrMission + 1);
    }
  } else if (confirm) {
    if (category != 0) {
      StartMission();
    } else if (game.shell.menuCursor >= 0 && game.shell.menuCursor < kVrCategories) {
      PlaySoundEffect(kSoundConfirm);
      // menuCursor stays on the category row, which StartMission passes on as the area.
      game.shell.vrCategory = static_cast<uint16_t>(game.shell.menuCursor + 1);
    } else if (game.shell.menuCursor == kRowTalk) {
      if (talkShown == 0) {
        PlaySoundEffect(kSoundConfirm);
        talkShown = 1;
        talkLine = static_cast<uint8_t>(GetRandom(kVrHostLines - 1));
      }
    } else if (game.shell.menuCursor == kRowBack) {
      PlaySoundEffect(kSoundConfirm);
      LeaveToTitle();
    }
  } else if (cancel) {
    PlaySoundEffect(kSoundCancel);
    if (category != 0) {
      // Cancel in a mission list closes it and resets the mission cursor; from the category list,
      // it leaves for the title.
      game.shell.vrCategory = 0;
      game.shell.vrMission = 0;
    } else {
      LeaveToTitle();
    }
  }
}

void VrMenu::StartMission() {
  const int c = game.shell.vrCategory - 1;
  const int m = game.shell.vrMission < kVrMissionSlots ? game.shell.vrMission : 0;
  PlaySoundEffect(kSoundConfirm);
  game.shell.gameMode = kModeVr;
  // missionNumber is taken from nextMissionNumber; the chosen mission and category row travel as
  // subStage and area.
  game.shell.missionNumber = game.shell.nextMissionNumber;
  game.shell.gameState = STATE_STAGE_LOAD;
  game.shell.subStage = static_cast<uint8_t>(game.shell.vrMission);
  game.shell.area = static_cast<uint8_t>(game.shell.menuCursor);
  StopMusic();
  // A black screen with the loading graph is drawn once here, as the state turns to stage load.
  DrawBox(0, 0, kScreenWidth, kScreenHeight, GetColor(0, 0, 0), 1);
  DrawGraph(520, 420, game.shell.graphs[graph_slot::kLoading], 1);
  // The current best times go out with the run; StoreResult copies the places back when the result
  // is pending.
  for (int p = 0; p < kVrPlaces; ++p) {
    for (int f = 0; f < kVrFields; ++f) game.shell.vrResultTimes[p][f] = static_cast<uint16_t>(records[c][m][p][f]);
  }
  SetUpVrMissionLoadout();
  // Reset here; Enter restores it from vrCategory when the menu is entered again.
  game.shell.menuCursor = 0;
  // Only a mission that is already clean starts its result clean.
  game.shell.vrResultMark = marks[c][m] == kVrMarkClean ? kVrMarkClean : kVrMarkNone;
}

void VrMenu::LeaveToTitle() {
  // Leaving resets the scroll, the route position and the mission cursor; vrCategory is left as it
  // is.
  game.shell.gameState = STATE_TITLE;
  game.shell.screenEntered = 0;
  campaign.routeColumn = campaign.routeRow = 0;
  game.shell.vrMission = 0;
  game.mission.scrollX = 0;
  game.mission.scrollY = 0;
  game.shell.menuCursor = kTitleCursorVr;
}
