// The HTTP/1.0 client, stepped from the message pump: one step of each transfer per call.
#include "runtime/net/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "platform/system/file_replace.h"
#include "platform/system/whole_file.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/strings.h"
#include "runtime/core/time.h"
#include "runtime/net/network.h"

namespace rt {
namespace {

HttpState g_http;

constexpr char kContentLength[] = "Content-Length:";
constexpr char kTransferEncoding[] = "Transfer-Encoding:";
constexpr int kHttpStatusOk = 200;
constexpr int kHttpStatusNotFound = 404;
// Room for a request head: the fixed text, a 255-byte path and a 127-byte host.
constexpr size_t kRequestHeadSize = 512;

HttpRecord* Record(int slot) { return slot >= 0 && slot < kHttpSlots ? g_http.records[slot] : nullptr; }

int RequestHead(const HttpRecord& rec, char* out) {
  switch (rec.kind) {
    case kHttpGet:
      return std::snprintf(out, kRequestHeadSize, "GET %s HTTP/1.0\r\nHost: %s:%d\r\nConnection: close\r\n\r\n",
                           rec.path, rec.host, rec.port);
    case kHttpPost:
      // The POST head ends its lines with a bare line feed, unlike GET.
      return std::snprintf(out, kRequestHeadSize, "POST %s HTTP/1.0\nHost: %s:%d\nContent-Length: %d\n\n",
                           rec.path, rec.host, rec.port, rec.postLength);
    default:
      return std::snprintf(out, kRequestHeadSize, "HEAD %s HTTP/1.0\n\n", rec.path);
  }
}

// Step 0: sends the request. A send that takes only part of it leaves the rest for the
// next call, so the server never sees a request cut short.
void SendRequest(HttpRecord& rec) {
  char head[kRequestHeadSize];
  const int headLength = RequestHead(rec, head);
  const int32_t total = headLength + (rec.kind == kHttpPost ? rec.postLength : 0);
  while (rec.requestSent < total) {
    const bool inHead = rec.requestSent < headLength;
    const char* from = inHead ? head + rec.requestSent
                              : static_cast<const char*>(rec.postData) + (rec.requestSent - headLength);
    const int length = inHead ? headLength - rec.requestSent : total - rec.requestSent;
    const int sent = NetWorkSendImpl(rec.netHandle, from, length);
    if (sent <= 0) return;
    rec.requestSent += sent;
  }
  rec.step = 1;
}

bool Closed(const HttpRecord& rec) { return GetNetWorkAcceptStateImpl(rec.netHandle) == 0; }

// Whether the server ended the connection in order: a reset (or another failure of the
// connection) cuts what was coming, and so ends no body.
bool ClosedInOrder(const HttpRecord& rec) {
  if (!Closed(rec)) return false;
  const NetSocketRecord* net = FindNetWorkRecord(rec.netHandle);
  return net && net->closeError == 0;
}

// Whether the header line is the named header: a name is the same in any case.
bool IsHeader(const char* line, const char* name) {
  for (; *name != '\0'; ++line, ++name) {
    if (std::tolower(static_cast<unsigned char>(*line)) != std::tolower(static_cast<unsigned char>(*name))) {
      return false;
    }
  }
  return true;
}

// The bytes of the response the transfer has seen: those taken, and those waiting as far as
// a line's look reaches. The data-length query of an unframed socket says only whether a
// byte waits, which misses a line that grows without ending.
int64_t BytesSeen(const HttpRecord& rec) {
  char peeked[kHttpLineLimit];
  const int waiting = NetWorkRecvToPeekImpl(rec.netHandle, peeked, kHttpLineLimit);
  return rec.taken + std::max(waiting, 0);
}

// One line of the response head into line and its length; -1 while none is there, and when
// the transfer ended: the line was too long, or the connection closed with part of a line
// that can never end. A line too long for the look would never be found: the transfer
// would wait until the server closed, so it ends as closed at once.
int ReadHeadLine(int slot, HttpRecord& rec, char* line) {
  const int n = HttpReadLine(rec.netHandle, line);
  if (n >= 0) rec.taken += n + 1;
  if (n == -2) {
    EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
    return -1;
  }
  if (n == -1) {
    if (Closed(rec)) EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
    return -1;
  }
  return n;
}

// Counts a header line; false (and the transfer ended, as closed) past the limit, so that a
// server sending headers for ever does not keep the transfer alive.
bool CountHeaderLine(int slot, HttpRecord& rec) {
  if (++rec.headerLines <= kHttpHeaderLineLimit) return true;
  EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
  return false;
}

// Step 1: the status line.
void ReadStatus(int slot, HttpRecord& rec) {
  char line[kHttpLineLimit + 1];
  if (ReadHeadLine(slot, rec, line) < 0) return;
  const int status = HttpGetStatusCode(line);
  if (status == kHttpStatusOk) {
    rec.step = 2;
    return;
  }
  if (rec.kind == kHttpGet) LogAddFormat("接続に失敗しました (戻り値:%d)", status);
  EndHttpTransfer(slot, kHttpFailed, status == kHttpStatusNotFound ? kHttpErrorNotFound : kHttpErrorStatus);
}

// Takes a Content-Length line's number into the record; false (and the transfer ended) when
// it is no length, one the count cannot hold, or one that contradicts an earlier line: which
// of two lengths is the body's cannot be told.
bool TakeContentLength(int slot, HttpRecord& rec, const char* line) {
  const int64_t length = HttpParseContentLength(line);
  if (length >= 0 && (rec.contentLength < 0 || rec.contentLength == length)) {
    rec.contentLength = length;
    return true;
  }
  EndHttpTransfer(slot, kHttpFailed, length == -2 ? kHttpErrorNoMemory : kHttpErrorStatus);
  return false;
}

// Makes the memory destination hold at least the given bytes, keeping what it holds.
bool GrowBody(HttpRecord& rec, int64_t bytes) {
  if (bytes <= rec.bufferCapacity) return true;
  if (bytes > kHttpMemoryBodyLimit) return false;
  void* grown = RT_ALLOC(size_t(bytes));
  if (!grown) return false;
  if (*rec.callerBuffer) {
    std::memcpy(grown, *rec.callerBuffer, size_t(rec.received));
    MemFree(*rec.callerBuffer);
  }
  *rec.callerBuffer = grown;
  rec.bufferCapacity = bytes;
  return true;
}

// The empty line ends the head. A body without a length runs to the server's orderly close,
// whatever the answer's version: the request is HTTP/1.0, which an answer in a later version
// may not send chunked, so the close is the only end it can give such a body.
void EndHead(int slot, HttpRecord& rec) {
  rec.step = 3;
  // An empty body is complete before any of it is read: the server may be gone already.
  if (rec.contentLength == 0) {
    rec.step = 4;
    EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
  }
}

void ReadHeaders(int slot, HttpRecord& rec) {
  char line[kHttpLineLimit + 1];
  if (ReadHeadLine(slot, rec, line) < 0) return;
  if (line[0] == '\0' || std::strcmp(line, "\r") == 0) {
    EndHead(slot, rec);
    return;
  }
  // A line without ':' is no header, and taking it for the end of the head would store the
  // rest of the head as the body; a body in a transfer coding (chunked) holds the coding's
  // framing, and its end is told only by that.
  if (!std::strchr(line, ':') || IsHeader(line, kTransferEncoding)) {
    EndHttpTransfer(slot, kHttpFailed, kHttpErrorStatus);
    return;
  }
  if (!CountHeaderLine(slot, rec)) return;
  if (!IsHeader(line, kContentLength)) return;
  const bool first = rec.contentLength < 0;
  if (!TakeContentLength(slot, rec, line)) return;
  if (first && rec.destination == kHttpToMemory && rec.callerBuffer &&
      !GrowBody(rec, std::max<int64_t>(rec.contentLength, 1))) {
    EndHttpTransfer(slot, kHttpFailed, kHttpErrorNoMemory);
  }
}

bool BodyComplete(const HttpRecord& rec) {
  if (rec.contentLength >= 0) return rec.received >= rec.contentLength;
  // The data length pumps first, so a close the system has seen is known by then.
  return GetNetWorkDataLengthImpl(rec.netHandle) == 0 && ClosedInOrder(rec);
}

// One read of the body into its destination: the bytes that came, or -1 when none could
// be read or the transfer ended. A read never asks for more than the length leaves, and
// bytes reach the file only once the count has room for them.
int ReadBodyPiece(int slot, HttpRecord& rec) {
  const int64_t left = rec.contentLength >= 0 ? rec.contentLength - rec.received : kHttpFileBufferSize;
  if (rec.destination == kHttpToMemory && rec.callerBuffer) {
    // Without a length the block grows as the data comes.
    if (rec.contentLength < 0 && rec.bufferCapacity - rec.received < kHttpFileBufferSize &&
        !GrowBody(rec, std::min(std::max(rec.received + kHttpFileBufferSize, rec.bufferCapacity * 2),
                                std::max(kHttpMemoryBodyLimit, rec.received + 1)))) {
      EndHttpTransfer(slot, kHttpFailed, kHttpErrorNoMemory);
      return -1;
    }
    char* block = static_cast<char*>(*rec.callerBuffer);
    return NetWorkRecvImpl(rec.netHandle, block + rec.received,
                           static_cast<int>(std::min(left, rec.bufferCapacity - rec.received)));
  }
  const int n = NetWorkRecvImpl(rec.netHandle, g_http.fileBuffer,
                                static_cast<int>(std::min<int64_t>(left, kHttpFileBufferSize)));
  if (n <= 0 || !rec.file) return n;
  if (n > INT64_MAX - rec.received ||
      !platform::GetFileReplacer().Append(rec.file, g_http.fileBuffer, size_t(n)).ok()) {
    EndHttpTransfer(slot, kHttpFailed, kHttpErrorNoMemory);
    return -1;
  }
  return n;
}

void ReadBody(int slot, HttpRecord& rec) {
  for (;;) {
    const int n = ReadBodyPiece(slot, rec);
    if (n < 0) return;
    rec.taken += n;
    rec.received += n;
    if (BodyComplete(rec)) {
      // Bytes past the length are left unread: the body is what the length says.
      rec.step = 4;
      EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
      return;
    }
    if (n == 0) return;
  }
}

void StepGetOrPost(int slot, HttpRecord& rec) {
  switch (rec.step) {
    case 0:
      SendRequest(rec);
      break;
    case 1:
      ReadStatus(slot, rec);
      break;
    case 2:
      ReadHeaders(slot, rec);
      break;
    case 3:
      ReadBody(slot, rec);
      break;
    default:
      EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
      break;
  }
}

void StepHead(int slot, HttpRecord& rec) {
  switch (rec.step) {
    case 0:
      SendRequest(rec);
      break;
    case 1:
      ReadStatus(slot, rec);
      break;
    case 2: {
      char line[kHttpLineLimit + 1];
      if (ReadHeadLine(slot, rec, line) < 0 || !CountHeaderLine(slot, rec)) break;
      if (IsHeader(line, kContentLength)) {
        if (!TakeContentLength(slot, rec, line)) break;
        rec.step = 3;
        EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
      }
      break;
    }
    default:
      EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
      break;
  }
}

// Whether a transfer still running writes the file at path, however either names it (a link,
// "..", another spelling of its folder): a second body would take the file's place while
// the first is still coming, or the first's after it.
bool DestinationBusy(const char* path) {
  const std::string resolved = platform::ResolvedPath(path);
  if (resolved.empty()) return false;
  for (const HttpRecord* other : g_http.records) {
    if (other && other->file && platform::ResolvedPath(other->file->path) == resolved) return true;
  }
  return false;
}

int StartTransfer(int kind, const char* host, int port, const char* path, const void* data, int length,
                  const char* filePath, void** memory) {
  if (!GetNetWorkState().initialised || !host || !path || length < 0 || (length > 0 && !data)) return -1;
  if (std::strlen(host) >= sizeof HttpRecord::host || std::strlen(path) >= sizeof HttpRecord::path) return -1;
  if (filePath && DestinationBusy(filePath)) return -1;
  int slot = 0;
  while (slot < kHttpSlots && g_http.records[slot]) ++slot;
  if (slot == kHttpSlots) return -1;

  void* block = RT_ALLOC_ZERO(sizeof(HttpRecord));
  if (!block) return -1;
  HttpRecord* rec = new (block) HttpRecord{};
  rec->kind = kind;
  std::strcpy(rec->host, host);
  std::strcpy(rec->path, path);
  rec->port = port;
  rec->destination = filePath ? kHttpToFile : kHttpToMemory;
  rec->callerBuffer = filePath ? nullptr : memory;
  if (rec->callerBuffer) *rec->callerBuffer = nullptr;
  bool ok = true;
  if (kind == kHttpPost && length > 0) {
    rec->postData = RT_ALLOC(size_t(length));
    ok = rec->postData != nullptr;
    if (ok) std::memcpy(rec->postData, data, size_t(length));
    rec->postLength = length;
  }
  // The connection comes first: a file is made only for a transfer that can start.
  if (ok) {
    // The client's own bytes on the wire: no packet framing, and the socket stays until
    // the transfer ends, whatever the peer does.
    rec->netHandle = ConnectNetWork(host, port, 0, 0, kHttpConnectTimeoutMs);
    ok = rec->netHandle != -1;
    rec->startedMs = rec->quietSinceMs = ReadTimeMs();
  }
  if (ok && filePath) {
    rec->file = new (std::nothrow) platform::PendingReplace;
    ok = rec->file && platform::GetFileReplacer().Begin(filePath, rec->file).ok();
  }
  if (!ok) {
    delete rec->file;
    if (rec->netHandle != -1) CloseNetWorkImpl(rec->netHandle);
    MemFree(rec->postData);
    MemFree(rec);
    return -1;
  }
  g_http.records[slot] = rec;
  ++g_http.count;
  return slot;
}

}  // namespace

HttpState& GetHttpState() { return g_http; }

void ClearHttpTable() {
  std::fill(std::begin(g_http.records), std::end(g_http.records), nullptr);
  g_http.count = 0;
}

int StartHttpGet(const char* host, int port, const char* path, const char* filePath, void** memory) {
  return StartTransfer(kHttpGet, host, port, path, nullptr, 0, filePath, memory);
}

int StartHttpPost(const char* host, int port, const char* path, const void* data, int length,
                  const char* filePath, void** memory) {
  return StartTransfer(kHttpPost, host, port, path, data, length, filePath, memory);
}

int StartHttpHead(const char* host, int port, const char* path) {
  return StartTransfer(kHttpHead, host, port, path, nullptr, 0, nullptr, nullptr);
}

int GetHttpTransferState(int slot, int* result, int* error, int64_t* contentLength, int64_t* received) {
  const HttpRecord* rec = Record(slot);
  if (!rec) return -1;
  if (result) *result = rec->result;
  if (error) *error = rec->error;
  if (contentLength) *contentLength = rec->contentLength;
  if (received) *received = rec->received;
  return 0;
}

int GetHttpTransferDeadline(int slot, uint32_t* deadlineMs) {
  const HttpRecord* rec = Record(slot);
  if (!rec) return -1;
  if (deadlineMs) *deadlineMs = rec->startedMs + kHttpTransferLimitMs;
  return 0;
}

int HttpReadLine(int netHandle, char* line) {
  char peeked[kHttpLineLimit];
  const int n = NetWorkRecvToPeekImpl(netHandle, peeked, kHttpLineLimit);
  if (n <= 0) return -1;
  int i = 0;
  while (i < n && peeked[i] != '\n') i += IsLeadByte(&peeked[i], 1) ? 2 : 1;
  if (i >= n) {
    // A full look with no line end: waiting longer would never find one.
    return n == kHttpLineLimit ? -2 : -1;
  }
  std::memcpy(line, peeked, size_t(i));
  line[i] = '\0';
  NetWorkRecvImpl(netHandle, peeked, i + 1);
  return i;
}

int HttpGetStatusCode(const char* line) {
  const char* blank = std::strchr(line, ' ');
  return blank ? static_cast<int>(std::strtol(blank + 1, nullptr, 10)) : -1;
}

int64_t HttpParseContentLength(const char* line) {
  const char* p = line + sizeof kContentLength - 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return -1;
  int64_t value = 0;
  bool tooLarge = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (value > (INT64_MAX - digit) / 10) tooLarge = true;
    if (!tooLarge) value = value * 10 + digit;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\r') ++p;
  if (*p != '\0') return -1;
  return tooLarge ? -2 : value;
}

int ProcessHttpHandle(int slot) {
  if (!GetNetWorkState().initialised) return -1;
  HttpRecord* rec = Record(slot);
  if (!rec) return -1;
  if (rec->result != kHttpRunning) return 0;
  if (GetNetWorkAcceptStateImpl(rec->netHandle) == 0 && GetNetWorkDataLengthImpl(rec->netHandle) == 0) {
    // A body that runs to the close is complete when the close comes after its last read,
    // and is an orderly one.
    if (rec->kind != kHttpHead && rec->step == 3 && rec->contentLength < 0 && ClosedInOrder(*rec)) {
      rec->step = 4;
      return EndHttpTransfer(slot, kHttpDone, kHttpErrorNone);
    }
    return EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
  }
  // A server that holds the connection and sends nothing would hold the transfer for ever,
  // and one that sends a byte now and then would too, but for the overall limit.
  const uint32_t now = ReadTimeMs();
  if (BytesSeen(*rec) > rec->seenAfterStep) {
    rec->quietSinceMs = now;
  } else if (now - rec->quietSinceMs >= kHttpQuietLimitMs) {
    return EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
  }
  if (now - rec->startedMs >= kHttpTransferLimitMs) return EndHttpTransfer(slot, kHttpFailed, kHttpErrorClosed);
  const int32_t sentBefore = rec->requestSent;
  if (rec->kind == kHttpHead) {
    StepHead(slot, *rec);
  } else {
    StepGetOrPost(slot, *rec);
  }
  if (rec->requestSent != sentBefore) rec->quietSinceMs = now;
  if (rec->netHandle != -1) rec->seenAfterStep = BytesSeen(*rec);
  return 0;
}

int ProcessAllHttpHandles() {
  if (!GetNetWorkState().initialised) return 0;
  int met = 0;
  for (int slot = 0; slot < kHttpSlots && met < g_http.count; ++slot) {
    if (!g_http.records[slot]) continue;
    ++met;
    ProcessHttpHandle(slot);
  }
  return 0;
}

int EndHttpTransfer(int slot, int result, int error) {
  HttpRecord* rec = Record(slot);
  if (!rec) return -1;
  if (rec->netHandle != -1) {
    CloseNetWorkImpl(rec->netHandle);
    rec->netHandle = -1;
  }
  MemFree(rec->postData);
  rec->postData = nullptr;
  if (rec->file) {
    // The body takes the destination's place only when it is whole: a part of it would pass
    // for the whole file, and the file there before is kept. A body that cannot be put in
    // place fails as one the file has no room for.
    platform::FileReplacer& replacer = platform::GetFileReplacer();
    if (rec->result == kHttpRunning && result == kHttpDone) {
      if (!replacer.Finish(rec->file).ok()) {
        result = kHttpFailed;
        error = kHttpErrorNoMemory;
      }
    } else {
      replacer.Abandon(rec->file);
    }
    delete rec->file;
    rec->file = nullptr;
  }
  if (rec->result == kHttpRunning) rec->result = result;
  if (rec->error == kHttpErrorNone) rec->error = error;
  if (rec->result != kHttpDone && rec->destination == kHttpToMemory && rec->callerBuffer) {
    MemFree(*rec->callerBuffer);
    *rec->callerBuffer = nullptr;
    rec->bufferCapacity = 0;
  }
  return 0;
}

int DeleteHttpHandle(int slot) {
  if (!GetNetWorkState().initialised) return -1;
  HttpRecord* rec = Record(slot);
  if (!rec) return -1;
  // A transfer still running is abandoned: its socket, file and partial body go.
  EndHttpTransfer(slot, kHttpFailed, kHttpErrorNone);
  MemFree(rec);
  g_http.records[slot] = nullptr;
  --g_http.count;
  return 0;
}

int DeleteAllHttpHandles() {
  if (!GetNetWorkState().initialised) return 0;
  for (int slot = 0; slot < kHttpSlots; ++slot) {
    if (g_http.records[slot]) DeleteHttpHandle(slot);
  }
  return 0;
}

}  // namespace rt
