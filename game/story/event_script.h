// The event-script player: talk scenes read from "evx/%d.txt", one command per line, run
// one line at a time over whatever the current screen draws (portraits, talk window, text,
// music and sounds, inventory and checkpoint bytes, the radio-call panel).
#pragma once
#include <cstdint>

#include "game/data/edit_records.h"  // IntPair
#include "game/data/game_data.h"
#include "game/data/upward_calls.h"  // the end modes
#include "runtime/api.h"

constexpr int kScriptMaxLines = 256;
constexpr int kScriptCommandBytes = 32;
constexpr int kScriptArgumentBytes = 256;

// Splits one line at TABs into the command word and its argument: runs of TABs count as
// one, a leading TAB is skipped, anything after the second piece is ignored, and a trailing
// CR or LF is not part of either. Both outputs are always terminated.
void SplitScriptLine(const char* line, char (&command)[kScriptCommandBytes],
                     char (&argument)[kScriptArgumentBytes]);

// The leading decimal digits of an argument; 0 without digits.
int ScriptNumber(const char* argument);

// 1 for the light talk window (black text), 0 for the dark one (blue text with a glow).
int IsLightWindowScript(int scriptNumber);

// "face_1" / "face_2" face words: 0 .. 4.
int TalkFace(const char* word);
// Dot face of a word for the dot_face command of character who (0 .. 4), or -1 when the
// word is not in that character's row.
int DotFace(int who, const char* word);

class EventScript {
 public:
  EventScript(int32_t scriptNumber, int32_t endMode);
  ~EventScript();
  EventScript(const EventScript&) = delete;
  EventScript& operator=(const EventScript&) = delete;

  void Load(int32_t scriptNumber);
  void Update(int pad);
  void NextLine();

  // Read-only views for the tests and the callers.
  int lineCount() const { return lineCount_; }
  int currentLine() const { return currentLine_; }
  const char* command(int line) const { return commands_[line]; }
  const char* argument(int line) const { return arguments_[line]; }
  int windowAlpha() const { return windowAlpha_; }
  int windowShown() const { return windowShown_; }
  int textAlpha(int i) const { return textAlpha_[i]; }
  const char* textLine(int i) const { return i == 0 ? textLine1_ : textLine2_; }
  int slotX(int slot) const { return slotPositions_[slot].x; }
  int face(int slot) const { return faces_[slot]; }
  int focus(int slot) const { return focus_[slot]; }
  int alternate(int slot) const { return alternate_[slot]; }
  int portraitKind(int entry) const { return portraitKinds_[entry]; }
  int connectionGauge() const { return connectionGauge_; }
  int scriptNumber() const { return scriptNumber_; }

 private:
  void Draw();
  void DrawPortrait(int slot);
  void DrawCallPanel(int x, int entry, int face);
  void DrawText();
  void LoadPortrait(int entry, const char* path);
  // Runs the current line's command. "end" deletes the object, so nothing may follow the
  // command's run.
  void Execute();

  // A command word and what it does to the current line each frame; `which` tells apart the
  // words that share a handler (the portrait entry, the screen slot, the dot-face character).
  using CommandRun = void (EventScript::*)(const char* argument, int which);
  struct Command {
    const char* word;
    CommandRun run;
    int which;
  };
  static const Command kCommands[];
  // The command of a word: its table entry, or one that holds the line for good.
  static const Command* FindCommand(const char* word);

  void Advance(const char*, int);
  void LoadChar(const char* path, int entry);
  void WindowLoad(const char*, int);
  void WindowOn(const char*, int);
  void WindowOff(const char*, int);
  void SetBgm(const char* path, int);
  void StopBgm(const char*, int);
  void SetSe(const char* path, int);
  void Char1On(const char*, int);
  void Char2On(const char*, int);
  void Char1Off(const char*, int);
  void Char2Off(const char*, int);
  void CharAllOff(const char*, int);
  void DotFaceCommand(const char* word, int who);
  void Face(const char* word, int slot);
  void GraChange(const char* argument, int);
  void Focus(const char* slot, int on);
  void Talk(const char* text, int line);
  void KeyWait(const char*, int);
  void Hold(const char*, int);
  void SetTarget(const char* number, int byte);
  void GetBullet(const char* number, int);
  void DelBullet(const char* number, int);
  void GetAmmo(const char* number, int);
  void DelAmmo(const char* number, int);
  void GetGadget(const char* number, int);
  void DelGadget(const char* number, int);
  void GetItem(const char* number, int);
  void DelItem(const char* number, int);
  void ConnectSound(const char*, int);
  void ConnectOn(const char*, int);
  void ConnectOff(const char*, int);
  void End(const char*, int);

  FileHandle file_ = 0;
  int32_t windowGraph_ = 0;
  int32_t portraits_[5] = {};
  int16_t alternate_[2] = {};
  uint8_t portraitKinds_[5] = {};
  uint8_t faces_[5] = {};
  char lineBuffer_[kScriptArgumentBytes] = {};
  char commands_[kScriptMaxLines][kScriptCommandBytes] = {};
  char arguments_[kScriptMaxLines][kScriptArgumentBytes] = {};
  // Each line's command, looked up once when the line is read.
  const Command* lineCommands_[kScriptMaxLines] = {};
  int32_t textAlpha_[2] = {255, 255};
  uint8_t textFadingOut_ = 0;
  char textLine1_[kScriptArgumentBytes] = {};
  char textLine2_[kScriptArgumentBytes] = {};
  uint8_t windowShown_ = 0;
  uint16_t lineCount_ = 0;
  int16_t currentLine_ = 0;
  int32_t windowAlpha_ = 0;
  IntPair slotPositions_[5];
  uint8_t focus_[5] = {};
  int32_t scriptNumber_ = 0;
  int32_t endMode_ = 0;
  int16_t slidePhase_ = 0;
  uint8_t lineStart_ = 1;
  int32_t connectionGauge_ = 0;
  int32_t noiseTimer_ = 0;
  int16_t talkFrame_ = 0, talkCycle_ = 0;
  int32_t callSounds_[3] = {-1, -1, -1};
  // The radio-call panel sheet, held by the script itself so that the shared graph slot
  // another screen draws from is left alone.
  int32_t panelSheet_ = -1;
};

// Empties game.eventPlayer; its object is deleted at the end of the frame.
void DeleteEventScript();
