#include "runtime/file/plain_file.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "platform/system/filesystem.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/file/file_paths.h"

namespace rt {

namespace {

// How long a cached file's worker waits for a command before it reads ahead.
constexpr auto kReadAheadWait = std::chrono::milliseconds(100);

}  // namespace

struct PlainFile {
  enum class Command { kOpen = 0, kClose = 1, kRead = 2, kSeek = 3, kEnd = 4 };

  // The file system the file was opened on, which also reads and closes it.
  platform::FileSystem* files = nullptr;
  int handle = -1;  // direct mode
  int threaded = 0;
  int cacheFlag = 0;
  int asyncFlag = 0;
  int endFlag = 0;
  int64_t position = 0;
  int64_t size = 0;

  // Threaded mode. The caller and the worker hand over through the two signals; the
  // caller touches the request fields only while done is set.
  std::thread worker;
  int workerHandle = -1;
  std::mutex mutex;
  std::condition_variable commandSignal;
  std::condition_variable doneSignal;
  bool commandSet = false;
  bool doneSet = true;
  Command command = Command::kOpen;
  bool workerEnded = false;
  bool openFailed = false;
  std::string path;

  unsigned char* readDest = nullptr;
  int64_t readPosition = 0;
  int64_t readSize = 0;  // the bytes read once the command is done
  int64_t seekTarget = 0;

  unsigned char* cache = nullptr;
  int64_t cachePosition = 0;
  size_t cacheFill = 0;
  bool cacheAtEnd = false;  // read-ahead found the end of the file

  int64_t lastReadBytes = 0;  // direct mode
  PlainFile* nextLive = nullptr;
  StreamHandle layerHandle = 0;  // the layer operations' name of the file
};

namespace {

using Command = PlainFile::Command;

struct PlainLayerState {
  std::mutex liveMutex;
  PlainFile* live = nullptr;
  // The layer operations name a file by a number no other file of the run is given, never
  // by its record's address, which a file opened later may be given again.
  StreamHandle lastHandle = 0;
};

PlainLayerState& State() {
  static PlainLayerState state;
  return state;
}

void AddLive(PlainFile* file) {
  std::lock_guard<std::mutex> guard(State().liveMutex);
  file->layerHandle = ++State().lastHandle;
  file->nextLive = State().live;
  State().live = file;
}

void RemoveLive(PlainFile* file) {
  std::lock_guard<std::mutex> guard(State().liveMutex);
  for (PlainFile** p = &State().live; *p; p = &(*p)->nextLive) {
    if (*p == file) {
      *p = file->nextLive;
      return;
    }
  }
}

PlainFile* NewRecord() {
  void* block = RT_ALLOC_ZERO(sizeof(PlainFile));
  if (!block) return nullptr;
  return new (block) PlainFile();
}

void DeleteRecord(PlainFile* file) {
  file->~PlainFile();
  MemFree(file);
}

// Opens a game path (converted separators, names found whatever their case) on the file
// system in force; what is not a regular file is refused.
int OpenSystemFile(platform::FileSystem& files, const std::string& path, int64_t* size) {
  std::string resolved;
  ResolvePathCase(path, &resolved);
  uint64_t bytes = 0;
  const int handle = files.OpenForReading(resolved, &bytes);
  if (handle >= 0 && size) *size = static_cast<int64_t>(bytes);
  return handle;
}

// Reads up to size bytes at position; the bytes read, or -1 on an error before any.
int64_t ReadAt(const PlainFile* f, int handle, void* buffer, int64_t size, int64_t position) {
  return f->files->ReadAt(handle, buffer, static_cast<size_t>(size), static_cast<uint64_t>(position));
}

void RunRead(PlainFile* f) {
  unsigned char* dest = f->readDest;
  int64_t position = f->readPosition;
  int64_t wanted = f->readSize;
  int64_t delivered = 0;
  if (f->cache && f->cacheFill > 0 && f->cachePosition == position) {
    size_t n = static_cast<size_t>(std::min<int64_t>(wanted, static_cast<int64_t>(f->cacheFill)));
    std::memcpy(dest, f->cache, n);
    dest += n;
    position += static_cast<int64_t>(n);
    wanted -= static_cast<int64_t>(n);
    delivered += static_cast<int64_t>(n);
    f->cacheFill -= n;
    std::memmove(f->cache, f->cache + n, f->cacheFill);
    f->cachePosition += static_cast<int64_t>(n);
  }
  if (wanted > 0) {
    int64_t got = f->workerHandle >= 0 ? ReadAt(f, f->workerHandle, dest, wanted, position) : -1;
    if (got > 0) delivered += got;
    if (f->cache) {
      f->cachePosition = position + std::max<int64_t>(got, 0);
      f->cacheFill = 0;
      f->cacheAtEnd = false;
    }
  }
  f->readSize = delivered;
}

void ReadAhead(PlainFile* f) {
  int64_t got = ReadAt(f, f->workerHandle, f->cache + f->cacheFill,
                       static_cast<int64_t>(kPlainFileCacheSize - f->cacheFill),
                       f->cachePosition + static_cast<int64_t>(f->cacheFill));
  if (got > 0) {
    f->cacheFill += static_cast<size_t>(got);
  } else {
    f->cacheAtEnd = true;
  }
}

void WorkerMain(PlainFile* f) {
  std::unique_lock<std::mutex> lock(f->mutex);
  for (;;) {
    if (f->cache) {
      while (!f->commandSet) {
        if (f->commandSignal.wait_for(lock, kReadAheadWait) == std::cv_status::timeout &&
            !f->commandSet && f->workerHandle >= 0 && f->cacheFill < kPlainFileCacheSize &&
            !f->cacheAtEnd) {
          // The caller touches neither the cache nor the handle, so read unlocked.
          lock.unlock();
          ReadAhead(f);
          lock.lock();
        }
      }
    } else {
      f->commandSignal.wait(lock, [f] { return f->commandSet; });
    }
    f->commandSet = false;
    Command command = f->command;
    lock.unlock();
    bool end = false;
    switch (command) {
      case Command::kOpen:
        f->workerHandle = OpenSystemFile(*f->files, f->path, nullptr);
        if (f->workerHandle < 0) {
          f->openFailed = true;
          end = true;
        }
        break;
      case Command::kClose:
        if (f->workerHandle >= 0) f->files->Close(f->workerHandle);
        f->workerHandle = -1;
        break;
      case Command::kRead:
        RunRead(f);
        break;
      case Command::kSeek:
        if (f->cache) {
          f->cachePosition = f->seekTarget;
          f->cacheFill = 0;
          f->cacheAtEnd = false;
        }
        break;
      case Command::kEnd:
        if (f->workerHandle >= 0) f->files->Close(f->workerHandle);
        f->workerHandle = -1;
        end = true;
        break;
    }
    lock.lock();
    if (end) f->workerEnded = true;
    f->doneSet = true;
    f->doneSignal.notify_all();
    if (end) return;
  }
}

void WaitDone(PlainFile* f, std::unique_lock<std::mutex>& lock) {
  f->doneSignal.wait(lock, [f] { return f->doneSet; });
}

// Waits for the previous command, then hands the worker the next one; set fills in the
// command's arguments while the worker is idle.
template <class Set>
void SendCommand(PlainFile* f, Command command, Set set) {
  std::unique_lock<std::mutex> lock(f->mutex);
  WaitDone(f, lock);
  f->command = command;
  set();
  f->doneSet = false;
  f->commandSet = true;
  f->commandSignal.notify_one();
}

void WaitIdle(PlainFile* f) {
  std::unique_lock<std::mutex> lock(f->mutex);
  WaitDone(f, lock);
}

void FreeThreadedParts(PlainFile* f) {
  if (f->worker.joinable()) f->worker.join();
  if (f->cache) MemFree(f->cache);
  f->cache = nullptr;
}

}  // namespace

PlainFile* PlainFileOpenFailed(int cacheFlag, int asyncFlag) {
  if (cacheFlag || asyncFlag) LogAdd("ファイルのオープンに失敗しました\n");
  return nullptr;
}

PlainFile* PlainFileOpen(const char* path, int cacheFlag, int unused, int asyncFlag) {
  if (!path) return nullptr;
  const bool threaded = cacheFlag || asyncFlag;
  platform::FileSystem& files = platform::GetFileSystem();
  std::string systemPath = ToSystemPath(path);
  // Opened before the record is made, so that a file that is not there costs no record. A
  // threaded file's open is its size probe: a file that cannot be opened fails here,
  // before any worker starts.
  int64_t size = 0;
  const int handle = OpenSystemFile(files, systemPath, &size);
  if (handle < 0) return PlainFileOpenFailed(cacheFlag, asyncFlag);
  PlainFile* f = NewRecord();
  if (!f) {
    files.Close(handle);
    return nullptr;
  }
  f->cacheFlag = cacheFlag;
  f->asyncFlag = asyncFlag;
  f->threaded = threaded ? 1 : 0;
  f->path = std::move(systemPath);
  f->files = &files;
  f->size = size;

  if (!f->threaded) {
    f->handle = handle;
  } else {
    f->files->Close(handle);
    if (cacheFlag) {
      f->cache = static_cast<unsigned char*>(RT_ALLOC(kPlainFileCacheSize));
      if (!f->cache) {
        DeleteRecord(f);
        LogAdd("ファイル読み込みキャッシュ用メモリの確保に失敗しました\n");
        return nullptr;
      }
    }
    try {
      f->worker = std::thread(WorkerMain, f);
    } catch (...) {
      FreeThreadedParts(f);
      DeleteRecord(f);
      LogAdd("ファイルアクセス専用スレッドの作成に失敗しました\n");
      return nullptr;
    }
    SendCommand(f, Command::kOpen, [] {});
    WaitIdle(f);
    if (f->openFailed) {
      FreeThreadedParts(f);
      DeleteRecord(f);
      LogAdd("ファイルのオープンに失敗しました\n");
      return nullptr;
    }
  }
  if (f->size < 0) f->size = 0;
  f->position = 0;
  f->endFlag = 0;
  AddLive(f);
  return f;
}

int PlainFileClose(PlainFile* file) {
  if (!file) return -1;
  RemoveLive(file);
  int result = 0;
  if (!file->threaded) {
    result = file->files->Close(file->handle);
  } else {
    SendCommand(file, Command::kEnd, [] {});
    WaitIdle(file);
    FreeThreadedParts(file);
  }
  DeleteRecord(file);
  return result;
}

int64_t PlainFileTell(PlainFile* file) { return file ? file->position : -1; }

int64_t PlainFileSize(PlainFile* file) { return file ? file->size : -1; }

int PlainFileSeek(PlainFile* file, int64_t offset, int origin) {
  if (!file) return -1;
  int64_t target = offset;
  if (origin == kSeekCurrent) target = file->position + offset;
  if (origin == kSeekEnd) target = file->size + offset;
  target = std::clamp<int64_t>(target, 0, file->size);
  if (file->threaded) {
    SendCommand(file, Command::kSeek, [&] { file->seekTarget = target; });
  }
  file->position = target;
  file->endFlag = 0;
  return 0;
}

size_t PlainFileRead(void* buffer, size_t elementSize, size_t count, PlainFile* file) {
  if (!file || elementSize == 0) return 0;
  if (file->position >= file->size) {
    file->endFlag = 1;
    return 0;
  }
  const uint64_t remaining = static_cast<uint64_t>(file->size - file->position);
  if (count > remaining / elementSize) {
    count = static_cast<size_t>(remaining / elementSize);
    if (count == 0) {
      file->endFlag = 1;
      return 0;
    }
  }
  const int64_t bytes = static_cast<int64_t>(elementSize * count);
  int64_t delivered = bytes;
  if (!file->threaded) {
    int64_t got = ReadAt(file, file->handle, buffer, bytes, file->position);
    delivered = got < 0 ? 0 : got;
    file->lastReadBytes = delivered;
  } else {
    SendCommand(file, Command::kRead, [&] {
      file->readDest = static_cast<unsigned char*>(buffer);
      file->readPosition = file->position;
      file->readSize = bytes;
    });
    if (!file->asyncFlag) {
      std::unique_lock<std::mutex> lock(file->mutex);
      WaitDone(file, lock);
      delivered = file->readSize;
    }
  }
  // An asynchronous read counts as whole: its result is only known when it completes.
  file->position += delivered;
  return static_cast<size_t>(delivered) / elementSize;
}

int PlainFileEof(PlainFile* file) {
  if (!file) return -1;
  return file->endFlag ? -1 : 0;
}

int PlainFileIdleCheck(PlainFile* file) {
  if (!file) return -1;
  if (!file->threaded) return 1;
  std::lock_guard<std::mutex> guard(file->mutex);
  return file->doneSet ? 1 : 0;
}

int64_t PlainFileWaitIdle(PlainFile* file) {
  if (!file) return -1;
  if (!file->threaded) return file->lastReadBytes;
  std::unique_lock<std::mutex> lock(file->mutex);
  WaitDone(file, lock);
  return file->command == Command::kRead ? file->readSize : 0;
}

StreamHandle PlainFileHandle(const PlainFile* file) { return file ? file->layerHandle : 0; }

PlainFile* FindPlainFile(StreamHandle handle) {
  if (handle == 0) return nullptr;
  std::lock_guard<std::mutex> guard(State().liveMutex);
  for (PlainFile* p = State().live; p; p = p->nextLive) {
    if (p->layerHandle == handle) return p;
  }
  return nullptr;
}

}  // namespace rt
