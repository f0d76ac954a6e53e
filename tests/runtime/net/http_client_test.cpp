#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/sockets_fake.h"
#include "platform/system/file_replace.h"
#include "runtime/core/memory.h"
#include "runtime/core/time.h"
#include "tests/runtime/net/net_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace net_testing;

constexpr uint32_t kQuietMs = rt::kHttpQuietLimitMs;

// The test's own virtual clock in force for one scope; the runtime's stepping clock after,
// whichever way the test ends.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(platform::Clock& after) : after_(after) { platform::SetClock(&clock_); }
  ~ScopedVirtualClock() { platform::SetClock(&after_); }
  void AdvanceMs(uint32_t ms) { clock_.AdvanceMs(ms); }

 private:
  platform::VirtualClock clock_{1000000};
  platform::Clock& after_;
};

// What a server sends, and how many steps the client takes before the next piece goes.
struct Piece {
  std::string bytes;
  int steps = 1;
};

// A one-connection HTTP server on the loopback, on its own thread: reads one request
// (head and, when it announces one, body), answers with the pieces and closes (with a reset
// when asked).
class TestHttpServer {
 public:
  explicit TestHttpServer(std::vector<std::string> response, bool reset = false)
      : system_(platform::CreatePosixSocketSystem()) {
    listener_ = system_->Listen(kLoopback, 0);
    port_ = system_->LocalPort(listener_);
    thread_ = std::thread([this, response, reset] { Serve(response, reset); });
  }
  ~TestHttpServer() {
    if (thread_.joinable()) thread_.join();
    system_->Close(listener_);
  }
  int port() const { return port_; }

 private:
  static bool RequestComplete(const std::string& request) {
    const size_t head = request.find("\r\n\r\n");
    return head != std::string::npos;
  }
  void Serve(const std::vector<std::string>& response, bool reset) {
    int socket = platform::kNoSocket;
    if (!WaitFor([&] { return (socket = system_->Accept(listener_, nullptr)) != platform::kNoSocket; })) return;
    std::string request;
    WaitFor([&] {
      char buffer[4096];
      const int n = system_->Recv(socket, buffer, sizeof buffer, false);
      if (n > 0) request.append(buffer, static_cast<size_t>(n));
      return n == 0 || RequestComplete(request);
    });
    for (const std::string& piece : response) {
      size_t sent = 0;
      bool gone = false;  // the client hung up
      WaitFor([&] {
        const int n = system_->Send(socket, piece.data() + sent, static_cast<int>(piece.size() - sent));
        if (n > 0) sent += static_cast<size_t>(n);
        gone = n < 0 && system_->LastError() != 0;
        return gone || sent == piece.size();
      });
      if (gone) break;
    }
    if (reset) {
      // A zero linger makes the close a reset.
      const linger abort{1, 0};
      setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    system_->Close(socket);
  }

  std::unique_ptr<platform::SocketSystem> system_;
  int listener_ = platform::kNoSocket;
  int port_ = 0;
  std::thread thread_;
};

std::string Body(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 23);
  return body;
}

// The number of the socket a running transfer reads from.
int TransferSocket(int slot) {
  const rt::HttpRecord* rec = rt::GetHttpState().records[slot];
  const rt::NetSocketRecord* net = rec ? rt::FindNetWorkRecord(rec->netHandle) : nullptr;
  return net ? net->socket : platform::kNoSocket;
}

// Runs a transfer on the system's sockets until it ends, bounded by the wait; its result.
int RunToEnd(int slot) {
  int result = rt::kHttpRunning;
  EXPECT_TRUE(WaitFor([&] {
    rt::ProcessNetWorkMessage(1);
    rt::ProcessAllHttpHandles();
    rt::GetHttpTransferState(slot, &result, nullptr, nullptr, nullptr);
    return result != rt::kHttpRunning;
  }));
  return result;
}

// Transfers against a server played by the test on the in-memory sockets: every piece of
// the response, the close and the client's steps come in the order the test gives, so no
// outcome depends on how fast anything runs.
class HttpClientTest : public NetLayerTest {
 protected:
  // Steps given to a transfer after the server closed; each step moves it on or ends it.
  static constexpr int kStepsAfterClose = 200;

  void SetUp() override {
    platform::SetSocketSystem(&fake_);
    NetLayerTest::SetUp();
    listener_ = fake_.Listen(kLoopback, 0);
    port_ = fake_.LocalPort(listener_);
  }
  void TearDown() override {
    NetLayerTest::TearDown();
    fake_.Close(listener_);
    platform::SetSocketSystem(nullptr);
  }
  // The server's end of the connection the transfer just made.
  int Accept() { return fake_.Accept(listener_, nullptr); }
  // Steps of the client as the message pump makes them.
  void Step(int steps) {
    for (int i = 0; i < steps; ++i) {
      rt::ProcessNetWorkMessage(1);
      rt::ProcessAllHttpHandles();
    }
  }
  int Result(int slot) {
    int result = rt::kHttpRunning;
    rt::GetHttpTransferState(slot, &result, nullptr, nullptr, nullptr);
    return result;
  }
  int Error(int slot) {
    int error = 0;
    rt::GetHttpTransferState(slot, nullptr, &error, nullptr, nullptr);
    return error;
  }
  int64_t Received(int slot) {
    int64_t received = 0;
    rt::GetHttpTransferState(slot, nullptr, nullptr, nullptr, &received);
    return received;
  }
  // What the client sent so far, received as a server receives the request: its close would
  // reset the connection with bytes left unreceived.
  std::string Take(int peer) {
    std::string got;
    char buffer[4096];
    int n;
    while ((n = fake_.Recv(peer, buffer, sizeof buffer, false)) > 0) got.append(buffer, static_cast<size_t>(n));
    return got;
  }
  // Plays the server: takes the request, sends the pieces, closes (with a reset when asked)
  // and steps the client until the transfer ends; its result (still running when the steps
  // did not end it).
  int Serve(int slot, const std::vector<Piece>& response, std::string* request = nullptr, bool reset = false) {
    const int peer = Accept();
    EXPECT_NE(peer, platform::kNoSocket);
    Step(1);
    const std::string sent = Take(peer);
    if (request) *request = sent;
    for (const Piece& piece : response) {
      fake_.Send(peer, piece.bytes.data(), static_cast<int>(piece.bytes.size()));
      Step(piece.steps);
    }
    if (reset) {
      fake_.Reset(peer);
    } else {
      fake_.Close(peer);
    }
    for (int i = 0; i < kStepsAfterClose && Result(slot) == rt::kHttpRunning; ++i) Step(1);
    return Result(slot);
  }

  platform::FakeSocketSystem fake_;
  int listener_ = platform::kNoSocket;
  int port_ = 0;
};

struct ResponseCase {
  const char* name;
  std::vector<Piece> response;
  int result;
  int error;
  std::string body;  // what the memory destination holds afterwards
};

TEST_F(HttpClientTest, GetResponsesEndAsTheStatusAndBodySay) {
  const std::string big = Body(10000);
  const std::string longLine = "X-Padding: " + std::string(289, 'p') + "\r\n";
  const std::string longestLine = "X-Padding: " + std::string(242, 'p') + "\r\n";  // 254 bytes before "\n"
  std::string mostHeaders;  // with the length, as many header lines as a response may send
  for (int i = 1; i < rt::kHttpHeaderLineLimit; ++i) mostHeaders += "X-Line: " + std::to_string(i) + "\r\n";
  const std::string manyHeaders = mostHeaders + "X-Line: one too many\r\n" + "X-Line: and more\r\n";
  const ResponseCase cases[] = {
      {"with length", {{"HTTP/1.0 200 OK\r\nContent-Length: 11\r\nContent-Type: text/plain\r\n\r\nhello world"}},
       rt::kHttpDone, rt::kHttpErrorNone, "hello world"},
      // Without a length the body runs to the close, and the memory block grows with it.
      {"without length", {{"HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + big.substr(0, 5000), 8}, {big.substr(5000), 8}},
       rt::kHttpDone, rt::kHttpErrorNone, big},
      // The close comes with the last bytes: one read may take them and see it at once.
      {"without length, closed at once", {{"HTTP/1.0 200 OK\r\n\r\n" + big, 0}}, rt::kHttpDone, rt::kHttpErrorNone,
       big},
      {"empty body", {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}}, rt::kHttpDone, rt::kHttpErrorNone, ""},
      {"slow server",
       {{"HTTP/1.0 2"}, {"00 OK\r\nContent-Le"}, {"ngth: 6\r\n"}, {"\r\nab", 3}, {"cdef"}},
       rt::kHttpDone, rt::kHttpErrorNone, "abcdef"},
      {"longest line", {{"HTTP/1.0 200 OK\r\n" + longestLine + "Content-Length: 2\r\n\r\nok", 4}}, rt::kHttpDone,
       rt::kHttpErrorNone, "ok"},
      {"most header lines", {{"HTTP/1.0 200 OK\r\n" + mostHeaders + "Content-Length: 2\r\n\r\nok", 0}},
       rt::kHttpDone, rt::kHttpErrorNone, "ok"},
      // A server sending headers for ever is cut off at the limit, long before it closes,
      // as if it had closed.
      {"too many header lines", {{"HTTP/1.0 200 OK\r\n" + manyHeaders, rt::kHttpHeaderLineLimit + 2}, {"\r\nok"}},
       rt::kHttpFailed, rt::kHttpErrorClosed, ""},
      {"not found", {{"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}}, rt::kHttpFailed,
       rt::kHttpErrorNotFound, ""},
      {"server error", {{"HTTP/1.0 500 Internal Server Error\r\n\r\n"}}, rt::kHttpFailed, rt::kHttpErrorStatus, ""},
      // Redirects are not followed: like any status but 200 and 404.
      {"redirect", {{"HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\n\r\n"}}, rt::kHttpFailed, rt::kHttpErrorStatus,
       ""},
      {"closed early", {{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten.."}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, ""},
      {"closed before status", {}, rt::kHttpFailed, rt::kHttpErrorClosed, ""},
      // A line cut by the close can never end.
      {"closed in the status line", {{"HTTP/1.0 20"}}, rt::kHttpFailed, rt::kHttpErrorClosed, ""},
      {"closed in a header line", {{"HTTP/1.0 200 OK\r\nContent-Le", 3}}, rt::kHttpFailed, rt::kHttpErrorClosed, ""},
      {"closed after the headers", {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n", 3}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, ""},
      {"header line too long", {{"HTTP/1.0 200 OK\r\n" + longLine + "Content-Length: 2\r\n\r\nok", 4}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, ""},
      // The line limit ends the wait while the server still holds the connection open.
      {"status line too long", {{"HTTP/1.0 200 " + std::string(300, 'O'), 2}, {"\r\n\r\n"}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, ""},
      // Lengths are taken only as HTTP writes them.
      {"length in hexadecimal", {{"HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n\r\n0123456789abcdef"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, ""},
      {"two numbers for a length", {{"HTTP/1.0 200 OK\r\nContent-Length: 1 2\r\n\r\nab"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, ""},
      {"negative length", {{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\nab"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, ""},
      {"length past the memory limit", {{"HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\nab"}},
       rt::kHttpFailed, rt::kHttpErrorNoMemory, ""},
      {"length past the count", {{"HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\nab"}},
       rt::kHttpFailed, rt::kHttpErrorNoMemory, ""},
      // Which of two lengths is the body's cannot be told; the same one twice is one length.
      {"two different lengths", {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nokay"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, ""},
      {"the same length twice", {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length:  2\r\n\r\nok"}},
       rt::kHttpDone, rt::kHttpErrorNone, "ok"},
      // A header's name is the same in any case; a length not taken for one would leave the
      // body's end unknown.
      {"length in lower case", {{"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nok"}}, rt::kHttpDone,
       rt::kHttpErrorNone, "ok"},
      // The status is the number after the status line's first blank, whatever the rest.
      {"NUL in the status line", {{std::string("HTTP/1.0 200 O\0K\r\nContent-Length: 2\r\n\r\nok", 41)}},
       rt::kHttpDone, rt::kHttpErrorNone, "ok"},
      {"another protocol's name", {{"XTTP/9 200 OK\r\nContent-Length: 2\r\n\r\nok"}}, rt::kHttpDone,
       rt::kHttpErrorNone, "ok"},
      {"letters after the code", {{"HTTP/1.0 200OK\r\nContent-Length: 2\r\n\r\nok"}}, rt::kHttpDone,
       rt::kHttpErrorNone, "ok"},
      {"status line without a version", {{"200 OK\r\nContent-Length: 2\r\n\r\nok"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, ""},
      {"status line without a blank", {{"HTTP/1.0\r\nContent-Length: 2\r\n\r\nok"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, ""},
      {"four-digit status", {{"HTTP/1.0 2000 OK\r\nContent-Length: 2\r\n\r\nok"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, ""},
      {"status line without a reason", {{"HTTP/1.1 200\nContent-Length: 2\n\nok"}}, rt::kHttpDone, rt::kHttpErrorNone,
       "ok"},
      // The body is what the length says: bytes past it are left unread.
      {"bytes past the length", {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nokay", 0}}, rt::kHttpDone,
       rt::kHttpErrorNone, "ok"},
  };
  for (const ResponseCase& c : cases) {
    SCOPED_TRACE(c.name);
    void* body = reinterpret_cast<void*>(1);
    const int slot = rt::StartHttpGet(kLoopback, port_, "/index.html", nullptr, &body);
    ASSERT_NE(slot, -1);
    std::string request;
    EXPECT_EQ(Serve(slot, c.response, &request), c.result);
    EXPECT_EQ(Error(slot), c.error);
    if (c.result == rt::kHttpDone) {
      ASSERT_EQ(Received(slot), static_cast<int64_t>(c.body.size()));
      EXPECT_TRUE(c.body.empty() || (body && std::string(static_cast<char*>(body), c.body.size()) == c.body));
    } else {
      EXPECT_EQ(body, nullptr) << "a failed transfer leaves no block behind";
    }
    EXPECT_EQ(request, "GET /index.html HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                           "\r\nConnection: close\r\n\r\n");
    rt::MemFree(body);
    EXPECT_EQ(rt::DeleteHttpHandle(slot), 0);
    EXPECT_EQ(rt::DeleteHttpHandle(slot), -1);
  }
  EXPECT_NE(Log().find("接続に失敗しました (戻り値:404)"), std::string::npos);
  EXPECT_EQ(rt::GetNetWorkState().sockets.count(), 0) << "every transfer closed its socket";
}

// The ordering a loaded machine showed: the client reads the whole body, and only at its
// next step finds the connection closed with nothing left.
TEST_F(HttpClientTest, ACloseSeenAfterTheLastReadCompletesABodyWithoutLength) {
  const std::string body = Body(6000);
  for (const bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "to a file" : "to memory");
    void* block = nullptr;
    const std::string path = rt_.dir().File("until-close.bin");
    const int slot = rt::StartHttpGet(kLoopback, port_, "/", toFile ? path.c_str() : nullptr, &block);
    ASSERT_NE(slot, -1);
    const int peer = Accept();
    Step(1);
    Take(peer);
    const std::string response = "HTTP/1.0 200 OK\r\nServer: test\r\n\r\n" + body;
    fake_.Send(peer, response.data(), static_cast<int>(response.size()));
    for (int i = 0; i < 8 && Received(slot) < static_cast<int64_t>(body.size()); ++i) Step(1);
    ASSERT_EQ(Received(slot), static_cast<int64_t>(body.size()));
    ASSERT_EQ(Result(slot), rt::kHttpRunning) << "no close yet: the body may go on";
    fake_.Close(peer);
    Step(1);
    EXPECT_EQ(Result(slot), rt::kHttpDone);
    EXPECT_EQ(Error(slot), rt::kHttpErrorNone);
    if (toFile) {
      EXPECT_EQ(testing_support::ReadFileBytes(path), body);
    } else {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(std::string(static_cast<char*>(block), body.size()), body);
    }
    rt::MemFree(block);
    rt::DeleteHttpHandle(slot);
  }
}

TEST_F(HttpClientTest, PostSendsItsHeadAndDataAndReadsTheAnswer) {
  const std::string data = "name=test&value=1";
  void* body = nullptr;
  const int slot =
      rt::StartHttpPost(kLoopback, port_, "/form", data.data(), static_cast<int>(data.size()), nullptr, &body);
  ASSERT_NE(slot, -1);
  std::string request;
  EXPECT_EQ(Serve(slot, {{"HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\naccepted"}}, &request), rt::kHttpDone);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(body), 8), "accepted");
  EXPECT_EQ(request, "POST /form HTTP/1.0\nHost: 127.0.0.1:" + std::to_string(port_) + "\nContent-Length: 17\n\n" + data);
  EXPECT_EQ(rt::GetHttpState().records[slot]->postData, nullptr) << "the data block went with the transfer";
  rt::MemFree(body);
}

TEST_F(HttpClientTest, HeadTakesTheContentLengthAndNoBody) {
  std::string manyHeaders;
  for (int i = 0; i <= rt::kHttpHeaderLineLimit; ++i) manyHeaders += "X-Line: " + std::to_string(i) + "\r\n";
  const struct {
    const char* name;
    std::vector<Piece> response;
    int result, error;
    int64_t length;
  } cases[] = {
      {"length", {{"HTTP/1.0 200 OK\r\nServer: test\r\nContent-Length: 1234\r\n\r\n"}}, rt::kHttpDone,
       rt::kHttpErrorNone, 1234},
      {"not found", {{"HTTP/1.0 404 Not Found\r\n\r\n"}}, rt::kHttpFailed, rt::kHttpErrorNotFound, -1},
      {"closed in a header line", {{"HTTP/1.0 200 OK\r\nContent-Len", 3}}, rt::kHttpFailed, rt::kHttpErrorClosed, -1},
      {"no length before the close", {{"HTTP/1.0 200 OK\r\nServer: test\r\n\r\n", 4}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, -1},
      {"too many header lines", {{"HTTP/1.0 200 OK\r\n" + manyHeaders, rt::kHttpHeaderLineLimit + 2}},
       rt::kHttpFailed, rt::kHttpErrorClosed, -1},
      {"length with letters after it", {{"HTTP/1.0 200 OK\r\nContent-Length: 12ab\r\n\r\n"}}, rt::kHttpFailed,
       rt::kHttpErrorStatus, -1},
      {"length past 32 bits", {{"HTTP/1.0 200 OK\r\nContent-Length: 2147483648\r\n\r\n"}}, rt::kHttpDone,
       rt::kHttpErrorNone, int64_t{1} << 31},
      {"largest length the count holds", {{"HTTP/1.0 200 OK\r\nContent-Length:\t9223372036854775807 \r\n\r\n"}},
       rt::kHttpDone, rt::kHttpErrorNone, INT64_MAX},
      {"length past the count", {{"HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775808\r\n\r\n"}},
       rt::kHttpFailed, rt::kHttpErrorNoMemory, -1},
      {"length of twenty digits", {{"HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551617\r\n\r\n"}},
       rt::kHttpFailed, rt::kHttpErrorNoMemory, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int slot = rt::StartHttpHead(kLoopback, port_, "/big.bin");
    ASSERT_NE(slot, -1);
    std::string request;
    EXPECT_EQ(Serve(slot, c.response, &request), c.result);
    EXPECT_EQ(Error(slot), c.error);
    int64_t length = 0;
    rt::GetHttpTransferState(slot, nullptr, nullptr, &length, nullptr);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(request, "HEAD /big.bin HTTP/1.0\n\n");
    rt::DeleteHttpHandle(slot);
  }
}

// Over the real loopback, against a server on its own thread: whatever the order in which
// the client sees the bytes and the close (or reset), each transfer ends as the server's
// answer says.
using HttpLoopbackTest = NetLayerTest;

TEST_F(HttpLoopbackTest, GetWritesTheBodyToAFileWithOrWithoutLength) {
  const std::string body = Body(9000);
  const std::string earlier = "an earlier download";
  const struct {
    const char* name;
    std::vector<std::string> response;
    int result;
    bool reset = false;  // the server ends with a reset
  } cases[] = {
      {"with length", {"HTTP/1.0 200 OK\r\nContent-Length: 9000\r\n\r\n" + body}, rt::kHttpDone},
      {"without length", {"HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, 100), body.substr(100)}, rt::kHttpDone},
      {"HTTP/1.1 without length", {"HTTP/1.1 200 OK\r\n\r\n" + body}, rt::kHttpDone},
      // The server closes at half the length it announced: the earlier file stays.
      {"cut at half", {"HTTP/1.0 200 OK\r\nContent-Length: 18000\r\n\r\n" + body}, rt::kHttpFailed},
      // A reset, however late, is no end of a body without length.
      {"without length, reset", {"HTTP/1.0 200 OK\r\n\r\n" + body}, rt::kHttpFailed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = rt_.dir().File("download.bin");
    testing_support::WriteFileBytes(path, earlier);
    TestHttpServer server(c.response, c.reset);
    const int slot = rt::StartHttpGet(kLoopback, server.port(), "/file", path.c_str(), nullptr);
    ASSERT_NE(slot, -1);
    const int result = RunToEnd(slot);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(testing_support::ReadFileBytes(path), c.result == rt::kHttpDone ? body : earlier);
    rt::DeleteHttpHandle(slot);
  }
}

// On the system's sockets, as on the double: a transfer that met a reset gives its socket's
// number back, and the next transfer under it ends its body without a length whole at the
// orderly close.
TEST_F(HttpLoopbackTest, ASocketNumberGivenAgainCarriesNoResetOfTheLastTransfer) {
  const std::string path = rt_.dir().File("download.bin");
  const std::string body = Body(9000);
  const std::vector<std::string> response = {"HTTP/1.0 200 OK\r\n\r\n" + body};
  testing_support::WriteFileBytes(path, "an earlier download");
  int socket = platform::kNoSocket;
  // Runs a transfer against the server to its end; its result.
  auto fetch = [&](bool reset) {
    TestHttpServer server(response, reset);
    const int slot = rt::StartHttpGet(kLoopback, server.port(), "/file", path.c_str(), nullptr);
    EXPECT_NE(slot, -1);
    socket = TransferSocket(slot);
    const int result = RunToEnd(slot);
    rt::DeleteHttpHandle(slot);
    return result;
  };
  ASSERT_EQ(fetch(true), rt::kHttpFailed);
  const int reset = socket;
  EXPECT_EQ(fetch(false), rt::kHttpDone);
  EXPECT_EQ(socket, reset) << "the system gives the number again";
  EXPECT_EQ(testing_support::ReadFileBytes(path), body);
}

// Bodies saved to a file count past 2^31 bytes, with or without a length. The transfer is
// set forward as if two gigabytes less a few bytes had come already.
TEST_F(HttpClientTest, AFileBodyCountsPastThirtyOneBits) {
  constexpr int64_t kCountBefore = INT32_MAX - 10;
  const struct {
    const char* name;
    std::string head;
    int64_t length;
  } cases[] = {
      {"with length", "HTTP/1.0 200 OK\r\nContent-Length: 2147483737\r\n\r\n", kCountBefore + 100},
      {"without length", "HTTP/1.0 200 OK\r\n\r\n", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = rt_.dir().File("large.bin");
    const int slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
    ASSERT_NE(slot, -1);
    const int peer = Accept();
    Step(1);
    Take(peer);
    fake_.Send(peer, c.head.data(), static_cast<int>(c.head.size()));
    Step(3);
    ASSERT_EQ(Result(slot), rt::kHttpRunning);
    rt::GetHttpState().records[slot]->received = kCountBefore;
    const std::string more = Body(100);
    fake_.Send(peer, more.data(), static_cast<int>(more.size()));
    Step(2);
    EXPECT_EQ(Received(slot), kCountBefore + 100);
    if (c.length < 0) {
      EXPECT_EQ(Result(slot), rt::kHttpRunning) << "the body runs to the close";
      fake_.Close(peer);
      Step(2);
    }
    EXPECT_EQ(Result(slot), rt::kHttpDone);
    int64_t length = 0;
    rt::GetHttpTransferState(slot, nullptr, nullptr, &length, nullptr);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(testing_support::ReadFileBytes(path), more);
    if (c.length >= 0) fake_.Close(peer);
    rt::DeleteHttpHandle(slot);
  }
}

// A transfer to a file puts the body in the file's place only when it is whole: one that
// fails, is abandoned or cannot start leaves the file already there as it was, and no
// part of the body anywhere beside it.
TEST_F(HttpClientTest, OnlyAWholeBodyReplacesTheFile) {
  const std::string path = rt_.dir().File("download.bin");
  const std::string earlier = "an earlier download";
  // Files named after the destination beside it (a part of a body, whatever the temporary's
  // naming): none once a transfer ended.
  auto litter = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(rt_.dir().path())) {
      const std::string name = entry.path().filename().string();
      if (name != "download.bin" && name.find("download.bin") != std::string::npos) names.push_back(name);
    }
    return names;
  };
  const std::string big = Body(10000);
  const struct {
    const char* name;
    std::vector<Piece> response;
    int result, error;
    std::string file;  // what the destination holds afterwards
    bool reset = false;  // the server ends with a reset instead of its orderly close
  } cases[] = {
      {"whole", {{"HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + big.substr(0, 6000)}, {big.substr(6000)}},
       rt::kHttpDone, rt::kHttpErrorNone, big},
      {"whole, without length", {{"HTTP/1.0 200 OK\r\n\r\n" + big, 8}}, rt::kHttpDone, rt::kHttpErrorNone, big},
      {"empty", {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}}, rt::kHttpDone, rt::kHttpErrorNone, ""},
      // Cut at half its announced length, after some of it was written.
      {"failing midway", {{"HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + big.substr(0, 5000), 4}},
       rt::kHttpFailed, rt::kHttpErrorClosed, earlier},
      // A length that says less than comes: the body is what the length says.
      {"lying short", {{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n" + big, 0}}, rt::kHttpDone,
       rt::kHttpErrorNone, big.substr(0, 10)},
      {"lying long", {{"HTTP/1.0 200 OK\r\nContent-Length: 20000\r\n\r\n" + big, 8}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, earlier},
      {"not found", {{"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}}, rt::kHttpFailed,
       rt::kHttpErrorNotFound, earlier},
      {"two different lengths", {{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nokay"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, earlier},
      // A body without a length ends at the server's orderly close, in any version: the
      // request is HTTP/1.0, so the answer cannot come chunked.
      {"HTTP/1.1 without length", {{"HTTP/1.1 200 OK\r\n\r\n" + big.substr(0, 5000), 4}}, rt::kHttpDone,
       rt::kHttpErrorNone, big.substr(0, 5000)},
      // A reset is no end of a body but a cut, whether the client read the bytes before it
      // or meets it first.
      {"HTTP/1.0 without length, reset", {{"HTTP/1.0 200 OK\r\n\r\n" + big.substr(0, 5000), 4}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, earlier, true},
      {"HTTP/1.1 without length, reset", {{"HTTP/1.1 200 OK\r\n\r\n" + big.substr(0, 5000), 0}}, rt::kHttpFailed,
       rt::kHttpErrorClosed, earlier, true},
      // A body with a length is whole at its length, however the connection ends after it.
      {"reset after the whole length", {{"HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + big, 8}},
       rt::kHttpDone, rt::kHttpErrorNone, big, true},
      // A chunked body holds the chunks' framing, whatever else the head says.
      {"chunked", {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, earlier},
      {"chunked, with a length", {{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\ntransfer-encoding: chunked\r\n\r\n"
                                   "5\r\nhello\r\n0\r\n\r\n"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, earlier},
      // Only the empty line ends the head: what follows a line without ':' is not the body.
      {"header line without ':'", {{"HTTP/1.0 200 OK\r\nServer test\r\nContent-Length: 5\r\n\r\nhello"}},
       rt::kHttpFailed, rt::kHttpErrorStatus, earlier},
  };
  for (const bool fileThere : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (fileThere ? ", over an earlier file" : ", no file before"));
      std::filesystem::remove(path);
      if (fileThere) testing_support::WriteFileBytes(path, earlier);
      const int slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
      ASSERT_NE(slot, -1);
      EXPECT_EQ(Serve(slot, c.response, nullptr, c.reset), c.result);
      EXPECT_EQ(Error(slot), c.error);
      if (c.result == rt::kHttpDone || fileThere) {
        EXPECT_EQ(testing_support::ReadFileBytes(path), c.file);
      } else {
        EXPECT_FALSE(testing_support::FileExists(path));
      }
      EXPECT_EQ(litter(), std::vector<std::string>{});
      rt::DeleteHttpHandle(slot);
    }
  }

  // Abandoned while it runs: the earlier file is there all along.
  testing_support::WriteFileBytes(path, earlier);
  int slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
  ASSERT_NE(slot, -1);
  int peer = Accept();
  Step(1);
  const std::string part = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome";
  fake_.Send(peer, part.data(), static_cast<int>(part.size()));
  Step(4);
  EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);
  rt::DeleteHttpHandle(slot);
  EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);
  EXPECT_EQ(litter(), std::vector<std::string>{});
  fake_.Close(peer);

  // The disk fills up midway, or the body cannot be put in place: failed as the file
  // having no room, the earlier file kept.
  platform::FailingFileReplacer failing;
  platform::SetFileReplacer(&failing);
  const struct {
    const char* name;
    platform::ReplaceStep step;
    std::string sent;  // of the 10000 bytes announced, before the server goes quiet
  } failures[] = {
      {"write", platform::ReplaceStep::kWrite, big},
      {"rename", platform::ReplaceStep::kRename, big},
      // The transfer fails at the write, while the server still holds the rest back.
      {"write, half the body sent", platform::ReplaceStep::kWrite, big.substr(0, 5000)},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    failing.FailAt(f.step, ENOSPC, 4096);
    slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
    ASSERT_NE(slot, -1);
    peer = Accept();
    Step(1);
    const std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + f.sent;
    fake_.Send(peer, response.data(), static_cast<int>(response.size()));
    Step(8);
    EXPECT_EQ(Result(slot), rt::kHttpFailed);
    EXPECT_EQ(Error(slot), rt::kHttpErrorNoMemory);
    EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);
    EXPECT_EQ(litter(), std::vector<std::string>{});
    fake_.Close(peer);
    rt::DeleteHttpHandle(slot);
  }
  // No file can be made beside the destination: the transfer does not start.
  failing.FailAt(platform::ReplaceStep::kCreate, EACCES);
  EXPECT_EQ(rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr), -1);
  platform::SetFileReplacer(nullptr);
  peer = Accept();
  if (peer != platform::kNoSocket) fake_.Close(peer);
  EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);

  // Nothing listens on a port just given back.
  const int port = Listen();
  rt::CloseNetWorkImpl(NewestHandle());
  EXPECT_EQ(rt::StartHttpGet(kLoopback, port, "/", path.c_str(), nullptr), -1);
  EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);
  EXPECT_EQ(litter(), std::vector<std::string>{});
}

// Only the server's orderly close ends a body without a length: a connection that fails in
// any other way cuts it, whether the client read the bytes before the failure or meets it
// with them still waiting. The transfer fails, and the earlier file stays.
TEST_F(HttpClientTest, EveryFailureOfTheConnectionCutsABodyWithoutLength) {
  const std::string path = rt_.dir().File("download.bin");
  const std::string earlier = "an earlier download";
  const std::string part = Body(5000);
  const std::string response = "HTTP/1.0 200 OK\r\n\r\n" + part;
  const struct {
    const char* name;
    int error;  // what the client's socket meets; ECONNRESET: the server resets the connection
  } failures[] = {
      {"reset", ECONNRESET},
      {"aborted", ECONNABORTED},
      {"timed out", ETIMEDOUT},
      {"host unreachable", EHOSTUNREACH},
      {"network unreachable", ENETUNREACH},
  };
  for (const auto& f : failures) {
    for (const bool readBefore : {true, false}) {
      for (const bool toFile : {true, false}) {
        SCOPED_TRACE(std::string(f.name) + (readBefore ? ", after the part was read" : ", the part waiting") +
                     (toFile ? ", to a file" : ", to memory"));
        testing_support::WriteFileBytes(path, earlier);
        void* block = nullptr;
        const int slot = rt::StartHttpGet(kLoopback, port_, "/", toFile ? path.c_str() : nullptr, &block);
        ASSERT_NE(slot, -1);
        const int client = TransferSocket(slot);
        const int peer = Accept();
        Step(1);
        fake_.Send(peer, response.data(), static_cast<int>(response.size()));
        if (readBefore) {
          Step(4);
          ASSERT_EQ(Received(slot), static_cast<int64_t>(part.size()));
        }
        if (f.error == ECONNRESET) {
          fake_.Reset(peer);
        } else {
          fake_.Fail(client, f.error);
        }
        for (int i = 0; i < kStepsAfterClose && Result(slot) == rt::kHttpRunning; ++i) Step(1);
        EXPECT_EQ(Result(slot), rt::kHttpFailed);
        EXPECT_EQ(Error(slot), rt::kHttpErrorClosed);
        EXPECT_EQ(testing_support::ReadFileBytes(path), earlier);
        EXPECT_EQ(block, nullptr);
        rt::DeleteHttpHandle(slot);
        if (f.error != ECONNRESET) fake_.Close(peer);
      }
    }
  }
}

// The system gives a closed socket's number to the next socket: the reset that ended the
// last transfer under the number is no part of the next one, whose body without a length
// ends whole at its server's orderly close.
TEST_F(HttpClientTest, ASocketNumberGivenAgainCarriesNoResetOfTheLastTransfer) {
  const std::string path = rt_.dir().File("download.bin");
  const std::string body = Body(5000);
  const std::vector<Piece> response = {{"HTTP/1.0 200 OK\r\n\r\n" + body, 4}};
  testing_support::WriteFileBytes(path, "an earlier download");
  int slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
  ASSERT_NE(slot, -1);
  const int reset = TransferSocket(slot);
  ASSERT_EQ(Serve(slot, response, nullptr, true), rt::kHttpFailed);
  rt::DeleteHttpHandle(slot);

  slot = rt::StartHttpGet(kLoopback, port_, "/", path.c_str(), nullptr);
  ASSERT_NE(slot, -1);
  ASSERT_EQ(TransferSocket(slot), reset) << "the number comes back";
  EXPECT_EQ(Serve(slot, response), rt::kHttpDone);
  EXPECT_EQ(Error(slot), rt::kHttpErrorNone);
  EXPECT_EQ(testing_support::ReadFileBytes(path), body);
  rt::DeleteHttpHandle(slot);
}

// A file takes one body at a time: while a transfer writes it, a second one to it does not
// start, however its path names the file; once the first ended, the next may.
TEST_F(HttpClientTest, AFileTakesOneBodyAtATime) {
  const std::string dir = rt_.dir().path();
  std::filesystem::create_directory(dir + "/sub");
  std::filesystem::create_directory_symlink(dir, dir + "/same-folder");
  testing_support::WriteFileBytes(dir + "/download.bin", "an earlier download");
  std::filesystem::create_symlink("download.bin", dir + "/alias.bin");
  // Not made yet: a link to it leads nowhere until the first body is in place.
  std::filesystem::create_symlink("new.bin", dir + "/alias-new.bin");
  // The same in a sub-folder: the link's text names a file in its own folder, not in the
  // working folder (whose new.bin the case before makes).
  std::filesystem::create_symlink("new.bin", dir + "/sub/alias-new.bin");
  const struct {
    std::string first;
    std::vector<std::string> others;  // the same file, each refused while the first runs
  } kCases[] = {
      {dir + "/download.bin",
       {dir + "/download.bin", dir + "/./download.bin", dir + "/sub/../download.bin", dir + "/same-folder/download.bin",
        dir + "/alias.bin", "download.bin"}},
      {dir + "/alias-new.bin", {dir + "/new.bin", dir + "/alias-new.bin", "sub/../new.bin"}},
      {dir + "/sub/alias-new.bin",
       {dir + "/sub/new.bin", dir + "/sub/alias-new.bin", "sub/new.bin", dir + "/same-folder/sub/alias-new.bin"}},
  };
  const std::string body = Body(20);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.first);
    const int first = rt::StartHttpGet(kLoopback, port_, "/first", c.first.c_str(), nullptr);
    ASSERT_NE(first, -1);
    const int peer = Accept();
    Step(1);
    const std::string part = "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n" + body.substr(0, 5);
    fake_.Send(peer, part.data(), static_cast<int>(part.size()));
    Step(2);
    for (const std::string& other : c.others) {
      EXPECT_EQ(rt::StartHttpGet(kLoopback, port_, "/second", other.c_str(), nullptr), -1) << other;
    }
    EXPECT_EQ(Accept(), platform::kNoSocket) << "a refused transfer does not reach the server";
    // Another file, or a body kept in memory, may come meanwhile.
    void* block = nullptr;
    for (const int slot : {rt::StartHttpGet(kLoopback, port_, "/", (dir + "/other.bin").c_str(), nullptr),
                           rt::StartHttpGet(kLoopback, port_, "/", nullptr, &block)}) {
      EXPECT_NE(slot, -1);
      fake_.Close(Accept());
      rt::DeleteHttpHandle(slot);
    }

    fake_.Send(peer, body.data() + 5, 15);
    Step(2);
    EXPECT_EQ(Result(first), rt::kHttpDone);
    EXPECT_EQ(testing_support::ReadFileBytes(c.first), body);
    const int next = rt::StartHttpGet(kLoopback, port_, "/next", c.others.front().c_str(), nullptr);
    EXPECT_NE(next, -1) << "the first body is in place";
    fake_.Close(peer);
    fake_.Close(Accept());
    rt::DeleteHttpHandle(next);
    rt::DeleteHttpHandle(first);
  }
}

// A server that holds the connection and goes quiet: 30 seconds of the runtime's clock
// without a byte end the transfer as closed early; every byte that comes starts the
// 30 seconds again. The clock is the test's: no real time passes.
TEST_F(HttpClientTest, ThirtySecondsWithoutAByteEndTheTransfer) {
  ScopedVirtualClock clock(rt_.clock());
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // each sent, then 20 s pass
  } cases[] = {
      {"never answers", {}},
      {"stops in the status line", {"HTTP/1.0 20"}},
      {"stops in the body", {"HTTP/1.0 200 OK\r\n", "Content-Length: 10\r\n\r\n", "abc"}},
      // Bytes of a line not yet ended count as much as whole lines.
      {"trickles the status line", {"H", "T", "T", "P", "/", "1", ".", "0", " ", "2", "0", "0"}},
      {"trickles a header line", {"HTTP/1.0 200 OK\r\n", "C", "o", "n", "t", "e", "n", "t", "-", "L", "e"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* block = nullptr;
    const int slot = rt::StartHttpGet(kLoopback, port_, "/", nullptr, &block);
    ASSERT_NE(slot, -1);
    const int peer = Accept();
    Step(2);
    for (const std::string& piece : c.pieces) {
      fake_.Send(peer, piece.data(), static_cast<int>(piece.size()));
      Step(2);
      clock.AdvanceMs(20000);
      Step(2);
      ASSERT_EQ(Result(slot), rt::kHttpRunning) << "20 s after a byte";
    }
    clock.AdvanceMs(kQuietMs - 20001 + (c.pieces.empty() ? 20000 : 0));
    Step(2);
    EXPECT_EQ(Result(slot), rt::kHttpRunning) << "a millisecond short of 30 s";
    clock.AdvanceMs(1);
    Step(1);
    EXPECT_EQ(Result(slot), rt::kHttpFailed);
    EXPECT_EQ(Error(slot), rt::kHttpErrorClosed);
    EXPECT_EQ(block, nullptr);
    fake_.Close(peer);
    rt::DeleteHttpHandle(slot);
  }
}

// A server that sends a byte every 20 seconds never goes quiet; the transfer still ends
// at its deadline, which the caller can read from the start.
TEST_F(HttpClientTest, ATrickledBodyEndsAtTheDeadline) {
  ScopedVirtualClock clock(rt_.clock());
  const uint32_t start = rt::ReadTimeMs();
  void* block = nullptr;
  const int slot = rt::StartHttpGet(kLoopback, port_, "/", nullptr, &block);
  ASSERT_NE(slot, -1);
  uint32_t deadline = 0;
  ASSERT_EQ(rt::GetHttpTransferDeadline(slot, &deadline), 0);
  EXPECT_EQ(deadline, start + rt::kHttpTransferLimitMs);
  const int peer = Accept();
  Step(2);
  const std::string head = "HTTP/1.0 200 OK\r\n\r\n";
  fake_.Send(peer, head.data(), static_cast<int>(head.size()));
  Step(3);
  int64_t sent = 0;
  while (rt::ReadTimeMs() - start < rt::kHttpTransferLimitMs - 20000) {
    clock.AdvanceMs(20000);
    fake_.Send(peer, "x", 1);
    ++sent;
    Step(1);
    ASSERT_EQ(Result(slot), rt::kHttpRunning) << sent << " bytes in";
  }
  EXPECT_EQ(Received(slot), sent);
  clock.AdvanceMs(deadline - rt::ReadTimeMs() - 1);
  fake_.Send(peer, "x", 1);
  Step(1);
  EXPECT_EQ(Result(slot), rt::kHttpRunning) << "a millisecond before the deadline";
  clock.AdvanceMs(1);
  fake_.Send(peer, "x", 1);
  Step(1);
  EXPECT_EQ(Result(slot), rt::kHttpFailed);
  EXPECT_EQ(Error(slot), rt::kHttpErrorClosed);
  EXPECT_EQ(block, nullptr);
  fake_.Close(peer);
  rt::DeleteHttpHandle(slot);
}

TEST_F(HttpClientTest, StartingNeedsAServerAndAFreeSlot) {
  // Nothing listens on a port just given back.
  const int port = Listen();
  rt::CloseNetWorkImpl(NewestHandle());
  void* body = nullptr;
  EXPECT_EQ(rt::StartHttpGet(kLoopback, port, "/", nullptr, &body), -1);
  EXPECT_EQ(rt::GetHttpState().count, 0);
  EXPECT_EQ(rt::StartHttpGet(kLoopback, port, std::string(300, 'p').c_str(), nullptr, &body), -1);
  EXPECT_EQ(rt::ProcessHttpHandle(100), -1);
  EXPECT_EQ(rt::DeleteHttpHandle(-1), -1);
}

TEST_F(HttpClientTest, StatusCodeIsTheNumberAfterTheFirstBlank) {
  const struct {
    const char* line;
    int code;
  } cases[] = {{"HTTP/1.0 200 OK", 200}, {"HTTP/1.1 404", 404}, {"HTTP/1.0", -1}, {"HTTP/1.0 abc", 0}};
  for (const auto& c : cases) EXPECT_EQ(rt::HttpGetStatusCode(c.line), c.code) << c.line;
}

// A silent server on the real loopback: the transfer ends on the runtime's clock, which the
// test moves on, while the server still holds the connection open.
TEST_F(HttpLoopbackTest, ASilentServerIsLeftAfterThirtySeconds) {
  std::unique_ptr<platform::SocketSystem> system(platform::CreatePosixSocketSystem());
  const int listener = system->Listen(kLoopback, 0);
  ASSERT_NE(listener, platform::kNoSocket);
  ScopedVirtualClock clock(rt_.clock());
  const int slot = rt::StartHttpGet(kLoopback, system->LocalPort(listener), "/", nullptr, nullptr);
  ASSERT_NE(slot, -1);
  int server = platform::kNoSocket;
  EXPECT_TRUE(WaitFor([&] { return (server = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
  int result = rt::kHttpRunning;
  int error = rt::kHttpErrorNone;
  for (int second = 0; second <= 31 && result == rt::kHttpRunning; ++second) {
    rt::ProcessNetWorkMessage(1);
    rt::ProcessAllHttpHandles();
    rt::GetHttpTransferState(slot, &result, &error, nullptr, nullptr);
    clock.AdvanceMs(1000);
  }
  EXPECT_EQ(result, rt::kHttpFailed);
  EXPECT_EQ(error, rt::kHttpErrorClosed);
  system->Close(server);
  system->Close(listener);
}

}  // namespace
