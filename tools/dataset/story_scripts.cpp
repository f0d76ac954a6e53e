// The words of the story. Three agents board the freighter "Astra Veil": Oruha glides in
// from the night sky, Tevani drops from a helicopter, and Suvel, who runs a small repair
// shop, is talked through the ship by radio by her partner Dunami. Meliko keeps the shrine
// where the first two receive their orders; Vos is the ship's captain and Ubana the engineer
// who helps them from inside. The texts are kept short enough for one line of the talk
// window each.
#include "tools/dataset/story_scripts.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/data/save_layout.h"

namespace dataset {
namespace {

// One spoken line of a portrait talk. Talk uses who to move the focus and to pick which portrait's
// face is set. Call ignores who and always sets face_1, since it loads only one portrait.
struct Line {
  char who;  // 'L' left portrait, 'R' right portrait, 'N' narration (no focus change)
  // Written as the argument of face_1 or face_2. For a narration line Talk never reads it.
  const char* face;
  const char* text1;
  // nullptr makes a one-line window, because Say then writes no talk_2 command.
  const char* text2;
};

// Builds one StoryScript's text as a list of command lines. Each call appends and returns the
// writer, so calls chain, and Done closes the list with end.
class ScriptWriter {
 public:
  // The number is kept in the script so Words can later sort all scripts by it.
  explicit ScriptWriter(int number) { script_.number = number; }
  // Each command becomes "command TAB argument CRLF", and an empty argument is written as "0". So
  // Cmd("fade") gives "fade\t0\r\n" and Cmd("face_1", "笑顔") gives "face_1\t笑顔\r\n".
  ScriptWriter& Cmd(const char* command, const std::string& argument = "") {
    script_.text += command;
    script_.text += '\t';
    script_.text += argument.empty() ? "0" : argument;
    script_.text += "\r\n";
    return *this;
  }
  // A spoken line is talk_1, then talk_2 only when a second text is given, then key_wait. The
  // window therefore holds each line until a key is pressed before the next command runs.
  ScriptWriter& Say(const char* text1, const char* text2 = nullptr) {
    Cmd("talk_1", text1);
    if (text2 != nullptr) Cmd("talk_2", text2);
    return Cmd("key_wait");
  }
  // Appends end and returns a copy of the script. The writer keeps its text, so a second Done
  // would add a second end line.
  StoryScript Done() {
    Cmd("end");
    return script_;
  }

 private:
  // Grows only through Cmd; its number is set once, in the constructor.
  StoryScript script_;
};

// A talk between two portraits (right may be empty), the window faded in and out round it.
StoryScript Talk(int number, const char* left, const char* right, std::initializer_list<Line> lines,
                 std::initializer_list<std::pair<const char*, const char*>> after = {},
                 const char* music = nullptr) {
  // The commands come in a fixed order: fade, the optional music, the window and portraits loaded
  // and shown, the lines, the window and portraits hidden, the after commands, and end.
  ScriptWriter w(number);
  w.Cmd("fade");
  if (music != nullptr) w.Cmd("set_bgm", music);
  w.Cmd("window_load");
  w.Cmd("load_char_1", left);
  // With right nullptr no second portrait is loaded or shown; the one-portrait talks below use
  // only 'L' lines.
  if (right != nullptr) w.Cmd("load_char_2", right);
  w.Cmd("char1_on");
  if (right != nullptr) w.Cmd("char2_on");
  w.Cmd("window_on");
  // An 'L' line focuses portrait 1, unfocuses 2 and sets face_1, and 'R' mirrors that. Any other
  // who, such as 'N', speaks with the focus and faces left as the previous line set them.
  for (const Line& l : lines) {
    if (l.who == 'L') {
      w.Cmd("char_forcus_on", "1").Cmd("char_forcus_off", "2").Cmd("face_1", l.face);
    } else if (l.who == 'R') {
      w.Cmd("char_forcus_on", "2").Cmd("char_forcus_off", "1").Cmd("face_2", l.face);
    }
    w.Say(l.text1, l.text2);
  }
  // The window and portraits go away before the after commands, so rewards such as get_ammo follow
  // the finished talk.
  w.Cmd("window_off");
  w.Cmd("char_all_off");
  // The pairs run in the order given, each through Cmd, so an empty argument here also becomes
  // "0".
  for (const auto& [command, argument] : after) w.Cmd(command, argument);
  return w.Done();
}

// A talk over a story scene's dot sprites: the dot face command before each line.
struct DotLine {
  const char* dotCommand;  // nullptr: narration
  // The argument of dotCommand: {"dot_face_tevani", "笑顔", ...} writes "dot_face_tevani\t笑顔" before
  // the line. Narration lines never read it.
  const char* face;
  const char* text1;
  const char* text2;
};

// A talk over the scene's own sprites, with no fade, no portraits and no char_all_off, only the
// window. The optional sound is set after the window loads and before it shows.
StoryScript DotTalk(int number, std::initializer_list<DotLine> lines, const char* sound = nullptr) {
  ScriptWriter w(number);
  w.Cmd("window_load");
  if (sound != nullptr) w.Cmd("set_se", sound);
  w.Cmd("window_on");
  for (const DotLine& l : lines) {
    // Narration lines go straight to Say and leave every sprite's face as it was.
    if (l.dotCommand != nullptr) w.Cmd(l.dotCommand, l.face);
    w.Say(l.text1, l.text2);
  }
  w.Cmd("window_off");
  return w.Done();
}

// A radio call from Dunami to the third agent.
StoryScript Call(int number, std::initializer_list<Line> lines,
                 std::initializer_list<std::pair<const char*, const char*>> after = {}) {
  // Every radio call shows Dunami's small portrait as character 1 and plays the connect sound and
  // effect before the window opens. The closing steps undo these in reverse: window, connection,
  // portrait.
  ScriptWriter w(number);
  w.Cmd("window_load");
  w.Cmd("load_char_1", "evx/dunami_mini.png");
  w.Cmd("char1_on");
  w.Cmd("connect_sound");
  w.Cmd("connect_on");
  w.Cmd("window_on");
  for (const Line& l : lines) {
    // With only one portrait, no focus commands are written; each line just sets face_1.
    w.Cmd("face_1", l.face);
    w.Say(l.text1, l.text2);
  }
  w.Cmd("window_off");
  w.Cmd("connect_off");
  w.Cmd("char1_off");
  // As in Talk, the after commands run once the window and portrait are gone, just before end.
  for (const auto& [command, argument] : after) w.Cmd(command, argument);
  return w.Done();
}

// The claims the words make of the stages' maps (StageClaims), each made where the words are.
class Claims {
 public:
  // The words name `count` of `what` in the stage: the count as the words write it.
  std::string Count(const char* stage, Named what, int count) {
    // Records the exact count first, then spells it. Count("bin/1-1", Named::kGuards, 2) adds
    // {bin/1-1, kGuards, 2} and returns "二". The claim and the written number come from one
    // argument, so they cannot differ.
    Exactly(stage, what, count);
    return Numeral(count);
  }
  // The words say the stage holds `count` of `what` without writing the number, some, none,
  // or that the fact `what` is so.
  void Exactly(const char* stage, Named what, int count) { list.push_back({stage, what, count}); }
  // Records kSome rather than a number, for words that say there are such things without counting
  // them.
  void Some(const char* stage, Named what) { list.push_back({stage, what, kSome}); }
  // A claim of zero, for words that say the stage has none.
  void None(const char* stage, Named what) { list.push_back({stage, what, 0}); }
  // A fact is stored as a count of one, so it takes the same form as Exactly(stage, what, 1).
  void Fact(const char* stage, Named what) { list.push_back({stage, what, 1}); }

  // Claims stay in the order they are made. Nothing merges a stage and thing that are claimed
  // twice.
  std::vector<StageClaim> list;

 private:
  // Spells 1 to 99 in kanji numerals. Anything else throws logic_error, which escapes Write and so
  // the first use of Words.
  static std::string Numeral(int n) {
    static const char* const kDigits[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (n <= 0 || n >= 100) throw std::logic_error("the words count only from one to ninety-nine");
    // The tens part is the tens digit plus 十 from 20 up, a bare 十 from 10 to 19, and nothing below
    // 10; the units digit follows. So 23 gives 二十 then 三, 15 gives 十 then 五, and 7 gives just 七.
    const std::string tens = n >= 20 ? std::string(kDigits[n / 10]) + "十" : n >= 10 ? "十" : "";
    return tens + kDigits[n % 10];
  }
};

// Scripts and claims are built in one pass by Write and handed out together through Words.
struct Written {
  std::vector<StoryScript> scripts;
  std::vector<StageClaim> claims;
};

// Portrait image paths passed as the left or right portrait of Talk.
constexpr const char* O = "evx/oruha.png";
constexpr const char* T = "evx/tevani.png";
constexpr const char* S = "evx/suvel.png";
constexpr const char* M = "evx/meliko.png";
constexpr const char* V = "evx/vos.png";
constexpr const char* U = "evx/ubana.png";

// Builds every script in the order written, not by number, and records each claim just before the
// script whose words make it. Texts that hold a counted number are built first into named strings,
// whose c_str() pointers then go into the lines. Talk and Call copy the text into the script
// through Cmd.
Written Write() {
  std::vector<StoryScript> s;
  Claims c;
  // ---- The first agent's opening ----
  s.push_back(DotTalk(1, {{nullptr, "", "新暦八十二年、冬。", "北洋を貨物船アストラ・ヴェイル号が南へ進んでいた。"},
                          {nullptr, "", "積荷の名は『白い羅針盤』。", "それが何なのか、知る者は船の上にもわずかしかいない。"}}));
  s.push_back(DotTalk(2, {{"dot_face_tevani", "笑顔", "オルハ、遅かったね。お茶、冷めちゃったよ。", nullptr},
                          {"dot_face_oruha", "ムッツリ", "任務の前に茶会をする趣味はない。", nullptr},
                          {"dot_face_tevani", "まんじゅう", "おまんじゅうもあるのに。", "メリコさまが呼ぶまで、まだ時間あるし。"},
                          {"dot_face_oruha", "通常", "……一つだけもらう。", nullptr}}));
  // Count(…, 2) yields 二, so Meliko says there are two deck guards while the claim records exactly
  // two guards for bin/1-1.
  const std::string deckGuards =
      "甲板の見張りは" + c.Count("bin/1-1", Named::kGuards, 2) + "人。降りたらすぐ物陰へ。";
  s.push_back(Talk(3, O, M,
                   {{'R', "通常", "こちらメリコ。オルハ、風の具合はどう？", nullptr},
                    {'L', "通常", "西風、十二ノット。予定どおり船の真上に出る。", nullptr},
                    {'R', "悩み", deckGuards.c_str(), "羅針盤は船首のどこかに隠されているはず。"},
                    {'L', "笑顔", "了解。では、夜の散歩に行ってくる。", nullptr}}));
  s.push_back(DotTalk(4, {{"dot_face_tevani", "通常", "メリコさま、行ってきます。", nullptr},
                          {"dot_face_tevani", "笑顔", "オルハより先に羅針盤を見つけてみせますから！", nullptr}}));
  s.push_back(Talk(5, T, M,
                   {{'R', "通常", "テヴァニ、降下地点まであと一分。", nullptr},
                    {'L', "驚き", "うわ、思ったより船が揺れてる……。", nullptr},
                    {'R', "笑顔", "降下地点は船の中ほど、管制室の真上よ。", nullptr},
                    {'L', "怒り", "よし、気合い入れていきます！", nullptr}}));
  // The coin sound goes in as set_se, between window_load and window_on.
  s.push_back(DotTalk(7, {{"dot_face_oruha", "通常", "メリコさまから指令だ。", "今夜、アストラ・ヴェイル号に乗り込む。"},
                          {"dot_face_tevani", "驚き", "今夜！？　準備、何もしてないよ！", nullptr},
                          {"dot_face_tevani", "アセ", "えっと、装備と、地図と、それから……。", nullptr},
                          {"dot_face_oruha", "笑顔", "私は空から行く。テヴァニは後から来てくれ。", nullptr}},
                      "evx/coin.wav"));
  s.push_back(DotTalk(8, {{"dot_face_tevani", "ムッツリ", "……また一人で先に行っちゃうんだから。", nullptr},
                          {"dot_face_tevani", "通常", "気をつけてね、オルハ。", nullptr}}));
  // A one-portrait talk: right is nullptr, so all its lines are 'L'.
  s.push_back(Talk(11, O, nullptr,
                   {{'L', "通常", "……着地。見張りには気づかれていない。", nullptr},
                    {'L', "悩み", "まずは船倉へ降りる道を探そう。", nullptr}}));
  // Ubana's line about invisible beams claims only that bin/6-1 has some lasers, with no number.
  c.Some("bin/6-1", Named::kLasers);
  s.push_back(Talk(19, O, U,
                   {{'R', "驚き", "誰だ！　……いや、待て。あんた、外の人間だな。", nullptr},
                    {'L', "通常", "騒がないでくれ。船に用があるだけだ。", nullptr},
                    {'R', "悩み", "俺は機関士のウバナ。船長のやり方には前から反対でね。", nullptr},
                    {'R', "笑顔", "研究区画は見えない光線だらけだ。うまくやりな。", nullptr}}));
  // Both claims back the one line about the terminal that stops the cameras in bin/m_6-1.
  c.Some("bin/m_6-1", Named::kTerminals);
  c.Some("bin/m_6-1", Named::kCameras);
  s.push_back(Talk(21, T, U,
                   {{'R', "通常", "お嬢さん、こっちだ。その端末でカメラが止まる。", nullptr},
                    {'L', "驚き", "えっ、手伝ってくれるんですか？", nullptr},
                    {'R', "笑顔", "あんたの相棒にも借りがあるんでね。", nullptr}}));
  // An exact count of two doors whose number the words never write as a numeral, so Exactly is
  // used rather than Count.
  c.Exactly("bin/m_2-1", Named::kDoors, 2);
  s.push_back(Talk(23, T, O,
                   {{'R', "通常", "テヴァニ、ここまで来たか。", nullptr},
                    {'L', "笑顔", "オルハ！　無事でよかった！", nullptr},
                    {'R', "悩み", "この先は二手に分かれる。私は上、テヴァニは下だ。", nullptr},
                    {'L', "通常", "了解。下の道は任せて！", nullptr}}));
  s.push_back(Talk(26, O, T,
                   {{'L', "笑顔", "羅針盤は回収した。これで船は港に戻れない。", nullptr},
                    {'R', "笑顔", "メリコさまにいい報告ができるね。", nullptr},
                    {'L', "通常", "帰ろう、テヴァニ。夜明け前に。", nullptr}}));
  s.push_back(Talk(28, O, nullptr,
                   {{'L', "通常", "こちらオルハ。目標を確保した。", "回収の手配を頼む。"},
                    {'L', "悩み", "……ローターの音。早いな。", nullptr}}));
  s.push_back(Talk(29, O, T,
                   {{'R', "笑顔", "オルハー！　迎えに来たよ！", nullptr},
                    {'L', "驚き", "テヴァニ、操縦しているのは誰だ？", nullptr},
                    {'R', "笑顔", "ウバナさん！　船を降りるって言うから乗せてきた！", nullptr}}));
  s.push_back(Talk(30, O, V,
                   {{'R', "怒り", "待て！　その羅針盤を返せ！", nullptr},
                    {'L', "通常", "船長ヴォス。密輸の帳簿はもう港に送った。", nullptr},
                    {'R', "驚き", "な……何だと！？", nullptr},
                    {'L', "笑顔", "いい航海を、船長。", nullptr}}));
  s.push_back(Talk(31, T, nullptr,
                   {{'L', "驚き", "いたた……爆発で天井が抜けるなんて聞いてない！", nullptr},
                    {'L', "通常", "ここは管制室か。連絡橋を渡って奥を目指そう。", nullptr}}));
  s.push_back(Talk(40, T, O,
                   {{'R', "通常", "テヴァニ、そこにいたか。", nullptr},
                    {'L', "驚き", "オルハ！？　どうしてここに？", nullptr},
                    {'R', "悩み", "見張りの交代が早まった。急いだほうがいい。", nullptr}}));
  s.push_back(Talk(46, T, nullptr,
                   {{'L', "笑顔", "羅針盤、確保！　あとは帰るだけ！", nullptr},
                    {'L', "通常", "迎えのヘリ、ちゃんと来てくれるかな……。", nullptr}}));
  s.push_back(Talk(47, T, O,
                   {{'R', "笑顔", "よくやった、テヴァニ。", nullptr},
                    {'L', "笑顔", "えへへ。今度はオルハがお茶をいれてね。", nullptr}}));
  c.Some("bin/m_1-3", Named::kGuards);
  s.push_back(Talk(62, T, O,
                   {{'R', "通常", "この区画の見張りは私が引きつける。", nullptr},
                    {'L', "悩み", "一人で大丈夫？", nullptr},
                    {'R', "笑顔", "心配するな。すぐに追いつく。", nullptr}}));
  // Ubana's words say one guard was left, but that 一 is typed into the text, not produced by
  // Count. Changing this count means changing the text by hand too.
  c.Exactly("bin/4-1", Named::kGuards, 1);
  s.push_back(Talk(63, O, U,
                   {{'R', "通常", "この通気口の見張りは、点検だと言って一人を残して下げさせた。", nullptr},
                    {'L', "通常", "助かる。今のうちに奥へ進む。", nullptr}}));
  s.push_back(Talk(64, T, O,
                   {{'R', "通常", "足音がする。下がっていろ。", nullptr},
                    {'L', "驚き", "オルハ、後ろ！", nullptr},
                    {'R', "怒り", "……片付いた。行くぞ。", nullptr}}));
  // ---- The third agent's opening and ending, at the repair shop ----
  s.push_back(DotTalk(101, {{"dot_face_suvel", "通常", "修理屋スヴェル、今日も開店休業。", nullptr},
                            {"dot_face_suvel", "ムッツリ", "……ドゥナミ、また端末を占領してる。", nullptr}}));
  s.push_back(DotTalk(102, {{"dot_face_dunami", "通常", "スヴェル、仕事だ。大きな船の仕事。", nullptr},
                            {"dot_face_suvel", "驚き", "船？　うちは時計と無線機の修理屋だよ？", nullptr},
                            {"dot_face_dunami", "笑顔", "その無線機で、俺が中から案内する。", nullptr}}));
  s.push_back(DotTalk(103, {{"dot_face_dunami", "ムッツリ", "船の名はアストラ・ヴェイル。", "積荷の中に、君の師匠の羅針盤がある。"},
                            {"dot_face_suvel", "ムッツリ", "……わかった。取り返しに行く。", nullptr}}));
  s.push_back(DotTalk(104, {{"dot_face_dunami", "通常", "転送装置を起動する。目を閉じて。", nullptr},
                            {"dot_face_suvel", "通常", "帰ったら、店番はドゥナミの担当だからね。", nullptr}}));
  // Claim made for Dunami's first call, which sends Suvel below the deck.
  c.Fact("bin/k_1-1", Named::kGoalBelowStart);
  s.push_back(Call(110, {{'L', "通常", "スヴェル、聞こえるか。船に着いたな。", nullptr},
                         {'L', "笑顔", "まずは甲板の下へ。俺が道を教える。", nullptr}}));
  s.push_back(DotTalk(140, {{"dot_face_dunami", "笑顔", "おかえり、スヴェル。よくやった。", nullptr},
                            {"dot_face_suvel", "通常", "羅針盤、ちゃんと動いてる。師匠の字だ。", nullptr}}));
  s.push_back(DotTalk(141, {{"dot_face_pirel", "通常", "あの……修理屋さんは、ここですか？", nullptr},
                            {"dot_face_pirel", "リュネラ", "これ、お礼の花です。船から逃がしてくれたから。", nullptr},
                            {"dot_face_suvel", "驚き", "あのときの子！", nullptr},
                            {"dot_face_pirel", "笑顔", "また壊れたら、持ってきますね。", nullptr}}));
  // ---- Fixed scenes of the third agent's missions 1, 8, 10, 20, 21 and 24 ----
  c.Some("bin/k_1-1", Named::kNumberedShutters);
  // After the call closes, set_target_st and set_target_num run with 1 and 2.
  s.push_back(Call(111, {{'L', "通常", "スヴェル、この甲板のシャッターは今は開かない。", nullptr},
                         {'L', "悩み", "開いている道を回り込め。シャッターには構うな。", nullptr}},
                   {{"set_target_st", "1"}, {"set_target_num", "2"}}));
  c.Some("bin/k_1-8", Named::kGuards);
  s.push_back(Call(118, {{'L', "驚き", "兵器製造室の奥は見張りだらけだ。", nullptr},
                         {'L', "通常", "弾を少し送った。眠らせてから進め。", nullptr}},
                   {{"get_ammo", "1"}}));
  c.Fact("bin/k_1-10", Named::kDarkness);
  // save_byte::kDuctSupplies is written as decimal text because every command argument is a
  // string.
  const std::string ductSupplies = std::to_string(save_byte::kDuctSupplies);
  s.push_back(Call(120, {{'L', "通常", "ダクトの中は真っ暗だ。非常用の道具を送った。", nullptr},
                         {'L', "笑顔", "受け取っておけ。この暗さだ、役に立つ。", nullptr}},
                   {{"get_item", ductSupplies.c_str()}}));
  // The empty after list is written out only so that the music argument can follow. set_bgm then
  // comes right after fade.
  s.push_back(Talk(130, S, V, {{'R', "怒り", "サウンドルームに鼠が一匹。お前が例の修理屋か。", nullptr},
                               {'L', "通常", "羅針盤を返してもらいに来ただけ。", nullptr}},
                   {}, "bzx/event.ogg"));
  s.push_back(Talk(131, S, V, {{'R', "怒り", "まだいたか！　エンジンルームごと閉じ込めてやる！", nullptr},
                               {'L', "怒り", "閉じ込められるのは、そっちだよ！", nullptr}},
                   {}, "bzx/event.ogg"));
  s.push_back(Call(134, {{'L', "驚き", "スヴェル、船首が傾いてきた。機関室の火が回ったらしい。", nullptr},
                         {'L', "通常", "迷彩の装置を送った。甲板の先まで一気に行け。", nullptr}},
                   {{"get_gadget", "2"}}));
  // ---- The event scripts of the areas (the event table) ----
  // Meliko speaks them over the radio, so they fit either agent; each names the place of the
  // area's first stage, where its trigger lies.
  const char* kAreaLines[8][2] = {
      {"船尾甲板ね。見張りは交代制よ。", "交代の隙をついて船内へ入って。"},
      {"一般区画のエントランスよ。", "ここから先は乗組員の持ち場。見つからないで。"},
      {"連絡橋ね。下は真っ暗な海よ。", "落ちたら助けられない。慎重に渡って。"},
      {"巨大通気口の中ね。風がうなっているわ。", "風の音が、あなたの足音を消してくれる。"},
      {"貨物区画の一般貨物室ね。", "荷札の港の名前は、どれも偽物みたい。"},
      {"研究施設のエントランス……。", "貨物船に、どうしてこんな設備があるのかしら。"},
      {"機械室の大ホールね。機関の熱がこもっているわ。", "動力施設はこの奥よ。"},
      {"エンジンルームの廃棄室ね。", "船首甲板まで、あと少しよ。"}};
  // Ready-made argument strings, so area % 4 can pick one without formatting.
  static constexpr const char* kAmmo[4] = {"0", "1", "2", "3"};
  // Area a gets script 32 + a, spoken by Meliko alone in one two-line window. Even areas use the
  // 悩み face and odd ones 通常, and get_ammo takes a % 4. For example, area 5 becomes script 37 with
  // 通常 and get_ammo 1.
  for (int area = 0; area < 8; ++area) {
    s.push_back(Talk(32 + area, M, nullptr, {{'L', area % 2 == 0 ? "悩み" : "通常", kAreaLines[area][0], kAreaLines[area][1]}},
                     {{"get_ammo", kAmmo[area % 4]}}));
  }
  // ---- The talk once the agent stands still in the general cargo room (scene 110), each
  // agent her own ----
  s.push_back(Talk(41, O, nullptr,
                   {{'L', "悩み", "……この木箱、中身は銃だ。", "貨物船が運ぶ量ではない。"},
                    {'L', "通常", "船長の密輸は、羅針盤だけではないらしい。", nullptr}}));
  s.push_back(Talk(42, T, nullptr,
                   {{'L', "驚き", "わっ、この木箱、全部銃が入ってる……！", nullptr},
                    {'L', "怒り", "こんなもの、港に着かせるもんか。", nullptr}}));
  // Suvel's version of the cargo-room talk comes by radio rather than with portraits.
  s.push_back(Call(43, {{'L', "通常", "スヴェル、止まって聞いてくれ。ここから貨物区画だ。", nullptr},
                        {'L', "悩み", "積荷の記録を見た。羅針盤はこの区画を通って運ばれた。", nullptr},
                        {'L', "笑顔", "あと少しだ。君の師匠の字は、逃げやしない。", nullptr}}));
  // ---- The third agent's mission briefings, by radio: the place, the aim, the danger ----
  struct Briefing {
    // Each briefing becomes a three-line Call: the opening with this face, the aim with 通常, and
    // the danger with 悩み.
    const char* face;
    const char* opening;
    const char* aim;
    const char* danger;
  };
  // What each briefing says of its mission's map.
  c.Some("bin/k_1-2", Named::kCameras);
  c.Fact("bin/k_1-2", Named::kGoalAcross);
  c.Some("bin/k_1-3", Named::kGuards);
  c.Some("bin/k_1-4", Named::kSweepingCameras);
  c.Some("bin/k_1-5", Named::kConveyors);
  c.Fact("bin/k_1-6", Named::kGoalBelowStart);
  c.Some("bin/k_1-6", Named::kGuards);
  c.Some("bin/k_1-7", Named::kCameras);
  c.Some("bin/k_1-7", Named::kGuards);
  c.Some("bin/k_1-8", Named::kLasers);
  c.Fact("bin/k_1-10", Named::kDarkness);
  c.Some("bin/k_1-10", Named::kFloorDischarges);
  c.Some("bin/k_1-10", Named::kSlimes);
  c.Some("bin/k_1-11", Named::kVerticalDrones);
  c.Fact("bin/k_1-12", Named::kGoalBelowStart);
  c.Some("bin/k_1-12", Named::kSlimes);
  // None, because that briefing says no guards are posted there.
  c.None("bin/k_1-13", Named::kGuards);
  c.Some("bin/k_1-14", Named::kGuards);
  c.Some("bin/k_1-14", Named::kCameras);
  c.Fact("bin/k_1-14", Named::kReinforcements);
  c.Some("bin/k_1-15", Named::kBurnableCrates);
  c.Some("bin/k_1-16", Named::kLasers);
  c.Some("bin/k_1-16", Named::kDischarges);
  c.Some("bin/k_1-17", Named::kFlowers);
  c.Some("bin/k_1-17", Named::kLasers);
  c.Some("bin/k_1-18", Named::kReinforcedSoldiers);
  c.Some("bin/k_1-18", Named::kCameras);
  c.Some("bin/k_1-19", Named::kGunCameras);
  c.Some("bin/k_1-21", Named::kGunDrones);
  c.Some("bin/k_1-22", Named::kSweepingCameras);
  c.Some("bin/k_1-24", Named::kLamps);
  // Each Count both records the claim and returns its numeral. Here 4 and 3 give
  // "見張りが四人、固定カメラも三台ある。".
  const std::string sternDanger = "見張りが" + c.Count("bin/k_1-1", Named::kGuards, 4) + "人、固定カメラも" +
                                  c.Count("bin/k_1-1", Named::kFixedCameras, 3) + "台ある。";
  const std::string targets3 = "標的が" + c.Count("bin/k_1-3", Named::kTargets, 3) + "つある。全部壊せばゴールが開く。";
  const std::string holdDanger = "見張りが" + c.Count("bin/k_1-5", Named::kGuards, 5) + "人、うち" +
                                 c.Count("bin/k_1-5", Named::kReinforcedSoldiers, 2) + "人は強化兵だ。";
  const std::string targets9 = "室内の標的を" + c.Count("bin/k_1-9", Named::kTargets, 3) + "つ壊せ。そうすればゴールが開く。";
  // A count of 1 spells 一.
  const std::string wheelDanger = "カメラが" + c.Count("bin/k_1-9", Named::kCameras, 1) + "台ある。撃つのは死角からだ。";
  const std::string spaceDanger = "見張りが" + c.Count("bin/k_1-12", Named::kGuards, 2) + "人、スライムも這っている。";
  const std::string targets13 = "標的を" + c.Count("bin/k_1-13", Named::kTargets, 3) + "つ壊せ。ゴールはそれから開く。";
  const std::string storeDanger = "ボム兵が" + c.Count("bin/k_1-15", Named::kBombSoldiers, 3) + "人いる。近づきすぎるな。";
  const std::string targets17 = "研究室の標的を" + c.Count("bin/k_1-17", Named::kTargets, 3) + "つ壊せ。ゴールが開く。";
  const std::string soundDanger = "銃付きドローンが" + c.Count("bin/k_1-20", Named::kGunDrones, 2) + "機いる。音を立てるな。";
  const std::string machineDanger = "強化兵が" + c.Count("bin/k_1-22", Named::kReinforcedSoldiers, 4) + "人いる。首を振るカメラにも気をつけろ。";
  const std::string hardDanger = "強化兵が" + c.Count("bin/k_1-23", Named::kReinforcedSoldiers, 7) + "人もいる。一人ずつかわせ。";
  // Entry i is mission i + 1. Several fields point into the strings above, which stay alive until
  // the loop below has copied them.
  const Briefing kBriefings[24] = {
      {"通常", "着いたな。そこは船尾甲板の端だ。", "甲板を抜けて、奥のゴールまで行け。", sternDanger.c_str()},
      {"悩み", "船尾甲板の続きだ。風が強くなってきた。", "ゴールは甲板の反対側。物陰を伝っていけ。", "カメラの視界は足元まで届く。姿勢を低く。"},
      {"笑顔", "甲板の最後の区画だ。ここで腕試しといこう。", targets3.c_str(), "撃てば音が出る。見張りの位置を先に確かめろ。"},
      {"通常", "船内に入ったな。ここは一般区画の入口だ。", "エントランスを抜けて、ゴールへ向かえ。", "首を振るカメラがいる。止まる間合いを読め。"},
      {"驚き", "船倉の一つ目だ。荷物の山で見通しが悪い。", "ベルトコンベアを越えて、奥のゴールまで。", holdDanger.c_str()},
      {"悩み", "船倉の二つ目。下の階までつながっている。", "梯子を使って、ゴールのある階へ降りろ。", "巡回が多い。梯子の上で見つかると逃げ場がない。"},
      {"怒り", "連絡橋だ。ここは見つかった時点で終わりだ。", "誰にも見られずに、橋の向こうのゴールへ。", "カメラと見張りが橋を見張っている。焦るな。"},
      {"通常", "兵器製造室に入るぞ。機械の音で足音は消える。", "製造室を抜けて、ゴールまで行け。", "見えない光線が張ってある。ゴーグルで確かめろ。"},
      {"笑顔", "閉ざされた操舵室だ。舵は動かないままらしい。", targets9.c_str(), wheelDanger.c_str()},
      {"驚き", "ダクトの中だ。明かりはほとんどない。", "暗がりを進んで、出口のゴールへ。", "放電する床と、床を這うスライムに気をつけろ。"},
      {"悩み", "危険物格納庫だ。何が入っているかは聞くな。", "棚の間を抜けて、ゴールまで。", "上下に動くドローンがいる。動きの癖を見ろ。"},
      {"通常", "居住スペースへ続く空間だ。天井が高い。", "下の階にあるゴールを目指せ。", spaceDanger.c_str()},
      {"笑顔", "貨物区画の兵器格納庫だ。ここは派手にやっていい。", targets13.c_str(), "見張りはいない。思い切り撃っていい。"},
      {"驚き", "廃棄物処理区画だ。臭いは我慢してくれ。", "処理槽の脇を通って、ゴールへ。", "見張りとカメラが多い。見つかったら増援も出るぞ。"},
      {"悩み", "巨大倉庫だ。荷物の山で、迷いやすい。", "燃える木箱の山を越えて、ゴールまで。", storeDanger.c_str()},
      {"怒り", "厳重警戒通路だ。ここも見つかれば終わりだ。", "一度も見られずに、通路の先のゴールへ。", "レーザーの光線に触れるな。放電にもだ。"},
      {"笑顔", "エネルギー研究室だ。妙な植物まで育てている。", targets17.c_str(), "食虫花に近づくな。レーザーの向きにも注意。"},
      {"通常", "研究区画の奥、コアと呼ばれる部屋だ。", "コアの脇を抜けて、ゴールまで行け。", "強化兵が守っている。カメラの向きも見ておけ。"},
      {"驚き", "機械室の通路だ。ここから先は武装した機械ばかりだ。", "通路を抜けて、ゴールへ。", "銃付きのカメラがいる。見つかれば撃ってくるぞ。"},
      {"怒り", "サウンドルームだ。音響の試験室らしい。", "誰にも見られずに、部屋の奥のゴールへ。", soundDanger.c_str()},
      {"悩み", "Ｖ８エンジンルームだ。ここも見つかれば終わりだ。", "エンジンの間を抜けて、ゴールまで。", "銃付きドローンが巡回している。止まって待て。"},
      {"通常", "マシンルームだ。船の心臓部の一つだな。", "機械の列を越えて、ゴールへ向かえ。", machineDanger.c_str()},
      {"驚き", "ハードルームだ。名前のとおり手ごわいぞ。", "足場をたどって、ゴールまで行け。", hardDanger.c_str()},
      {"笑顔", "船首甲板だ。最後の仕事だ、スヴェル。", "誰にも見られずに、甲板のゴールへ。", "夜明けが近い。明かりの下は避けて進め。"},
  };
  // i runs from 0 to 23, giving scripts 71 to 94; mission 24's briefing is script 94.
  for (int i = 0; i < 24; ++i) {
    const Briefing& b = kBriefings[i];
    s.push_back(Call(71 + i, {{'L', b.face, b.opening, nullptr}, {'L', "通常", b.aim, nullptr}, {'L', "悩み", b.danger, nullptr}}));
  }
  // The claims leave in the order they were made. The scripts are still unsorted at this point.
  return {std::move(s), std::move(c.list)};
}

// The script numbers of the area events and the story scenes of the sub-stages.
using save_layout::kStagesPerArea;

// Lays out one table with two bytes per stage. Each area takes kStagesPerArea[a] * 2 bytes, the
// areas one after another, so offsets[a] is the sum of the earlier areas' sizes. Every slot that
// no entry fills stays zero.
std::string Table(bool scenes) {
  int offsets[8] = {};
  int total = 0;
  for (int a = 0; a < 8; ++a) {
    offsets[a] = total;
    total += kStagesPerArea[a] * 2;
  }
  std::string bytes(static_cast<size_t>(total), '\0');
  for (const StoryTableEntry& e : StoryTableEntries()) {
    // The scenes argument picks the table: entries whose scene flag differs are skipped.
    if (e.scene != scenes) continue;
    // An entry with area 4, subStage 0 and byte 1 lands at offsets[4] + 1. The number is stored as
    // one char, and a later entry for the same slot would overwrite an earlier one.
    bytes[static_cast<size_t>(offsets[e.area] + e.subStage * 2 + e.byte)] = static_cast<char>(e.number);
  }
  return bytes;
}

// Builds the words once, on the first call, through a function-local static. It then sorts the
// scripts by number, so they come out in number order whatever order Write pushed them in.
const Written& Words() {
  static const Written written = [] {
    Written w = Write();
    std::sort(w.scripts.begin(), w.scripts.end(), [](const StoryScript& a, const StoryScript& b) { return a.number < b.number; });
    return w;
  }();
  return written;
}

}  // namespace

// Scripts and claims both come from the one Words object, so they always belong to the same build.
const std::vector<StoryScript>& StoryScripts() { return Words().scripts; }

const std::vector<StageClaim>& StageClaims() { return Words().claims; }

const std::vector<StoryTableEntry>& StoryTableEntries() {
  // The area talks are the first two agents' own; of the scenes, 7 and 14 meet Ubana as
  // Oruha, 8, 9, 10 and 13 are Tevani's meetings, 15 and 16 the two endings, and 110 is the
  // talk of whoever reaches the general cargo room (Suvel in her missions 13 to 15). Both
  // agents first meet Ubana at the research section's entrance, where the game lets him
  // stand until the scene of that stage's slot (first number Oruha's, second Tevani's) has
  // been seen (game/data/story_people.h).
  constexpr int kFirst = kStoryFirstCharacter, kSecond = kStorySecondCharacter, kThird = kStoryThirdCharacter;
  // Built once on first use. The first eight entries are the area events, scripts 32 to 39 from
  // Write's area loop, each masked for the first two agents only; the rest are scenes.
  static const std::vector<StoryTableEntry> entries = {
      {0, 0, 0, false, 32, kFirst | kSecond}, {1, 0, 0, false, 33, kFirst | kSecond},
      {2, 0, 0, false, 34, kFirst | kSecond}, {3, 0, 0, false, 35, kFirst | kSecond},
      {4, 0, 0, false, 36, kFirst | kSecond}, {5, 0, 0, false, 37, kFirst | kSecond},
      {6, 0, 0, false, 38, kFirst | kSecond}, {7, 0, 0, false, 39, kFirst | kSecond},
      {5, 0, 0, true, 7, kFirst},             {0, 2, 0, true, 8, kSecond},
      {1, 0, 0, true, 9, kSecond},            {1, 3, 0, true, 10, kSecond},
      {5, 0, 1, true, 13, kSecond},           {3, 0, 0, true, 14, kFirst},
      {4, 0, 1, true, 110, kFirst | kSecond | kThird},      {7, 7, 0, true, 15, kFirst},
      {7, 7, 1, true, 16, kSecond},
  };
  return entries;
}

// The event table takes only the entries whose scene flag is false.
std::string StoryEventTable() { return Table(false); }

// The cinema table takes only the entries whose scene flag is true.
std::string StoryCinemaTable() { return Table(true); }

}  // namespace dataset
