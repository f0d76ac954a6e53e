// The HTTP/1.0 client: transfers (GET, POST, HEAD) over unframed network handles, one step
// per transfer on every call of the message pump.
#pragma once
#include <cstdint>

namespace platform {
struct PendingReplace;
}

namespace rt {

constexpr int kHttpSlots = 100;
constexpr int kHttpFileBufferSize = 4096;
// A response line is looked for in this many bytes; a longer one fails the transfer.
constexpr int kHttpLineLimit = 255;
// A response may send this many header lines; a server that sends more fails the transfer.
constexpr int kHttpHeaderLineLimit = 100;
// How long starting a transfer waits for its connection.
constexpr uint32_t kHttpConnectTimeoutMs = 5000;
// A transfer that gets no byte from its server (nor sends one) for this long ends as closed.
// The bytes of a line not yet ended count as well as those of a whole line.
constexpr uint32_t kHttpQuietLimitMs = 30000;
// Every transfer ends as closed this long after it started, however its server trickles:
// a byte every few seconds would otherwise keep it running for ever.
constexpr uint32_t kHttpTransferLimitMs = 60 * 60 * 1000;
// The largest body kept in memory; a larger one fails as if memory ran out.
constexpr int64_t kHttpMemoryBodyLimit = 64 * 1024 * 1024;

enum HttpKind : int32_t { kHttpGet = 0, kHttpPost = 1, kHttpHead = 2 };
enum HttpResult : int32_t { kHttpRunning = -1, kHttpDone = 0, kHttpFailed = 2 };
enum HttpError : int32_t {
  kHttpErrorNone = -1,
  // A status other than 200 and 404, a malformed or contradicting length, a header line
  // without ":", or a body sent in a transfer coding.
  kHttpErrorStatus = 0,
  kHttpErrorNotFound = 1,  // status 404
  kHttpErrorNoMemory = 2,  // no room for the body (memory, the file, or the count)
  // The connection closed before the response was complete, was reset or failed otherwise
  // (which ends no body), went quiet, or the transfer ran out of time; and a response that
  // could only end so: a line longer than the reader looks, or header lines past the limit
  // (waiting on would hold the transfer until the server closes, and it would end with this
  // error then).
  kHttpErrorClosed = 3,
};
enum HttpDestination : int32_t { kHttpToFile = 0, kHttpToMemory = 1 };

struct HttpRecord {
  int32_t kind = kHttpGet;
  int32_t requestSent = 0;  // bytes of the request (head and data) sent so far
  int32_t step = 0;
  int32_t headerLines = 0;  // header lines read so far
  int32_t result = kHttpRunning;
  int32_t error = kHttpErrorNone;
  int32_t netHandle = -1;
  int32_t destination = kHttpToMemory;
  // The file destination's replacement: the body goes to a temporary file beside the
  // destination, which takes the destination's place only when the transfer succeeds.
  platform::PendingReplace* file = nullptr;
  void** callerBuffer = nullptr;
  int64_t contentLength = -1;
  int64_t received = 0;
  char host[128] = {};
  char path[256] = {};
  void* postData = nullptr;
  int32_t postLength = 0;
  int64_t bufferCapacity = 0;  // bytes of the memory destination's block
  int32_t port = 0;
  uint32_t startedMs = 0;         // the transfer's limit counts from here
  uint32_t quietSinceMs = 0;      // when the server last sent a byte or the request went on
  int64_t taken = 0;              // bytes of the response taken from the socket
  int64_t seenAfterStep = 0;      // bytes taken and waiting when the last step ended
};

struct HttpState {
  HttpRecord* records[kHttpSlots] = {};
  int count = 0;
  unsigned char fileBuffer[kHttpFileBufferSize] = {};
};

HttpState& GetHttpState();

// Clears the table at runtime start-up (the records of an earlier run are gone with it).
void ClearHttpTable();

// Starting transfers, which nothing in the game does. The body goes to the file at
// filePath, or, when filePath is null, into a tracked block whose address is stored in
// *memory (free it with MemFree). A transfer that fails leaves neither: its block is freed,
// and a file already at filePath stays as it was (the body is written beside it and put in
// its place once complete). A new slot, or -1 (layer not started, no free slot, no
// connection, the file cannot be made, or another transfer is still writing the same file:
// a file takes one body at a time).
int StartHttpGet(const char* host, int port, const char* path, const char* filePath, void** memory);
int StartHttpPost(const char* host, int port, const char* path, const void* data, int length,
                  const char* filePath, void** memory);
int StartHttpHead(const char* host, int port, const char* path);
// The result, error, content length and bytes received of a transfer; -1 for an empty slot.
int GetHttpTransferState(int slot, int* result, int* error, int64_t* contentLength, int64_t* received);
// When a running transfer will be ended for taking too long, in the runtime's milliseconds
// (the clock of ReadTimeMs); -1 for an empty slot.
int GetHttpTransferDeadline(int slot, uint32_t* deadlineMs);

int ProcessHttpHandle(int slot);
int ProcessAllHttpHandles();
int EndHttpTransfer(int slot, int result, int error);
int DeleteHttpHandle(int slot);
int DeleteAllHttpHandles();

// The line reader and the status code, for the parser's own tests: the line's length, -1
// when no whole line waits yet, -2 when the line is longer than the reader looks. The
// status code is the number after the line's first blank (-1 without a blank).
int HttpReadLine(int netHandle, char* line);
int HttpGetStatusCode(const char* line);
// The number of a "Content-Length:" line: blanks, digits, blanks and nothing else; -1 when
// it is no length, -2 when it is one the 64-bit count cannot hold.
int64_t HttpParseContentLength(const char* line);

}  // namespace rt
