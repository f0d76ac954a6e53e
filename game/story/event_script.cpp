/*
 * Plays a talk scene from the text script evx/<number>.txt. Load splits each line into a command
 * word and an argument and resolves the word once to a handler through kCommands. Each frame,
 * Update draws the two portrait slots, the window and the text, then runs the current line's
 * handler. A handler that animates stays on its line over many frames and calls NextLine when
 * done, which also resets the per-line flags. End hands control back according to endMode_ and
 * retires the object.
 */
#include "game/story/event_script.h"

#include <cstdio>
#include <cstring>

#include "game/mission/hud.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/game_log.h"
#include "game/data/player.h"
#include "game/data/save_layout.h"
#include "game/story/story_scene.h"

namespace {

constexpr int kTalkFontSize = 15, kTalkFontThickness = 10;
constexpr int kDefaultFontSize = 12, kDefaultFontThickness = 2;
constexpr int kWindowY = 380;
constexpr int kTextX = 65, kTextY1 = 450, kTextY2 = 490;
constexpr int kDimmed = 108;
// Portrait slots start off screen at these x values and slide by kSlideStep. char1_on brings slot
// 0 from -400 past 0 in 21 frames, and char2_on brings slot 1 from 830 below 450 in 20.
constexpr int kSlotLeftHidden = -400, kSlotRightHidden = 830;
constexpr int kSlideStep = 20;
constexpr int kFadeStep = 20;
constexpr int kTextFadeStep = 15;
// The call gauge grows by kGaugeStep a frame and counts as connected at kGaugeFull, 12 frames
// after connect_on starts.
constexpr int kGaugeFull = 120, kGaugeStep = 10;
constexpr int kCallPortraitKind = 6;
constexpr char kPanelSheetPath[] = "patch/suvel_select.png";
// Indexed by the enum below; a handle of -1 means not loaded.
constexpr const char* kCallSoundPaths[3] = {"evx/phone.wav", "evx/noise.wav", "evx/off.wav"};
enum { kPhoneSound, kNoiseSound, kOffSound };

struct PortraitPath {
  const char* path;
  uint8_t kind;
};
// Maps a portrait file to the drawing layout DrawPortrait switches on; a path not listed keeps the
// entry's current kind.
constexpr PortraitPath kPortraitPaths[] = {
    {"evx/oruha.png", 0}, {"evx/tevani.png", 1}, {"evx/meliko.png", 2}, {"evx/ubana.png", 4},
    {"evx/vos.png", 3},   {"evx/suvel.png", 5},  {"evx/dunami_mini.png", kCallPortraitKind},
};

struct FaceWord {
  const char* word;
  int face;
};
// Talk faces pick a row of DrawPortrait's face rectangles. Dot faces go to the story scene, one
// table per character in DotFace's order.
constexpr FaceWord kTalkFaces[] = {{"笑顔", 1}, {"驚き", 2}, {"悩み", 3}, {"怒り", 4}};
constexpr FaceWord kOruhaDots[] = {{"通常", 0}, {"笑顔", 1}, {"ムッツリ", 2}};
constexpr FaceWord kTevaniDots[] = {{"通常", 0}, {"笑顔", 1},       {"驚き", 2},
                                    {"アセ", 3}, {"まんじゅう", 4}, {"ムッツリ", 5}};
constexpr FaceWord kSuvelDots[] = {{"通常", 0}, {"驚き", 1}, {"ムッツリ", 2}};
constexpr FaceWord kDunamiDots[] = {{"通常", 0}, {"ムッツリ", 1}, {"笑顔", 2}};
constexpr FaceWord kPirelDots[] = {{"通常", 0}, {"笑顔", 1}, {"リュネラ", 2}};

// An exact, whole-word match; returns -1 when the word is not in the row.
template <size_t N>
int FindFace(const FaceWord (&row)[N], const char* word) {
  for (const FaceWord& f : row) {
    if (std::strcmp(f.word, word) == 0) return f.face;
  }
  return -1;
}

// Copies at most size - 1 bytes of [from, to) and terminates.
void CopyPiece(char* out, size_t size, const char* from, const char* to) {
  // size must be at least 1; with a size of 8, a piece of 20 bytes keeps its first 7.
  size_t n = static_cast<size_t>(to - from);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, from, n);
  out[n] = '\0';
}

bool IsLineEnd(char c) { return c == '\0' || c == '\r' || c == '\n'; }

// A count from a script, kept inside the table it indexes.
int Clamp(int n, int size) { return n < 0 ? 0 : n >= size ? size - 1 : n; }

// kNotOwned marks an item not held, so gaining one from there gives a count of 1.
void AddOwned(uint16_t& v) { v = v == kNotOwned ? 1 : static_cast<uint16_t>(v + 1); }

}  // namespace

// Keeps the first two tab-separated fields, skipping any run of tabs before and between them; a
// third field is dropped. A line of a tab, talk_1, two tabs and Hello gives the command talk_1 and
// the argument Hello. Each field is cut to its buffer, and an empty line gives two empty strings.
void SplitScriptLine(const char* line, char (&command)[kScriptCommandBytes], char (&argument)[kScriptArgumentBytes]) {
  command[0] = '\0';
  argument[0] = '\0';
  const char* p = line;
  while (*p == '\t') ++p;
  const char* start = p;
  while (!IsLineEnd(*p) && *p != '\t') ++p;
  CopyPiece(command, sizeof command, start, p);
  while (*p == '\t') ++p;
  start = p;
  while (!IsLineEnd(*p) && *p != '\t') ++p;
  CopyPiece(argument, sizeof argument, start, p);
}

// Reads only the leading decimal digits: 12a gives 12, and an empty or signed argument gives 0.
// Once the value reaches 100000000 further digits are skipped, so 1234567890 gives 123456789.
int ScriptNumber(const char* argument) {
  int n = 0;
  for (const char* p = argument; *p >= '0' && *p <= '9'; ++p) {
    if (n < 100000000) n = n * 10 + (*p - '0');
  }
  return n;
}

// Nonzero for the script numbers that use the light window evx/etc2.png with black text; all
// others use evx/etc1.png with blue text.
int IsLightWindowScript(int n) {
  return n == 1 || n == 2 || n == 4 || (n >= 6 && n <= 9) || (n >= 101 && n <= 109) || n >= 140;
}

// An unknown word falls back to face 0.
int TalkFace(const char* word) {
  const int f = FindFace(kTalkFaces, word);
  return f < 0 ? 0 : f;
}

// who follows the which values of the dot_face_ commands. A result of -1, for an unknown word or
// character, tells the caller to set nothing.
int DotFace(int who, const char* word) {
  switch (who) {
    case 0: return FindFace(kOruhaDots, word);
    case 1: return FindFace(kTevaniDots, word);
    case 2: return FindFace(kSuvelDots, word);
    case 3: return FindFace(kDunamiDots, word);
    case 4: return FindFace(kPirelDots, word);
    default: return -1;
  }
}

// The script ends itself from its own "end" command, inside its per-frame function, so it is
// retired rather than freed at once.
void DeleteEventScript() { game.eventPlayer.Retire(); }

// Slots 0 and 2 start hidden on the left, and 1 and 3 on the right. The whole script is read here
// and the talk font is set, which the destructor puts back to the defaults.
EventScript::EventScript(int32_t scriptNumber, int32_t endMode) : endMode_(endMode) {
  const int xs[5] = {kSlotLeftHidden, kSlotRightHidden, kSlotLeftHidden, kSlotRightHidden, 0};
  for (int i = 0; i < 5; ++i) slotPositions_[i].x = xs[i];
  Load(scriptNumber);
  SetFontSize(kTalkFontSize);
  SetFontThickness(kTalkFontThickness);
}

// Frees only what was loaded: sounds use -1 and graphs 0 or less to mean empty.
EventScript::~EventScript() {
  SetFontSize(kDefaultFontSize);
  SetFontThickness(kDefaultFontThickness);
  for (int32_t& s : callSounds_) {
    if (s != -1) DeleteSound(s, 0);
    s = -1;
  }
  if (panelSheet_ > 0) DeleteGraph(panelSheet_);
  for (int32_t& g : portraits_) {
    if (g > 0) DeleteGraph(g);
    g = 0;
  }
  if (windowGraph_ > 0) DeleteGraph(windowGraph_);
}

// Reads at most kScriptMaxLines lines and ignores the rest. The call panel sheet is loaded only
// when game.shell.character is 2, and only once.
void EventScript::Load(int32_t scriptNumber) {
  scriptNumber_ = scriptNumber;
  char path[32];
  std::snprintf(path, sizeof path, "evx/%d.txt", scriptNumber);
  file_ = FileOpen(path, 0);
  if (file_ == 0) {
    // A missing script would otherwise hold its caller (a paused mission) for good.
    ReportFileNote(path, "event script missing; it ends at once");
    std::strcpy(commands_[0], "end");
    lineCommands_[0] = FindCommand(commands_[0]);
    lineCount_ = 1;
  } else {
    while (FileEof(file_) == 0 && lineCount_ < kScriptMaxLines) {
      if (FileReadLine(lineBuffer_, sizeof lineBuffer_, file_) < 0) break;
      SplitScriptLine(lineBuffer_, commands_[lineCount_], arguments_[lineCount_]);
      lineCommands_[lineCount_] = FindCommand(commands_[lineCount_]);
      ++lineCount_;
    }
    FileClose(file_);
    file_ = 0;
  }
  if (game.shell.character == 2 && panelSheet_ <= 0) panelSheet_ = LoadGraph(kPanelSheetPath, 0);
}

// Every handler that finishes its line calls this. Setting lineStart_ lets the next handler run
// its first-frame step, and clearing slidePhase_ and textFadingOut_ starts the next animation
// fresh.
void EventScript::NextLine() {
  ++currentLine_;
  textFadingOut_ = 0;
  lineStart_ = 1;
  slidePhase_ = 0;
}

// Drawing comes before executing, so a line's change shows on the following frame.
void EventScript::Update(int) {
  Draw();
  Execute();
}

void EventScript::Draw() {
  DrawPortrait(0);
  DrawPortrait(1);
  SetDrawBlendMode(kBlendAlpha, windowAlpha_);
  DrawGraph(0, kWindowY, windowGraph_, 1);
  SetDrawBlendMode(kBlendNone, 0);
  if (windowShown_ != 0) DrawText();
}

// Slot s shows entry s, or entry s + 2 when alternate_[s] is 1; load_char_3 and load_char_4 fill
// entries 2 and 3. Nothing is drawn while entry s is empty. A slot without focus is drawn at
// brightness 108 unless it holds the call panel. Each face row holds dx, dy, source x, source y,
// width and height, and a face of 5 or more uses row 0.
void EventScript::DrawPortrait(int s) {
  if (portraits_[s] == 0) return;
  const int p = alternate_[s] == 1 ? s + 2 : s;
  const int x = slotPositions_[s].x;
  const int k = portraitKinds_[p];
  const int g = portraits_[p];
  const int f = faces_[s];
  if (focus_[s] == 0 && k != kCallPortraitKind) SetDrawBright(kDimmed, kDimmed, kDimmed);
  switch (k) {
    case 0:
    case 1: {
      static constexpr int kFaces[5][6] = {{0, 0, 0, 0, 288, 255},     {0, 0, 270, 0, 270, 255},
                                           {0, 0, 540, 0, 270, 255},   {10, 0, 280, 270, 270, 255},
                                           {0, 0, 540, 270, 270, 255}};
      const int* r = kFaces[f < 5 ? f : 0];
      DrawRectGraph(x + r[0], r[1], r[2], r[3], r[4], r[5], g, 1, 0);
      DrawRectGraph(x, 255, 0, 255, 288, 545, g, 1, 0);
      break;
    }
    case 5: {
      static constexpr int kFaces[5][6] = {{0, 0, 0, 0, 300, 255},       {90, 0, 390, 0, 200, 255},
                                           {100, 0, 600, 0, 200, 255},   {90, 20, 390, 270, 200, 255},
                                           {100, 20, 600, 270, 200, 255}};
      const int* r = kFaces[f < 5 ? f : 0];
      DrawRectGraph(x + r[0], r[1], r[2], r[3], r[4], r[5], g, 1, 0);
      DrawRectGraph(x, 185, 0, 185, 400, 545, g, 1, 0);
      break;
    }
    case 2:
      DrawRectGraph(x + 50, 0, 783, 0, 288, 183, g, 1, 0);
      DrawRectGraph(x - 150, 183, 0, 183, 640, 841, g, 1, 0);
      break;
    case 3:
    case 4: DrawRectGraph(x + 50, 0, 0, 0, 316, 600, g, 1, 0); break;
    case kCallPortraitKind: DrawCallPanel(x, p, f); break;
    default: break;
  }
  SetDrawBright(255, 255, 255);
}

// Draws the call frame and a gauge strip connectionGauge_ + 7 pixels wide. Once the gauge is full
// the caller's face animates. talkFrame_ runs from 0 to 39 and picks one of four 10-frame bands,
// and talkCycle_ counts 40-frame rounds from 0 to 3, the fourth round using other frames. Face 1
// shows one still frame, and face 3 uses frames 216 pixels lower.
void EventScript::DrawCallPanel(int x, int entry, int f) {
  const int sheet = panelSheet_;
  DrawRectGraph(x + 40, 270, 1, 244, 101, 108, sheet, 1, 0);
  DrawRectGraph(x + 143, 273, 0, 356, 179, 97, sheet, 1, 0);
  DrawRectGraph(x + 160, 290, 185, 373, connectionGauge_ + 7, 64, sheet, 1, 0);
  DrawRectGraph(x + 220, 318, 0, 457, 66, 23, sheet, 1, 0);
  DrawRectGraph(x + 228, 340, 0, 482, 54, 15, sheet, 1, 0);
  if (connectionGauge_ >= kGaugeFull) {
    int cx = 0, cy = 0;
    if (f == 1) {
      cx = 360;
      cy = 324;
    } else {
      const int r = f == 3 ? 216 : 0;
      const int band = talkFrame_ / 10;
      if (talkCycle_ < 3) {
        static constexpr int kX[4] = {0, 120, 240, 120};
        cx = kX[band];
        cy = r;
      } else {
        static constexpr int kX[4] = {0, 0, 120, 0};
        static constexpr int kDy[4] = {0, 108, 108, 108};
        cx = kX[band];
        cy = r + kDy[band];
      }
    }
    DrawRectGraph(x + 30, 270, cx, cy, 120, 108, portraits_[entry], 1, 0);
    if (++talkFrame_ >= 40) {
      talkFrame_ = 0;
      talkCycle_ = talkCycle_ == 3 ? 0 : static_cast<int16_t>(talkCycle_ + 1);
    }
    if (noiseTimer_ == 0) noiseTimer_ = 1;
  } else {
    noiseTimer_ = 0;
  }
  // noiseTimer_ starts at 1 when the call connects and is reset to 0 while the gauge is below
  // full. It climbs each frame and loops from 101 back to 51, so the static keeps flickering.
  // Below 50 it adds 25 - noiseTimer_ / 2 extra passes: 24 at 2 and 1 at 48.
  if (noiseTimer_ >= 1) {
    if (++noiseTimer_ > 100) noiseTimer_ = 51;
    DrawRectGraph(x + 40, 270, GetRandom(1) == 0 ? 100 : 200, 244, 101, 108, sheet, 1, 0);
    if (noiseTimer_ < 50) {
      SetDrawBlendMode(kBlendAdd, 32);
      for (int i = 0; i < 25 - noiseTimer_ / 2; ++i) {
        DrawRectGraph(x + 40, 270, GetRandom(1) == 0 ? 100 : 200, 244, 101, 108, sheet, 1, 0);
      }
      SetDrawBlendMode(kBlendNone, 0);
    }
  }
}

// Once a line's alpha passes 250, the text is drawn a second time: additively at 128 on the dark
// window as a glow, and plainly again on the light one.
void EventScript::DrawText() {
  const bool light = IsLightWindowScript(scriptNumber_) != 0;
  const unsigned colour = light ? GetColor(0, 0, 0) : GetColor(9, 176, 254);
  const char* texts[2] = {textLine1_, textLine2_};
  const int ys[2] = {kTextY1, kTextY2};
  for (int i = 0; i < 2; ++i) {
    SetDrawBlendMode(kBlendAlpha, textAlpha_[i]);
    DrawString(kTextX, ys[i], texts[i], colour, 0);
    if (textAlpha_[i] > 250) {
      if (light) {
        SetDrawBlendMode(kBlendAlpha, textAlpha_[i]);
      } else {
        SetDrawBlendMode(kBlendAdd, 128);
      }
      DrawString(kTextX, ys[i], texts[i], colour, 0);
    }
    SetDrawBlendMode(kBlendNone, 0);
  }
}

// The kind comes from the exact path in kPortraitPaths. A call portrait is accepted only in
// entries 0 and 1, so a higher entry keeps its kind. Only entry 0 loads the three call sounds, and
// each only once.
void EventScript::LoadPortrait(int entry, const char* path) {
  // A second load into the same entry would otherwise leak the picture it replaces.
  if (portraits_[entry] > 0) DeleteGraph(portraits_[entry]);
  portraits_[entry] = LoadGraph(path, 0);
  for (const PortraitPath& p : kPortraitPaths) {
    if (std::strcmp(p.path, path) != 0) continue;
    if (p.kind == kCallPortraitKind && entry > 1) break;
    portraitKinds_[entry] = p.kind;
    if (p.kind == kCallPortraitKind && entry == 0) {
      for (int i = 0; i < 3; ++i) {
        if (callSounds_[i] == -1) callSounds_[i] = LoadSound(kCallSoundPaths[i], 3, -1);
      }
    }
    break;
  }
}

// The bytes set_target_st and set_target_num set have rows of the scripts in the save
// record's layout, as the bytes the data set's get_item and del_item name do.
static_assert(save_layout::RangeOf(save_byte::kBriefingTargetArea)->writer == save_layout::Writer::kScript &&
                  save_layout::RangeOf(save_byte::kBriefingTargetStage)->writer == save_layout::Writer::kScript,
              "a byte the scripts set has no range of the scripts");

// The words in the order the talk scenes list them; a word matches only as a whole.
const EventScript::Command EventScript::kCommands[] = {
    {"fade", &EventScript::Advance, 0},
    {"load_char_1", &EventScript::LoadChar, 0},
    {"load_char_2", &EventScript::LoadChar, 1},
    {"load_char_3", &EventScript::LoadChar, 2},
    {"load_char_4", &EventScript::LoadChar, 3},
    {"load_back", &EventScript::Advance, 0},
    {"set_back", &EventScript::Advance, 0},
    {"window_load", &EventScript::WindowLoad, 0},
    {"window_on", &EventScript::WindowOn, 0},
    {"window_off", &EventScript::WindowOff, 0},
    {"set_bgm", &EventScript::SetBgm, 0},
    {"stop_bgm", &EventScript::StopBgm, 0},
    {"set_se", &EventScript::SetSe, 0},
    {"char1_on", &EventScript::Char1On, 0},
    {"char2_on", &EventScript::Char2On, 0},
    {"char1_off", &EventScript::Char1Off, 0},
    {"char2_off", &EventScript::Char2Off, 0},
    {"char_all_off", &EventScript::CharAllOff, 0},
    {"dot_face_oruha", &EventScript::DotFaceCommand, 0},
    {"dot_face_tevani", &EventScript::DotFaceCommand, 1},
    {"dot_face_suvel", &EventScript::DotFaceCommand, 2},
    {"dot_face_dunami", &EventScript::DotFaceCommand, 3},
    {"dot_face_pirel", &EventScript::DotFaceCommand, 4},
    {"face_1", &EventScript::Face, 0},
    {"face_2", &EventScript::Face, 1},
    {"gra_change", &EventScript::GraChange, 0},
    {"char_forcus_on", &EventScript::Focus, 1},
    {"char_forcus_off", &EventScript::Focus, 0},
    {"talk_1", &EventScript::Talk, 0},
    {"talk_2", &EventScript::Talk, 1},
    {"key_wait", &EventScript::KeyWait, 0},
    {"wait", &EventScript::Hold, 0},
    {"set_target_st", &EventScript::SetTarget, save_byte::kBriefingTargetArea},
    {"set_target_num", &EventScript::SetTarget, save_byte::kBriefingTargetStage},
    {"get_bullet", &EventScript::GetBullet, 0},
    {"del_bullet", &EventScript::DelBullet, 0},
    {"get_ammo", &EventScript::GetAmmo, 0},
    {"del_ammo", &EventScript::DelAmmo, 0},
    {"get_gadget", &EventScript::GetGadget, 0},
    {"del_gadget", &EventScript::DelGadget, 0},
    {"get_item", &EventScript::GetItem, 0},
    {"del_item", &EventScript::DelItem, 0},
    {"connect_sound", &EventScript::ConnectSound, 0},
    {"connect_on", &EventScript::ConnectOn, 0},
    {"connect_off", &EventScript::ConnectOff, 0},
    {"end", &EventScript::End, 0},
};

// Resolved once per line by Load, so Execute calls through a stored pointer without comparing
// strings. A word not in kCommands runs Hold, the same handler as wait.
const EventScript::Command* EventScript::FindCommand(const char* word) {
  static constexpr Command kUnknown = {"", &EventScript::Hold, 0};
  for (const Command& c : kCommands) {
    if (std::strcmp(c.word, word) == 0) return &c;
  }
  return &kUnknown;
}

void EventScript::Execute() {
  // A damaged script (empty, cut short, no "end") would otherwise hold its caller for good.
  if (currentLine_ >= lineCount_) {
    char path[32];
    std::snprintf(path, sizeof path, "evx/%d.txt", scriptNumber_);
    ReportFileNote(path, "event script ran past its last line without \"end\"; it ends there");
    End("", 0);
    return;
  }
  // Each handler gets the line's argument and the which value from its kCommands row, such as the
  // portrait entry for load_char_N or the checkpoint byte for set_target_st.
  const Command* c = lineCommands_[currentLine_];
  (this->*c->run)(arguments_[currentLine_], c->which);
}

void EventScript::Advance(const char*, int) { NextLine(); }

void EventScript::LoadChar(const char* path, int entry) {
  LoadPortrait(entry, path);
  NextLine();
}

void EventScript::WindowLoad(const char*, int) {
  if (windowGraph_ > 0) DeleteGraph(windowGraph_);
  windowGraph_ = LoadGraph(IsLightWindowScript(scriptNumber_) ? "evx/etc2.png" : "evx/etc1.png", 0);
  NextLine();
}

// The alpha climbs by 20 a frame: from 0 it passes 240 after 12 frames, then snaps to 255 and lets
// the text show.
void EventScript::WindowOn(const char*, int) {
  windowAlpha_ += kFadeStep;
  if (windowAlpha_ >= 240) {
    windowAlpha_ = 255;
    windowShown_ = 1;
    NextLine();
  }
}

// From 255 the alpha drops below 10 after 13 frames, at -5. It then clamps to 0 and hides the
// text.
void EventScript::WindowOff(const char*, int) {
  windowAlpha_ -= kFadeStep;
  if (windowAlpha_ < 10) {
    windowAlpha_ = 0;
    windowShown_ = 0;
    NextLine();
  }
}

void EventScript::SetBgm(const char* path, int) {
  PlayMusicFile(path, 3);
  NextLine();
}

void EventScript::StopBgm(const char*, int) {
  StopMusic();
  NextLine();
}

void EventScript::SetSe(const char* path, int) {
  PlaySoundFile(path, 1);
  NextLine();
}

void EventScript::Char1On(const char*, int) {
  slotPositions_[0].x += kSlideStep;
  if (slotPositions_[0].x > 0) NextLine();
}

void EventScript::Char2On(const char*, int) {
  slotPositions_[1].x -= kSlideStep;
  if (slotPositions_[1].x < 450) NextLine();
}

void EventScript::Char1Off(const char*, int) {
  slotPositions_[0].x -= kSlideStep;
  if (slotPositions_[0].x < kSlotLeftHidden) NextLine();
}

void EventScript::Char2Off(const char*, int) {
  slotPositions_[1].x += kSlideStep;
  if (slotPositions_[1].x >= kSlotRightHidden) NextLine();
}

// The line ends once slot 0 is past -400, wherever slot 1 has got to.
void EventScript::CharAllOff(const char*, int) {
  slotPositions_[0].x -= kSlideStep;
  slotPositions_[1].x += kSlideStep;
  if (slotPositions_[0].x < kSlotLeftHidden) NextLine();
}

void EventScript::DotFaceCommand(const char* word, int who) {
  const int f = DotFace(who, word);
  // Only scripts of a story scene name dot faces; without one there is nothing to set.
  if (f >= 0 && game.storyScene) game.storyScene->SetPortrait(static_cast<int16_t>(who), static_cast<uint16_t>(f));
  NextLine();
}

void EventScript::Face(const char* word, int slot) {
  faces_[slot] = static_cast<uint8_t>(TalkFace(word));
  NextLine();
}

// An argument of 1 swaps slot 0's picture at once. Any other argument swaps slot 1's: the slot
// slides right past 800, swaps with slidePhase_ set to 1, then slides back below 420 before the
// line ends.
void EventScript::GraChange(const char* argument, int) {
  if (std::strcmp(argument, "1") == 0) {
    alternate_[0] = static_cast<int16_t>(alternate_[0] == 0 ? 1 : 0);
    NextLine();
  } else if (slidePhase_ == 0) {
    slotPositions_[1].x += kSlideStep;
    if (slotPositions_[1].x > 800) {
      alternate_[1] = static_cast<int16_t>(alternate_[1] == 0 ? 1 : 0);
      slidePhase_ = 1;
    }
  } else {
    slotPositions_[1].x -= kSlideStep;
    if (slotPositions_[1].x < 420) NextLine();
  }
}

// Slot numbers in scripts count from 1 and are clamped to the two slots: 1 gives 0, 2 or more
// gives 1, and 0 or text gives 0.
void EventScript::Focus(const char* slot, int on) {
  focus_[Clamp(ScriptNumber(slot) - 1, 2)] = static_cast<uint8_t>(on);
  NextLine();
}

void EventScript::Talk(const char* text, int line) {
  char* shown = line == 0 ? textLine1_ : textLine2_;
  CopyPiece(shown, kScriptArgumentBytes, text, text + std::strlen(text));
  if (line == 0) textLine2_[0] = '\0';
  textAlpha_[line] += kTextFadeStep;
  if (textAlpha_[line] >= 240) {
    textAlpha_[line] = 255;
    NextLine();
  }
}

void EventScript::KeyWait(const char*, int) {
  if (game.shell.action[1] != 0) textFadingOut_ = 1;
  if (textFadingOut_ != 0) {
    for (int32_t& t : textAlpha_) t = t - kTextFadeStep < 0 ? 0 : t - kTextFadeStep;
    if (textAlpha_[0] <= 20) NextLine();
  }
}

void EventScript::Hold(const char*, int) {}

// Scripts count from 1 and the checkpoint byte from 0, so 3 stores 2. byte comes from the
// command's row: the briefing target area or stage.
void EventScript::SetTarget(const char* number, int byte) {
  game.files.checkpoint[byte] = static_cast<uint8_t>(ScriptNumber(number) - 1);
  NextLine();
}

void EventScript::GetBullet(const char* number, int) {
  AddOwned(player.weapons[Clamp(ScriptNumber(number), kWeaponCount)]);
  NextLine();
}

// Dropping from 0 marks the weapon not owned; otherwise the count goes down by one.
void EventScript::DelBullet(const char* number, int) {
  uint16_t& v = player.weapons[Clamp(ScriptNumber(number), kWeaponCount)];
  v = v == 0 ? kNotOwned : static_cast<uint16_t>(v - 1);
  NextLine();
}

void EventScript::GetAmmo(const char* number, int) {
  AddOwned(player.items[Clamp(ScriptNumber(number), kItemCount)]);
  NextLine();
}

void EventScript::DelAmmo(const char* number, int) {
  uint16_t& v = player.items[Clamp(ScriptNumber(number), kItemCount)];
  v = static_cast<uint16_t>(v - 1);
  NextLine();
}

void EventScript::GetGadget(const char* number, int) {
  AddOwned(player.gadgets[Clamp(ScriptNumber(number), kGadgetCount)]);
  NextLine();
}

// When the count reaches 0 the gadget is marked not owned, and a selection of it is cleared.
void EventScript::DelGadget(const char* number, int) {
  const int g = Clamp(ScriptNumber(number), kGadgetCount);
  uint16_t& v = player.gadgets[g];
  v = static_cast<uint16_t>(v - 1);
  if (v == 0) {
    v = kNotOwned;
    if (player.selectedGadget == g) player.selectedGadget = gadget::kNone;
  }
  NextLine();
}

// The argument indexes the checkpoint record, clamped to kSaveRecordBytes; get_item raises that
// byte by one and del_item lowers it.
void EventScript::GetItem(const char* number, int) {
  ++game.files.checkpoint[Clamp(ScriptNumber(number), kSaveRecordBytes)];
  NextLine();
}

void EventScript::DelItem(const char* number, int) {
  --game.files.checkpoint[Clamp(ScriptNumber(number), kSaveRecordBytes)];
  NextLine();
}

// lineStart_ makes the ring play once, on the line's first frame; the line ends on the first frame
// the sound is no longer playing.
void EventScript::ConnectSound(const char*, int) {
  if (lineStart_ != 0) {
    PlaySoundHandle(callSounds_[kPhoneSound], 1, 1);
    lineStart_ = 0;
  }
  if (CheckSoundPlaying(callSounds_[kPhoneSound]) != 1) NextLine();
}

// The gauge restarts at 0 on the line's first frame, and the noise sound plays as it reaches full.
void EventScript::ConnectOn(const char*, int) {
  if (lineStart_ != 0) {
    connectionGauge_ = 0;
    lineStart_ = 0;
  }
  connectionGauge_ += kGaugeStep;
  if (connectionGauge_ >= kGaugeFull) {
    PlaySoundHandle(callSounds_[kNoiseSound], 1, 1);
    NextLine();
  }
}

// The off sound plays on the first frame, then the gauge drops by kGaugeStep a frame.
void EventScript::ConnectOff(const char*, int) {
  if (lineStart_ != 0) {
    PlaySoundHandle(callSounds_[kOffSound], 1, 1);
    lineStart_ = 0;
  }
  connectionGauge_ -= kGaugeStep;
  // Without a connect_on before it the gauge would pass 0 and never end the line.
  if (connectionGauge_ <= 0) {
    connectionGauge_ = 0;
    NextLine();
  }
}

// A story scene moves to its next step. A mission is unpaused and its music resumed: the warning
// track while the alert countdown, read as signed, is above 0, and the stage music otherwise. Any
// other mode only steps game.shell.screenTimer. The object is retired last in every case.
void EventScript::End(const char*, int) {
  if (endMode_ == kEndModeStoryScene) {
    if (game.storyScene) game.storyScene->NextStep();
  } else if (endMode_ == kEndModeMission) {
    game.mission.paused = 0;
    player.fireHeld = 1;  // the confirm that closed the talk is no shot
    if (static_cast<int16_t>(game.mission.alertCountdown) > 0) {
      PlayBgm("bzx/warning.ogg", 3);
    } else {
      PlayStageBgm();
    }
  } else {
    ++game.shell.screenTimer;
  }
  DeleteEventScript();
}
