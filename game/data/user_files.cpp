#include "game/data/user_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/data/action_mapping.h"
#include "game/data/asset_lists.h"
#include "game/data/gadgets.h"
#include "game/data/game_data.h"
#include "game/data/game_log.h"
#include "game/data/save_layout.h"
#include "game/data/screen_metrics.h"
#include "runtime/api.h"

namespace {

constexpr uint8_t kMaxFixedStageBgm = 10;
constexpr int kUserFolderPathBytes = 4096;
// The length of a slot emptied by earlier versions: 255 zero bytes.
constexpr int kDeletedSaveBytes = 255;
// Values outside the range the options screen offers fall back to the default; a volume
// off the steps of ten is brought down onto one.
int CheckedVolume(uint8_t byte) {
  if (byte > kMaxVolume) return kMaxVolume;
  return byte - byte % kVolumeStep;
}

// Each action 1..kActionCount on exactly one button.
bool IsKeyPermutation(const int* keys) {
  bool seen[kActionCount + 1] = {};
  for (int i = 1; i <= kActionCount; ++i) {
    if (keys[i] < 1 || keys[i] > kActionCount || seen[keys[i]]) return false;
    seen[keys[i]] = true;
  }
  return true;
}

}  // namespace

void UserStageFilePath(int slot, char* out, std::size_t size) {
  std::snprintf(out, size, slot < 10 ? "stage/0%d.stg" : "stage/%d.stg", slot);
}

namespace {

// The notice of the last failed write or read and the frames it stays on the screen.
constexpr int kNoticeFrames = 300;
// The notice box's text: from its left edge (the box's plus a margin) to the same margin
// short of its right edge.
constexpr int kNoticeBoxLeft = 90, kNoticeBoxRight = 710;
constexpr int kNoticeTextLeft = 110;
constexpr int kNoticeTextWidth = kNoticeBoxRight - kNoticeBoxLeft - 2 * (kNoticeTextLeft - kNoticeBoxLeft);
// The lines as told, and as they fit the box (made at the first draw, when the fonts are up).
std::string notice[2];
std::string fittedNotice[2];
bool noticeFitted = false;
int noticeFrames = 0;

// Files that exist but could not be read, and of those the ones the player was told about
// (once a run: the save-slot screen reads its slots on every visit).
std::vector<std::string> heldFiles;
std::vector<std::string> toldFiles;

// Writes to held files waiting for the player's answer, the first one asked.
struct PendingWrite {
  std::string path;
  std::vector<unsigned char> bytes;
  std::string elsewhere;  // the file a yes replaces when a link leads out of the path's place
  std::string fittedElsewhere;  // its line as the question box shows it ("" until drawn)
};
std::vector<PendingWrite> pendingWrites;
// The question takes an answer only once the keys of the press that opened it are released.
bool questionArmed = false;

bool Contains(const std::vector<std::string>& paths, const char* path) {
  for (const std::string& p : paths) {
    if (p == path) return true;
  }
  return false;
}

const char* WhatTheFileHolds(const char* path) {
  const std::string p(path);
  if (p == kSettingsPath) return "設定";
  if (p.starts_with(kSaveDirectory)) return "セーブデータ";
  if (p.starts_with(kStageDirectory)) return "ステージ";
  return "記録";
}

const char* WhyNotMoved(int error) {
  switch (error) {
    case ENOENT:
    case ELOOP: return "リンク先がありません";
    case EACCES:
    case EPERM:
    case EROFS: return "書き込みが許可されていません";
    case ENOSPC:
    case EDQUOT: return "空き容量が足りません";
    default: return "移動に失敗しました";
  }
}

// Why the data folder could not be made, in the player's words.
const char* WhyNoFolder(int error) {
  switch (error) {
    case ENAMETOOLONG: return "パスが長すぎます";
    case EACCES:
    case EPERM:
    case EROFS: return "書き込みが許可されていません";
    case ENOTDIR:
    case EEXIST: return "途中にフォルダでないものがあります";
    case ENOENT: return "途中のリンク先がありません";
    case ENOSPC:
    case EDQUOT: return "空き容量が足りません";
    default: return "作れません";
  }
}

// Why the data folder got no lock: for the standard error and in the player's words.
struct LockRefusal {
  const char* english;
  const char* player;
};

LockRefusal WhyNoLock(int locked, int error) {
  switch (locked) {
    case kUserFolderNotAFolder: return {"it is no folder", "フォルダではありません"};
    case kUserFolderAnotherUsers: return {"it belongs to another user", "ほかのユーザーのフォルダです"};
    case kUserFolderOthersMayWrite: return {"other users may write in it", "ほかのユーザーも書き込めるフォルダです"};
    default: return {std::strerror(error), "フォルダの持ち主と書き込み権限を確かめてください"};
  }
}

const char* WhyItFailed(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "空き容量が足りません";
    case EACCES:
    case EPERM:
    case EROFS: return "書き込みが許可されていません";
    default: return "書き込みに失敗しました";
  }
}

// What a write found in its way, in the player's words and on the standard error.
const char* TargetWords(int target) {
  switch (target) {
    case kFileTargetFolder: return "フォルダ";
    case kFileTargetDevice: return "デバイス";
    case kFileTargetFifo: return "FIFO";
    case kFileTargetSocket: return "ソケット";
    default: return "ファイル";
  }
}
const char* TargetName(int target) {
  switch (target) {
    case kFileTargetFolder: return "a folder";
    case kFileTargetDevice: return "a device";
    case kFileTargetFifo: return "a FIFO";
    case kFileTargetSocket: return "a socket";
    default: return "a file";
  }
}

void ShowNotice(const char* first, const char* second) {
  notice[0] = first;
  notice[1] = second;
  noticeFitted = false;
  noticeFrames = kNoticeFrames;
}

// The damaged key assignment is told once a run, as a damaged file is.
void TellDamagedKeys() {
  constexpr char kKeysTold[] = "pre.dat keys";
  if (Contains(toldFiles, kKeysTold)) return;
  toldFiles.emplace_back(kKeysTold);
  ShowNotice("設定のキー割り当てが壊れていました。", "キー割り当ては初期設定に戻してあります。");
}

void DrawNoticeBox(int bottom) {
  SetDrawBlendMode(kBlendAlpha, 208);
  DrawBox(kNoticeBoxLeft, 64, kNoticeBoxRight, bottom, GetColor(40, 0, 8), 1);
  SetDrawBlendMode(kBlendNone, 0);
  DrawBox(kNoticeBoxLeft, 64, kNoticeBoxRight, bottom, GetColor(255, 96, 96), 0);
}

// The user's data folder ("" the working folder) and whether it was chosen already; without
// a usable folder nothing is read or written and every write tells the player why.
// A folder this copy could not lock is read but never written: another copy may be using it.
struct UserFolder {
  std::string path;
  bool chosen = false;
  bool usable = true;
  bool writable = true;
  bool inUse = false;  // another copy holds it: this one stops, and the reason was said
  std::string problem;
};
UserFolder folder;

std::string InFolder(const char* path) { return folder.path.empty() ? std::string(path) : folder.path + "/" + path; }

// The file a write to path replaces when a link leads it out of path's own place, else "".
std::string WrittenElsewhere(const char* path) {
  const std::string place = InFolder(path);
  char end[kUserFolderPathBytes];
  if (FileReplaceTarget(place.c_str(), end, sizeof end) < 0 || place == end) return "";
  return end;
}

// What stands in the way of a write to path that failed with error: a name as the player
// finds it (inside the data folder by its name there), what it is (a kFileTarget value) and
// whether it stands in the place of a folder on the way; false when nothing does. Only a
// regular file is replaced, and only where folders lead to it.
struct InTheWay {
  std::string name;
  int what = kFileTargetMissing;
  bool folderPlace = false;
};
bool FindInTheWay(const char* path, int error, InTheWay* found) {
  char end[kUserFolderPathBytes];
  const std::string place = InFolder(path);
  found->what = FileReplaceTarget(place.c_str(), end, sizeof end);
  if (found->what >= kFileTargetFolder) {
    found->name = place == end ? std::string(path) : std::string(end);
    return true;
  }
  if (error != ENOTDIR) return false;
  const std::string relative(path);
  found->folderPlace = true;
  for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    found->name = relative.substr(0, slash);
    found->what = FileReplaceTarget(InFolder(found->name.c_str()).c_str(), end, sizeof end);
    if (found->what != kFileTargetFolder && found->what != kFileTargetMissing && found->what >= 0) return true;
  }
  return false;
}

// Holds the file at path, which was there but could not be taken (the caller said why on
// the standard error), and tells the player what of it once a run.
void HoldUserFile(const char* path, const char* what) {
  if (!Contains(heldFiles, path)) heldFiles.emplace_back(path);
  if (Contains(toldFiles, path)) return;
  toldFiles.emplace_back(path);
  char first[160];
  std::snprintf(first, sizeof first, "%s%s。", WhatTheFileHolds(path), what);
  ShowNotice(first, "ファイルは書き換えずに、そのまま残してあります。");
}

// A FIFO, device or socket is never opened, let alone read: it would wait for ever.
void ReportUnreadable(const char* path, int64_t result) {
  if (result == kFileContentsNotAFile && errno != EISDIR) {
    std::fprintf(stderr, "cannot read %s: not a regular file\n", path);
    return;
  }
  if (result == kFileContentsUnreadable && (errno == ENOENT || errno == ELOOP)) {
    std::fprintf(stderr, "cannot read %s: a link that leads to no file (%s); the link is kept\n", path,
                 std::strerror(errno));
    return;
  }
  ReportFileProblem("cannot read", path);
}

// The files a player keeps, by their names inside the data folder.
std::vector<std::string> UserFileNames() {
  std::vector<std::string> names = {kSettingsPath, kVrRecordPath};
  for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
    char path[32];
    std::snprintf(path, sizeof path, kSavePathFormat, slot);
    names.emplace_back(path);
  }
  for (int slot = 1; slot <= kUserStageSlots; ++slot) {
    char path[32];
    UserStageFilePath(slot, path, sizeof path);
    names.emplace_back(path);
  }
  return names;
}

}  // namespace

UserFileRead ReadUserFile(const char* path, unsigned char* image, int size, int* got) {
  std::memset(image, 0, static_cast<size_t>(size));
  *got = 0;
  if (!folder.usable) return UserFileRead::kMissing;
  const std::string place = InFolder(path);
  const int64_t length = FileReadContents(place.c_str(), image, static_cast<size_t>(size));
  // Nothing at the path, or a file where its folder should be: the file is to be made.
  if (length == kFileContentsMissing) return UserFileRead::kMissing;
  if (length < 0) {
    std::memset(image, 0, static_cast<size_t>(size));
    // The screens read their files again on every visit; the reason is said once.
    if (!Contains(toldFiles, path)) ReportUnreadable(path, length);
    HoldUserFile(path, "を読み込めませんでした");
    return UserFileRead::kUnreadable;
  }
  if (length > size) {
    std::memset(image, 0, static_cast<size_t>(size));
    HoldDamagedUserFile(path, "is longer than any this game writes; it is left as it is");
    return UserFileRead::kUnreadable;
  }
  *got = static_cast<int>(length);
  return UserFileRead::kRead;
}

UserFileRead ReadUserRecord(const char* path, unsigned char* image, int size) {
  int got = 0;
  const UserFileRead read = ReadUserFile(path, image, size, &got);
  if (read != UserFileRead::kRead || got == size) return read;
  std::memset(image, 0, static_cast<size_t>(size));
  HoldDamagedUserFile(path, "is shorter than any this game writes; it is left as it is");
  return UserFileRead::kUnreadable;
}

void HoldDamagedUserFile(const char* path, const char* why) {
  if (!Contains(toldFiles, path)) ReportFileNote(path, why);
  HoldUserFile(path, "が壊れているため、読み込めませんでした");
}

bool SaveRecordInRange(const unsigned char* record) {
  // The next stage's bytes name a route node, which the briefing looks up with its own bounds.
  return record[save_byte::kArea] < kAreaCount && record[save_byte::kSubStage] < kSubStageSlots;
}

bool UserFileHeld(const char* path) { return Contains(heldFiles, path); }

void ReleaseUserFile(const char* path) {
  std::erase(heldFiles, std::string(path));
  std::erase_if(pendingWrites, [path](const PendingWrite& w) { return w.path == path; });
}

bool WriteUserFile(const char* path, const unsigned char* bytes, int size) {
  if (UserFileHeld(path)) {
    std::erase_if(pendingWrites, [path](const PendingWrite& w) { return w.path == path; });
    pendingWrites.push_back({path, std::vector<unsigned char>(bytes, bytes + size), WrittenElsewhere(path), ""});
    questionArmed = false;
    return false;
  }
  if (folder.inUse) return false;
  if (!folder.usable || !folder.writable) {
    ReportFileNote(path, folder.usable ? "not written: the folder of the user's files could not be locked"
                                       : "not written: there is no folder for the user's files");
    char first[160];
    std::snprintf(first, sizeof first, "%sを保存できませんでした（%s）。", WhatTheFileHolds(path),
                  folder.usable ? "保存先のフォルダをロックできません" : "保存先のフォルダがありません");
    ShowNotice(first, folder.problem.c_str());
    return false;
  }
  const std::string place = InFolder(path);
  const std::filesystem::path parent = std::filesystem::path(place).parent_path();
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
  }
  if (FileReplaceContents(place.c_str(), bytes, static_cast<size_t>(size)) != 0) {
    const int error = errno;
    InTheWay found;
    char first[160];
    if (FindInTheWay(path, error, &found)) {
      std::fprintf(stderr, "cannot write %s: %s is %s, not a %s; it is left as it is\n", path, found.name.c_str(),
                   TargetName(found.what), found.folderPlace ? "folder" : "regular file");
      std::snprintf(first, sizeof first, "%sを保存できませんでした（%sの所に%sがあります）。", WhatTheFileHolds(path),
                    found.folderPlace ? "フォルダ" : "ファイル", TargetWords(found.what));
      ShowNotice(first, (found.name + " はそのまま残してあります。").c_str());
      return false;
    }
    errno = error;
    ReportFileProblem("cannot write", path);
    std::snprintf(first, sizeof first, "%sを保存できませんでした（%s）。", WhatTheFileHolds(path), WhyItFailed(error));
    ShowNotice(first, "前のデータはそのまま残っています。");
    return false;
  }
  return true;
}

const char* UserFileNotice(int line) { return noticeFrames > 0 ? notice[line != 0 ? 1 : 0].c_str() : nullptr; }

std::string FitNoticeLine(const std::string& line) {
  const char* text = line.c_str();
  const int length = static_cast<int>(line.size());
  if (GetDrawStringWidth(text, length) <= kNoticeTextWidth) return line;
  // Where each character starts; a double-byte character is never cut.
  std::vector<int> starts;
  for (int i = 0; i < length; i += IsShiftJisLead(static_cast<uint8_t>(text[i])) && i + 1 < length ? 2 : 1) {
    starts.push_back(i);
  }
  starts.push_back(length);
  const char kEllipsis[] = "…";
  const int room = kNoticeTextWidth - GetDrawStringWidth(kEllipsis, -1);
  // The start takes half the room, the end what the start left; the most characters that
  // fit, found by halving (a width only grows with the characters).
  const auto most = [&](int count, auto fits) {
    int low = 0, high = count;
    while (low < high) {
      const int mid = (low + high + 1) / 2;
      if (fits(mid)) {
        low = mid;
      } else {
        high = mid - 1;
      }
    }
    return low;
  };
  const int characters = static_cast<int>(starts.size()) - 1;
  const int head = most(characters, [&](int n) { return GetDrawStringWidth(text, starts[n]) <= room / 2; });
  const int headWidth = GetDrawStringWidth(text, starts[head]);
  const int tail = most(characters - head, [&](int n) {
    const int from = starts[characters - n];
    return GetDrawStringWidth(text + from, length - from) <= room - headWidth;
  });
  return line.substr(0, static_cast<size_t>(starts[head])) + kEllipsis + line.substr(static_cast<size_t>(starts[characters - tail]));
}

void DrawUserFileNotice() {
  if (noticeFrames <= 0) return;
  // A notice of the start (a damaged settings file, a folder that could not be made) stays
  // over the loading and the logo and keeps its whole time for the title, where the player
  // is ready to read it.
  if (game.shell.gameState != STATE_BOOT && game.shell.gameState != STATE_LOGO) --noticeFrames;
  DrawNoticeBox(124);
  if (!noticeFitted) {
    for (int line = 0; line < 2; ++line) fittedNotice[line] = FitNoticeLine(notice[line]);
    noticeFitted = true;
  }
  DrawFormatString(kNoticeTextLeft, 76, GetColor(255, 255, 255), "%s", fittedNotice[0].c_str());
  DrawFormatString(kNoticeTextLeft, 100, GetColor(255, 176, 176), "%s", fittedNotice[1].c_str());
}

void ClearUserFileNotice() { noticeFrames = 0; }

bool UserFileQuestionOpen() { return !pendingWrites.empty(); }

const char* UserFileQuestionTarget() {
  return pendingWrites.empty() || pendingWrites.front().elsewhere.empty() ? nullptr
                                                                           : pendingWrites.front().elsewhere.c_str();
}

void UpdateUserFileQuestion() {
  if (pendingWrites.empty()) return;
  PendingWrite& asked = pendingWrites.front();
  // A file elsewhere than the data folder's own place is named on a line of its own.
  const int named = asked.elsewhere.empty() ? 0 : 24;
  DrawNoticeBox(148 + named);
  DrawFormatString(kNoticeTextLeft, 76, GetColor(255, 255, 255), "%sのファイルは読み込めなかったため、そのまま残してあります。",
                   WhatTheFileHolds(asked.path.c_str()));
  if (named != 0) {
    if (asked.fittedElsewhere.empty()) asked.fittedElsewhere = FitNoticeLine("上書きするファイル：" + asked.elsewhere);
    DrawFormatString(kNoticeTextLeft, 100, GetColor(255, 255, 255), "%s", asked.fittedElsewhere.c_str());
  }
  DrawFormatString(kNoticeTextLeft, 100 + named, GetColor(255, 255, 255), "新しい内容で上書きしますか？");
  DrawFormatString(kNoticeTextLeft, 124 + named, GetColor(255, 176, 176), "決定：上書きする　　キャンセル：残しておく");

  const bool confirm = game.shell.action[kActionConfirm] != 0;
  const bool cancel = game.shell.action[kActionCancel] != 0;
  if (!questionArmed) {
    questionArmed = !confirm && !cancel;
    return;
  }
  if (!confirm && !cancel) return;
  PendingWrite answered = std::move(pendingWrites.front());
  pendingWrites.erase(pendingWrites.begin());
  questionArmed = false;
  if (confirm) {
    PlaySoundEffect(kSoundConfirm);
    ReleaseUserFile(answered.path.c_str());
    WriteUserFile(answered.path.c_str(), answered.bytes.data(), static_cast<int>(answered.bytes.size()));
  } else {
    PlaySoundEffect(kSoundCancel);
  }
}

void SetUserDataFolder(const char* path) {
  folder.path = path != nullptr ? path : "";
  folder.chosen = path != nullptr;
  folder.usable = true;
  folder.writable = true;
  folder.inUse = false;
  folder.problem.clear();
}

const char* UserDataFolder() { return folder.path.c_str(); }

int MoveUserFiles(const char* oldFolder, const char* newFolder) {
  int moved = 0;
  std::string unmoved;
  int unmovedError = 0;
  for (const std::string& name : UserFileNames()) {
    const std::string from = std::string(oldFolder) + "/" + name;
    const std::string to = std::string(newFolder) + "/" + name;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, error))) continue;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), error);
    if (FileMoveNoReplace(from.c_str(), to.c_str()) == 0) {
      std::fprintf(stderr, "%s: moved from %s to %s\n", name.c_str(), oldFolder, newFolder);
      ++moved;
    } else if (errno == EEXIST) {
      std::fprintf(stderr, "%s: kept in %s; the one in %s is used\n", name.c_str(), oldFolder, newFolder);
    } else {
      unmovedError = errno;
      std::fprintf(stderr, "%s: cannot move from %s to %s: %s; the old one stays\n", name.c_str(), oldFolder,
                   newFolder, std::strerror(unmovedError));
      unmoved += (unmoved.empty() ? "" : " ") + name;
    }
  }
  // The player learns of files left behind (a start folder that is read-only, a link that
  // leads nowhere) where the game is played, not only on the standard error.
  if (!unmoved.empty()) {
    char first[160];
    std::snprintf(first, sizeof first, "前のフォルダのファイルを移せませんでした（%s）。", WhyNotMoved(unmovedError));
    ShowNotice(first, (unmoved + " は元の場所に残してあります。").c_str());
  }
  return moved;
}

bool OpenUserDataFolder() {
  if (folder.chosen) return folder.usable;
  char found[kUserFolderPathBytes];
  const int result = GetUserDataFolder(kUserFolderName, found, sizeof found);
  if (result != 0) {
    // The working folder is the build's: nothing of the player's is written there instead.
    // Without a folder there is nothing to lock either: a second copy may run, and as neither
    // reads or writes a file of the player's, the two cannot meet.
    const int error = errno;
    SetUserDataFolder(result == -1 ? "" : found);
    folder.usable = false;
    if (result == -1) {
      const char* dataHome = std::getenv("XDG_DATA_HOME");
      if (dataHome != nullptr && *dataHome != '\0') {
        std::fprintf(stderr,
                     "no folder for the user's files: XDG_DATA_HOME (%s) is not an absolute path and HOME gives "
                     "none; nothing will be saved\n",
                     dataHome);
        folder.problem = "XDG_DATA_HOME が絶対パスでなく、HOME もありません：" + std::string(dataHome);
      } else {
        std::fprintf(stderr,
                     "no folder for the user's files: neither XDG_DATA_HOME nor HOME is set; nothing will be saved\n");
        folder.problem = "環境変数 HOME か XDG_DATA_HOME を設定してください。";
      }
    } else {
      std::fprintf(stderr, "cannot make the folder for the user's files %s: %s; nothing will be saved\n", found,
                   std::strerror(error));
      // The reason first: a long path is cut at the notice's end.
      folder.problem = std::string("フォルダを作れません（") + WhyNoFolder(error) + "）：" + found;
    }
    ShowNotice("保存先のフォルダがないため、設定やセーブデータは保存されません。", folder.problem.c_str());
    return false;
  }
  // Nothing in the folder is read or moved before this copy holds the folder's lock.
  const int locked = LockUserDataFolder(found);
  const int lockError = errno;
  SetUserDataFolder(found);
  if (locked == 1) {
    // Start-up stops at the runtime's check for a second copy.
    std::fprintf(stderr, "another copy of the game is running on %s; this copy stops\n", found);
    folder.usable = false;
    folder.inUse = true;
    folder.problem = std::string("ほかのコピーが使っています：") + found;
    return false;
  }
  if (locked != 0) {
    const LockRefusal why = WhyNoLock(locked, lockError);
    std::fprintf(stderr,
                 "cannot lock the folder for the user's files %s: %s; it is read, but nothing will be saved or "
                 "moved into it\n",
                 found, why.english);
    folder.writable = false;
    folder.problem = std::string(why.player) + "：" + found;
    ShowNotice("保存先のフォルダをロックできないため、設定やセーブデータは保存されません。", folder.problem.c_str());
    return true;
  }
  std::error_code error;
  if (!std::filesystem::equivalent(".", found, error)) MoveUserFiles(".", found);
  return true;
}

void ResetUserFiles() {
  heldFiles.clear();
  toldFiles.clear();
  pendingWrites.clear();
  questionArmed = false;
  noticeFrames = 0;
}

void EnsureUserDirectories() {
  if (!folder.usable || !folder.writable) return;
  for (const char* directory : {kSaveDirectory, kStageDirectory}) {
    std::error_code error;
    std::filesystem::create_directories(InFolder(directory), error);
    if (error) {
      errno = error.value();
      ReportFileProblem("cannot make the directory", directory);
    }
  }
}

void ReadSettingsFile() {
  // The image keeps the defaults' zeros when the file cannot be read; the file itself is
  // held until the player changes a setting and agrees to replace it.
  int got = 0;
  const UserFileRead read = ReadUserFile(kSettingsPath, game.files.prefsFile, kSettingsBytes, &got);
  if (read == UserFileRead::kMissing) WriteSettingsFile();
  if (read != UserFileRead::kRead) return;
  // A short file keeps the defaults for the fields it does not reach.
  const uint8_t* b = game.files.prefsFile;
  auto has = [got](int offset) { return offset < got; };
  int keys[kActionCount + 1] = {};
  for (int i = 1; i <= kActionCount; ++i) {
    keys[i] = has(settings_byte::kKeyAssign + i - 1) ? b[settings_byte::kKeyAssign + i - 1] : game.files.keyAssign[i];
  }
  // The key assignment is taken only as a whole: a zeroed or garbled file would leave
  // buttons without actions, confirm perhaps among them, and the player locked in the menus.
  if (IsKeyPermutation(keys)) {
    for (int i = 1; i <= kActionCount; ++i) game.files.keyAssign[i] = keys[i];
  } else {
    for (int i = 1; i <= kActionCount; ++i) game.files.keyAssign[i] = i;
    ReportFileNote(kSettingsPath, "the key assignment is damaged; the default keys are used");
    TellDamagedKeys();
  }
  if (has(settings_byte::kBgmVolume)) game.files.bgmVolume = CheckedVolume(b[settings_byte::kBgmVolume]);
  if (has(settings_byte::kSeVolume)) game.files.seVolume = CheckedVolume(b[settings_byte::kSeVolume]);
  if (has(settings_byte::kGraphicsLevel)) {
    const uint8_t level = b[settings_byte::kGraphicsLevel];
    game.files.graphicsLevel = level > kMaxGraphicsLevel ? 0 : level;
  }
  if (has(settings_byte::kAutoSaveOff)) game.files.autoSave = b[settings_byte::kAutoSaveOff] == 0 ? 1 : 0;
  if (has(settings_byte::kWindowScale)) {
    const uint8_t scale = b[settings_byte::kWindowScale];
    game.files.windowScale = scale > kMaxWindowScale ? 0 : scale;
  }
  if (has(settings_byte::kFullScreen)) game.files.fullScreen = b[settings_byte::kFullScreen] != 0 ? 1 : 0;
  if (has(settings_byte::kFixedStageBgm)) {
    const uint8_t track = b[settings_byte::kFixedStageBgm];
    game.files.fixedStageBgm = track > kMaxFixedStageBgm ? 0 : track;
  }
}

void WriteSettingsFile() {
  uint8_t* b = game.files.prefsFile;
  for (int i = 1; i <= kActionCount; ++i) {
    b[settings_byte::kKeyAssign + i - 1] = static_cast<uint8_t>(game.files.keyAssign[i]);
  }
  b[settings_byte::kBgmVolume] = static_cast<uint8_t>(game.files.bgmVolume);
  b[settings_byte::kSeVolume] = static_cast<uint8_t>(game.files.seVolume);
  b[settings_byte::kGraphicsLevel] = game.files.graphicsLevel;
  b[settings_byte::kAutoSaveOff] = game.files.autoSave ? 0 : 1;
  b[settings_byte::kWindowScale] = game.files.windowScale;
  b[settings_byte::kFullScreen] = game.files.fullScreen != 0 ? 1 : 0;
  b[settings_byte::kFixedStageBgm] = game.files.fixedStageBgm;
  WriteUserFile(kSettingsPath, b, kSettingsBytes);
  WaitTime(kUserFileWriteWaitMs);
}

namespace {

constexpr uint8_t kNotOwnedByte = 0xFF;

// A save-record image and the way its fields move: from the game into the image or back.
// Each block below moves its fields with the same lines both ways.
struct SaveImage {
  enum Way { kIntoRecord, kIntoGame };
  uint8_t* bytes;
  Way way;

  template <class T>
  void Byte(int at, T& value) const {
    if (way == kIntoRecord) {
      bytes[at] = static_cast<uint8_t>(value);
    } else {
      value = static_cast<T>(bytes[at]);
    }
  }
  // A value the game keeps in 0..max: a larger one is not stored, a larger byte reads as max.
  void Capped(int at, uint8_t& value, uint8_t max) const {
    if (way == kIntoRecord) {
      if (value <= max) bytes[at] = value;
    } else {
      value = std::min(bytes[at], max);
    }
  }
  void BigEndian16(int at, uint16_t& value) const {
    if (way == kIntoRecord) {
      save_layout::PutBigEndian16(bytes, at, value);
    } else {
      value = save_layout::GetBigEndian16(bytes, at);
    }
  }
  // Inventory counts, a byte each: the low byte, with not owned as 255.
  void Counts(int at, uint16_t* counts, int n) const {
    for (int i = 0; i < n; ++i) {
      if (way == kIntoRecord) {
        bytes[at + i] = static_cast<uint8_t>(counts[i] & 0xFF);
      } else {
        counts[i] = bytes[at + i] == kNotOwnedByte ? kNotOwned : bytes[at + i];
      }
    }
  }
};

// The blocks of fields that move between the game and a save-record image.
enum SaveBlock : unsigned {
  kRunBlock = 1u << 0,        // where the run stands: stage, character, difficulty, life, selections
  kCountersBlock = 1u << 1,   // detections and incapacitations
  kWeaponsBlock = 1u << 2,    // weapon counts
  kInventoryBlock = 1u << 3,  // item counts and gadget states
};
// A save file holds them all.
constexpr unsigned kSaveFileBlocks = kRunBlock | kCountersBlock | kWeaponsBlock | kInventoryBlock;
// A cleared stage carries the counters and the inventory into the checkpoint; the weapons
// stay as the stage began.
constexpr unsigned kClearedStageBlocks = kCountersBlock | kInventoryBlock;
// A restart takes the weapons and the inventory back from the checkpoint; the counters and
// where the run stands go on.
constexpr unsigned kRestartBlocks = kWeaponsBlock | kInventoryBlock;

void MoveBlocks(const SaveImage& image, unsigned blocks) {
  if ((blocks & kRunBlock) != 0) {
    image.Byte(save_byte::kLife, player.life);
    image.Byte(save_byte::kNextArea, game.shell.nextArea);
    image.Byte(save_byte::kNextSubStage, game.shell.nextSubStage);
    image.Byte(save_byte::kArea, game.shell.area);
    image.Byte(save_byte::kSubStage, game.shell.subStage);
    image.Capped(save_byte::kCharacter, game.shell.character, 2);
    image.Capped(save_byte::kCostume, game.shell.costume, 1);
    image.Byte(save_byte::kDifficulty, game.shell.difficulty);
    image.Byte(save_byte::kSelectedWeapon, player.selectedWeapon);
    image.Byte(save_byte::kSelectedGadget, player.selectedGadget);
  }
  if ((blocks & kCountersBlock) != 0) {
    image.BigEndian16(save_byte::kDetections, game.shell.detections);
    image.BigEndian16(save_byte::kIncapacitations, game.shell.incapacitations);
  }
  if ((blocks & kWeaponsBlock) != 0) image.Counts(save_byte::kWeapons, player.weapons, kSavedWeapons);
  if ((blocks & kInventoryBlock) != 0) {
    image.Counts(save_byte::kItems, player.items, kSavedItems);
    image.Counts(save_byte::kGadgets, player.gadgets, kSavedGadgets);
  }
}

// Weapons that a loaded save never keeps; weapon 13 is never owned.
constexpr int kDroppedWeapons[] = {10, 11, 13};

}  // namespace

void WriteSaveRecord(const char* path, int writeFlag) {
  uint8_t* r = game.files.saveRecord;
  r[save_byte::kInUse] = 1;
  MoveBlocks({r, SaveImage::kIntoRecord}, kSaveFileBlocks);
  int now[6] = {};
  GetDateTime(now);
  save_layout::PutBigEndian16(r, save_byte::kYear, static_cast<unsigned>(now[0]));
  for (int i = 1; i < 6; ++i) r[save_byte::kMonth + i - 1] = static_cast<uint8_t>(now[i]);

  if (writeFlag == 1) {
    WriteUserFile(path, r, kSaveRecordBytes);
    WaitTime(kUserFileWriteWaitMs);
  }
}

namespace {

// Why a save file's bytes are none the game writes, or nullptr: the game writes a whole
// record, in use (1; 2 and 3 read as in use too) and naming a stage of its tables, or a
// whole record of zeros for an empty slot. Earlier versions emptied a slot with 255 zeros.
const char* SaveRecordDamage(const uint8_t* record, int length) {
  const bool allZero = std::all_of(record, record + length, [](uint8_t b) { return b == 0; });
  if (length == kDeletedSaveBytes && allZero) return nullptr;
  if (length != kSaveRecordBytes) return "its length is none a save has; it is left as it is";
  const uint8_t inUse = record[save_byte::kInUse];
  if (inUse == 0 && !allZero) return "it holds a save but is marked unused; it is left as it is";
  if (inUse > save_byte::kLastInUseValue) return "its in-use byte is none the game writes; it is left as it is";
  if (inUse != 0 && !SaveRecordInRange(record)) {
    return "the stage it names lies outside the stage tables; the save is not loaded";
  }
  return nullptr;
}

}  // namespace

SaveFileState ReadSaveFile(const char* path, unsigned char* record) {
  int got = 0;
  const UserFileRead read = ReadUserFile(path, record, kSaveRecordBytes, &got);
  if (read == UserFileRead::kMissing) return SaveFileState::kMissing;
  if (read == UserFileRead::kUnreadable) return SaveFileState::kUnreadable;
  if (const char* damage = SaveRecordDamage(record, got)) {
    std::memset(record, 0, kSaveRecordBytes);
    HoldDamagedUserFile(path, damage);
    return SaveFileState::kUnreadable;
  }
  return record[save_byte::kInUse] == 0 ? SaveFileState::kEmpty : SaveFileState::kUsed;
}

bool ReadSaveRecord(const char* path) {
  uint8_t record[kSaveRecordBytes];
  const SaveFileState state = ReadSaveFile(path, record);
  if (state == SaveFileState::kMissing) {
    WriteSaveRecord(path, 1);
    return false;
  }
  // An empty slot is no save to load; its file is left for the writer of the new game.
  if (state != SaveFileState::kUsed) return false;
  std::memcpy(game.files.saveRecord, record, kSaveRecordBytes);
  MoveBlocks({game.files.saveRecord, SaveImage::kIntoGame}, kSaveFileBlocks);
  for (int weapon : kDroppedWeapons) player.weapons[weapon] = kNotOwned;
  player.storedGadget = gadget::kNone;
  return true;
}

void StoreCheckpoint() {
  MoveBlocks({game.files.checkpoint, SaveImage::kIntoRecord}, kClearedStageBlocks);
  std::memcpy(game.files.saveRecord, game.files.checkpoint, kSaveRecordBytes);
}

void RestoreCheckpoint() {
  player.life = player.lifeMax;
  player.selectedGadget = gadget::kNone;
  player.storedGadget = gadget::kNone;
  std::memcpy(game.files.checkpoint, game.files.saveRecord, kSaveRecordBytes);
  MoveBlocks({game.files.checkpoint, SaveImage::kIntoGame}, kRestartBlocks);
}
