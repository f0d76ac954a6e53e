// The user's files: the settings "pre.dat", the save slots "data/save%d.dat", the VR
// records and the editor's stages, all in the user's data folder, and the checkpoint copy of
// the save record kept in memory. Every path here names a file inside that folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char kSettingsPath[] = "pre.dat";
constexpr char kSavePathFormat[] = "data/save%d.dat";
constexpr char kSaveDirectory[] = "data";
constexpr char kStageDirectory[] = "stage";
constexpr char kVrRecordPath[] = "time.dat";
constexpr int kSaveSlotCount = 3;
constexpr int kUserStageSlots = 15;
// "stage/0%d.stg" for slots 1..9, "stage/%d.stg" for 10..15.
void UserStageFilePath(int slot, char* out, std::size_t size);
// A byte that starts a double-byte Shift-JIS character (in a stage's name, in a path).
inline bool IsShiftJisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// The wait after writing a user file.
constexpr int kUserFileWriteWaitMs = 500;

// The settings' ranges: the volumes in steps of ten up to 100, the graphics level and the
// window's scale 0..2.
constexpr int kMaxVolume = 100;
constexpr int kVolumeStep = 10;
constexpr int kMaxGraphicsLevel = 2;
constexpr int kMaxWindowScale = 2;

// Settings-record bytes.
namespace settings_byte {
constexpr int kKeyAssign = 1;  // 1..8
constexpr int kBgmVolume = 9;
constexpr int kSeVolume = 10;
constexpr int kGraphicsLevel = 11;
constexpr int kAutoSaveOff = 12;
constexpr int kSecondStoryUnlocked = 15;
constexpr int kHardModeUnlocked = 22;
constexpr int kFullScreen = 40;
constexpr int kWindowScale = 41;
constexpr int kFixedStageBgm = 42;
}  // namespace settings_byte

// The folder of the user's files under the data home, named as the game's executable is.
constexpr char kUserFolderName[] = "stealth";
// Finds the user's data folder as start-up does, makes it, and moves the user files found
// in the working folder (where earlier versions kept them) into it, never over a file
// already there. Without a data home the player is told, and no user file is written.
// False when there is no folder to keep the files in.
bool OpenUserDataFolder();
// Points the user files at folder ("" is the working folder), as the tests do.
void SetUserDataFolder(const char* folder);
// The folder in force ("" the working folder).
const char* UserDataFolder();
// Moves each user file of oldFolder into newFolder, never over one already there (the
// one in the new place wins; the old is kept and the fact logged). The files moved.
int MoveUserFiles(const char* oldFolder, const char* newFolder);

// How reading a user file went. A file that exists but cannot be read (no permission, an
// input error, a folder, FIFO or device in its place, a length or a byte the game never
// writes) is never made anew: it is held, left as it is while the game plays on with what
// it has in memory, and the player is told once.
enum class UserFileRead { kRead, kMissing, kUnreadable };
// Reads up to size bytes of path into image, zeroing the rest; *got is the count read. A
// file longer than size is of a later version and is held unread.
UserFileRead ReadUserFile(const char* path, unsigned char* image, int size, int* got);
// Reads a record that must fill exactly size bytes: a shorter file is held unread as well.
UserFileRead ReadUserRecord(const char* path, unsigned char* image, int size);
// Holds a file that was read but whose content the game does not take: it is told as
// damaged, kept and replaced only when the player agrees. why goes to the standard error.
void HoldDamagedUserFile(const char* path, const char* why);
// True while path could not be read and the player has not agreed to replace it.
bool UserFileHeld(const char* path);
// The player agreed to replace a held file: writes to it go through again.
void ReleaseUserFile(const char* path);

void ReadSettingsFile();
void WriteSettingsFile();
// Fills the save-record image from the game; with writeFlag 1 also writes it to path.
void WriteSaveRecord(const char* path, int writeFlag);
// Loads a save file into the image and the game; a missing file is made from the game, an
// unreadable one is held and leaves the game as it is. False when nothing was loaded.
bool ReadSaveRecord(const char* path);
// What a save file holds: an empty slot, a save, or bytes the game never writes (held).
enum class SaveFileState { kMissing, kEmpty, kUsed, kUnreadable };
// Reads a save file into record (zeroed unless it holds a save) and judges it.
SaveFileState ReadSaveFile(const char* path, unsigned char* record);
// True when the stage a save record names (its area and sub-stage) lies inside the stage
// tables those bytes index; a record that fails is damaged and is not loaded.
bool SaveRecordInRange(const unsigned char* record);
void StoreCheckpoint();
void RestoreCheckpoint();

// Makes the save and stage folders inside the user's data folder when they are missing.
void EnsureUserDirectories();
// Writes a whole user file, making its directory first: the bytes go to a temporary file
// that replaces the old one only once it is complete, so a failed write leaves the old file
// as it was. Reports the failure on the standard error and returns false.
// A write to a held file writes nothing yet: it asks the player whether to replace the file,
// and the bytes go to the file only once the player agrees.
// A failure also leaves a notice in the game's words (what could not be saved and why, and
// the name in the way when one is: a folder, device, FIFO or socket in the file's place or
// at the end of its link, a file in the place of its folder) that the frame loop shows for
// a few seconds on the screen that asked for the write.
bool WriteUserFile(const char* path, const unsigned char* bytes, int size);
// The notice's first line (line 1: its second) while it shows, else nullptr.
const char* UserFileNotice(int line = 0);
// A notice line as the notice box shows it: one wider than the box keeps its start and its
// end with "…" in place of its middle. Needs the fonts (a started library).
std::string FitNoticeLine(const std::string& line);
// Draws the notice while it shows, one frame of its time.
void DrawUserFileNotice();
void ClearUserFileNotice();
// True while the question about replacing a held file is open; the frame loop then gives
// the frame to UpdateUserFileQuestion instead of the game state.
bool UserFileQuestionOpen();
// One frame of the question: draws it and takes the answer (confirm replaces, cancel keeps).
void UpdateUserFileQuestion();
// The file the open question's yes would replace when it is not the held file's own place
// in the data folder (a link leads elsewhere), as the question names it; else nullptr.
const char* UserFileQuestionTarget();
// Forgets the held files, the open question and the notice (a new run of the game).
void ResetUserFiles();
