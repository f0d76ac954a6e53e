// The POSIX sockets over the loopback: how the end of a connection is reported and answered,
// and what a socket's number carries to the next socket given it; the test double alike.
#include "platform/net/sockets.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/sockets_fake.h"
#include "tests/support/bounded_wait.h"

namespace {

using testing_support::kLoopback;
using testing_support::kWaitMs;
using testing_support::WaitFor;

// Each row that holds for the system holds for the double.
const struct {
  const char* name;
  std::function<std::unique_ptr<platform::SocketSystem>()> make;
} kSystems[] = {
    {"POSIX", [] { return platform::CreatePosixSocketSystem(); }},
    {"double", [] { return std::make_unique<platform::FakeSocketSystem>(); }},
};

// How the server's side ends the connection.
enum class Ending {
  kClose,     // closed: the orderly end
  kShutdown,  // shut down for sending, the socket still open
  kReset,     // closed with a zero linger: a reset
};

// A peer's reset is a failure of the connection, told by the error of the close event;
// an orderly close carries none. The bytes sent before either can still be read.
TEST(PosixSockets, AResetIsToldFromAnOrderlyClose) {
  const struct {
    const char* name;
    Ending ending;
    // The client receives until the end before it looks at its events: the one receive that
    // meets the reset takes the system's note of it.
    bool receiveFirst;
    // After the orderly close the client sends, and the server's system answers with a reset:
    // the stream the server sent had ended in order before it.
    bool lateSend;
    int closeError;
  } cases[] = {
      {"closed", Ending::kClose, false, false, 0},
      {"shut down", Ending::kShutdown, false, false, 0},
      {"closed, then a late send reset", Ending::kClose, true, true, 0},
      {"reset", Ending::kReset, false, false, ECONNRESET},
      {"reset, met by a receive first", Ending::kReset, true, false, ECONNRESET},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<platform::SocketSystem> system = platform::CreatePosixSocketSystem();
    const int listener = system->Listen(kLoopback, 0);
    ASSERT_NE(listener, platform::kNoSocket);
    const int client = system->Connect(kLoopback, system->LocalPort(listener), kWaitMs);
    ASSERT_NE(client, platform::kNoSocket);
    int server = platform::kNoSocket;
    ASSERT_TRUE(WaitFor([&] { return (server = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
    system->Select(client, platform::kSocketEventRead | platform::kSocketEventClose);

    const std::string sent = "hello";
    ASSERT_EQ(system->Send(server, sent.data(), static_cast<int>(sent.size())), static_cast<int>(sent.size()));
    if (c.ending == Ending::kShutdown) {
      ASSERT_EQ(shutdown(server, SHUT_WR), 0);
    } else {
      if (c.ending == Ending::kReset) {
        const linger abort{1, 0};
        ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
      }
      system->Close(server);
      server = platform::kNoSocket;
    }

    std::string got;
    int receiveError = 0;
    auto receive = [&] {
      char buffer[64];
      const int n = system->Recv(client, buffer, sizeof buffer, false);
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
      if (n < 0) receiveError = system->LastError();
      return n == 0 || receiveError != 0;
    };
    if (c.receiveFirst) {
      ASSERT_TRUE(WaitFor(receive));
      EXPECT_EQ(receiveError, c.closeError) << "the receive that meets the end";
    }
    if (c.lateSend) {
      ASSERT_EQ(system->Send(client, "late", 4), 4);
      pollfd p{client, 0, 0};
      ASSERT_TRUE(WaitFor([&] { return poll(&p, 1, 0) == 1 && (p.revents & POLLERR); }));
    }

    int closeError = -1;
    ASSERT_TRUE(WaitFor([&] {
      platform::SocketEvent event;
      while (system->TakeEvent(&event)) {
        if (event.event == platform::kSocketEventClose) closeError = event.error;
      }
      return closeError != -1;
    }));
    EXPECT_EQ(closeError, c.closeError);
    receiveError = 0;
    ASSERT_TRUE(WaitFor(receive));
    EXPECT_EQ(receiveError, 0) << "after the end is reported, receives find it closed";
    EXPECT_EQ(got, sent);

    system->Close(client);
    system->Close(server);
    system->Close(listener);
  }
}

// The system gives a closed socket's number to the next socket it makes. Whatever the closed
// socket met of a reset (a receive failed with it, its close event was reported, or was due
// and not taken yet) stays behind: the next connection under the number ends as it ends.
TEST(SocketNumbers, ANumberGivenAgainCarriesNothingOfItsLastConnection) {
  // How far the client's side saw the reset before the client closed its socket.
  enum class Seen { kByAReceive, kCloseReported, kCloseDue };
  const struct {
    const char* name;
    Seen seen;
  } cases[] = {
      {"a receive failed", Seen::kByAReceive},
      {"close reported", Seen::kCloseReported},
      {"close due, not taken", Seen::kCloseDue},
  };
  for (const auto& s : kSystems) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", " + c.name);
      std::unique_ptr<platform::SocketSystem> system = s.make();
      const int listener = system->Listen(kLoopback, 0);
      ASSERT_NE(listener, platform::kNoSocket);
      const int port = system->LocalPort(listener);
      auto connect = [&](int* client, int* server) {
        *client = system->Connect(kLoopback, port, kWaitMs);
        ASSERT_NE(*client, platform::kNoSocket);
        ASSERT_TRUE(WaitFor([&] { return (*server = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
        system->Select(*client, platform::kSocketEventRead | platform::kSocketEventClose);
      };
      // The error of the client's close event, waiting for it at most ms; -1 when none came.
      auto closeError = [&](int client, int ms) {
        int error = -1;
        WaitFor([&] {
          platform::SocketEvent event;
          while (error == -1 && system->TakeEvent(&event)) {
            if (event.socket == client && event.event == platform::kSocketEventClose) error = event.error;
          }
          return error != -1;
        }, ms);
        return error;
      };

      int first = platform::kNoSocket, server = platform::kNoSocket;
      connect(&first, &server);
      if (auto* fake = dynamic_cast<platform::FakeSocketSystem*>(system.get())) {
        fake->Reset(server);
      } else {
        // A zero linger makes the close a reset.
        const linger abort{1, 0};
        ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
        system->Close(server);
      }
      switch (c.seen) {
        case Seen::kByAReceive: {
          int error = 0;
          ASSERT_TRUE(WaitFor([&] {
            char byte;
            if (system->Recv(first, &byte, 1, false) < 0) error = system->LastError();
            return error != 0;
          }));
          EXPECT_EQ(error, ECONNRESET);
          break;
        }
        case Seen::kCloseReported:
          EXPECT_EQ(closeError(first, kWaitMs), ECONNRESET);
          break;
        case Seen::kCloseDue:
          ASSERT_TRUE(WaitFor([&] { return system->CollectEvents() > 0; }));
          break;
      }
      // Closed as it is, without a select that stops its events first.
      system->Close(first);

      int next = platform::kNoSocket;
      connect(&next, &server);
      ASSERT_EQ(next, first) << "the system gives the number again";
      const std::string sent = "hello";
      ASSERT_EQ(system->Send(server, sent.data(), static_cast<int>(sent.size())), static_cast<int>(sent.size()));
      system->Close(server);
      std::string got;
      ASSERT_TRUE(WaitFor([&] {
        char buffer[64];
        const int n = system->Recv(next, buffer, sizeof buffer, false);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        return n == 0;
      })) << "the stream ends in order";
      EXPECT_EQ(got, sent);
      // The stream has ended: its close is due now.
      EXPECT_EQ(closeError(next, 0), 0) << "an orderly close";
      system->Close(next);
      system->Close(listener);
    }
  }
}

// A closed listener's number given to a connection: the connection is no listener, and its
// bytes are announced by a read event.
TEST(SocketNumbers, AClosedListenersNumberGivenToAConnectionIsNoListener) {
  for (const auto& s : kSystems) {
    SCOPED_TRACE(s.name);
    std::unique_ptr<platform::SocketSystem> system = s.make();
    const int closed = system->Listen(kLoopback, 0);
    const int listener = system->Listen(kLoopback, 0);
    ASSERT_NE(closed, platform::kNoSocket);
    ASSERT_NE(listener, platform::kNoSocket);
    system->Close(closed);
    const int client = system->Connect(kLoopback, system->LocalPort(listener), kWaitMs);
    ASSERT_EQ(client, closed) << "the system gives the number again";
    int server = platform::kNoSocket;
    ASSERT_TRUE(WaitFor([&] { return (server = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
    system->Select(client, platform::kSocketEventRead | platform::kSocketEventClose);

    ASSERT_EQ(system->Send(server, "hello", 5), 5);
    // Once the bytes are there, the next look at the socket announces them.
    ASSERT_TRUE(WaitFor([&] {
      char byte;
      return system->Recv(client, &byte, 1, true) == 1;
    }));
    int events = 0;
    platform::SocketEvent event;
    while (system->TakeEvent(&event)) {
      if (event.socket == client) events |= event.event;
    }
    EXPECT_EQ(events, platform::kSocketEventRead);
    system->Close(client);
    system->Close(server);
    system->Close(listener);
  }
}

std::string ErrorName(int error) {
  switch (error) {
    case ECONNRESET:
      return "ECONNRESET";
    case EPIPE:
      return "EPIPE";
    default:
      return std::to_string(error);
  }
}

// A send's or receive's answer: the bytes, the error, or "blocked" when it only would have
// blocked.
std::string Answer(int n, int error) {
  if (n >= 0) return std::to_string(n);
  return error == 0 ? "blocked" : ErrorName(error);
}

// The calls a socket makes after its own or its peer's side ended the connection, and the
// events a look reports, each answered as the system answers them: the double's rows are the
// system's.
TEST(SocketEndings, TheDoubleAnswersTheCallsAfterAPeersEndAsTheSystemDoes) {
  // How the peer's side ends the connection. It sent "hello" before, except where its
  // listener closes before taking the connection.
  enum class End {
    kClose,           // the server closes
    kShutdown,        // the server shuts its sending down and stays open
    kReset,           // the server closes with a reset
    kCloseUnread,     // the server closes with the client's "xy" never received: a reset
    kListenerClosed,  // the listener closes with the connection waiting: a reset
    kStaysOpen,       // the server stays open
    // The server's connection fails with a time-out, met by its own send; the client is not told
    kTimeOut,
  };
  const struct {
    const char* name;
    End end;
    // The calls in order: L the client looks at its events (read, write and close selected),
    // S the client sends "abc", R the client receives, P the server receives; N a new
    // connection is made, whose client end takes the number the closed server had, and Q
    // that end receives.
    const char* steps;
    const char* transcript;
    // Before the server's end the client shuts its sending down; with its send buffer filled
    // first where full (the server receives none of it).
    bool clientShuts = false;
    bool full = false;
  } cases[] = {
      {"closed, the client sends", End::kClose, "SSRRL", "send 3, send EPIPE, recv 5, recv 0, look close 0"},
      {"closed, the client looks first", End::kClose, "LSSRR",
       "look read write close 0, send 3, send EPIPE, recv 5, recv 0"},
      {"shut down", End::kShutdown, "LSSPRR", "look read write close 0, send 3, send 3, peer 6, recv 5, recv 0"},
      {"reset, met by a send", End::kReset, "SSRRL",
       "send ECONNRESET, send EPIPE, recv 5, recv 0, look close ECONNRESET"},
      {"reset, met by a look", End::kReset, "LSRR", "look read close ECONNRESET, send EPIPE, recv 5, recv 0"},
      {"reset, met by a receive", End::kReset, "RRSRL",
       "recv 5, recv ECONNRESET, send EPIPE, recv 0, look close ECONNRESET"},
      {"closed with bytes unreceived", End::kCloseUnread, "RRSL",
       "recv 5, recv ECONNRESET, send EPIPE, look close ECONNRESET"},
      {"the listener closed before accepting", End::kListenerClosed, "SRL",
       "send ECONNRESET, recv 0, look close ECONNRESET"},
      {"closed, its number given to a new connection", End::kClose, "NSQS", "send 3, new blocked, send EPIPE"},
      {"the client shut its sending, the server open", End::kStaysOpen, "LSPR",
       "look read write, send EPIPE, peer 0, recv 5", true},
      {"the client shut its sending with its send buffer full", End::kStaysOpen, "LS", "look read write, send EPIPE",
       true, true},
      {"the client shut its sending, then the server closed", End::kClose, "LSRRL",
       "look read close 0, send EPIPE, recv 5, recv 0, look", true},
      {"the client shut its sending, then the server shut its", End::kShutdown, "LSPRR",
       "look read close 0, send EPIPE, peer 0, recv 5, recv 0", true},
      {"the server's connection timed out", End::kTimeOut, "LSP", "look read write, send 3, peer 0"},
  };
  for (const auto& s : kSystems) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(s.name) + ", " + c.name);
      std::unique_ptr<platform::SocketSystem> system = s.make();
      auto* fake = dynamic_cast<platform::FakeSocketSystem*>(system.get());
      int listener = system->Listen(kLoopback, 0);
      ASSERT_NE(listener, platform::kNoSocket);
      const int client = system->Connect(kLoopback, system->LocalPort(listener), kWaitMs);
      ASSERT_NE(client, platform::kNoSocket);
      system->Select(client, platform::kSocketEventRead | platform::kSocketEventWrite | platform::kSocketEventClose);
      int server = platform::kNoSocket;
      // What the server has waiting to be received; the system's loopback delivers a moment
      // after the send.
      auto serverHolds = [&](int bytes) {
        return WaitFor([&] {
          char buffer[64];
          return system->Recv(server, buffer, sizeof buffer, true) == bytes;
        });
      };
      // On the system an end reaches the other side a moment later, as does the reset that a
      // closed peer answers a send with. A poll asking for no event shows the end without
      // taking the error the system keeps for the socket's next call.
      auto ended = [&](int socket, short mask) {
        return fake || WaitFor([&] {
          pollfd p{socket, POLLRDHUP, 0};
          return poll(&p, 1, 0) == 1 && (p.revents & mask);
        });
      };
      const std::string chunk(65536, 'x');
      int closedServer = platform::kNoSocket;

      if (c.end == End::kListenerClosed) {
        system->Close(listener);
        listener = platform::kNoSocket;
      } else {
        ASSERT_TRUE(WaitFor([&] { return (server = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
        if (c.end == End::kCloseUnread) {
          ASSERT_EQ(system->Send(client, "xy", 2), 2);
          ASSERT_TRUE(serverHolds(2));
        }
        ASSERT_EQ(system->Send(server, "hello", 5), 5);
        if (c.full) {
          if (fake) fake->SetSendRoom(client, 0);
          while (system->Send(client, chunk.data(), static_cast<int>(chunk.size())) > 0) {
          }
          ASSERT_EQ(system->LastError(), 0) << "the send would only have blocked";
        }
        if (c.clientShuts) {
          if (fake) {
            fake->Shutdown(client);
          } else {
            ASSERT_EQ(shutdown(client, SHUT_WR), 0);
          }
          // Behind a full buffer the server sees the end only once it took the bytes.
          if (!c.full) { ASSERT_TRUE(ended(server, POLLRDHUP)); }
        }
        switch (c.end) {
          case End::kShutdown:
            if (fake) {
              fake->Shutdown(server);
            } else {
              ASSERT_EQ(shutdown(server, SHUT_WR), 0);
            }
            break;
          case End::kReset:
            if (fake) {
              fake->Reset(server);
            } else {
              // A zero linger makes the close a reset.
              const linger abort{1, 0};
              ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_LINGER, &abort, sizeof abort), 0);
              system->Close(server);
            }
            server = platform::kNoSocket;
            break;
          case End::kStaysOpen:
            break;
          case End::kTimeOut: {
            // The client receives nothing, so its window closes; the system gives up on the
            // server's unacknowledged bytes at once and tells the next send.
            if (fake) {
              fake->Fail(server, ETIMEDOUT);
            } else {
              const unsigned ms = 1;
              ASSERT_EQ(setsockopt(server, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms), 0);
            }
            int error = 0;
            ASSERT_TRUE(WaitFor([&] {
              if (system->Send(server, chunk.data(), static_cast<int>(chunk.size())) < 0) error = system->LastError();
              return error != 0;
            }));
            ASSERT_EQ(error, ETIMEDOUT);
            break;
          }
          default:
            system->Close(server);
            closedServer = server;
            server = platform::kNoSocket;
            break;
        }
      }
      const bool clientSeesTheEnd = c.end != End::kStaysOpen && c.end != End::kTimeOut;
      if (clientSeesTheEnd) { ASSERT_TRUE(ended(client, POLLRDHUP | POLLHUP | POLLERR)); }

      std::vector<std::string> said;
      int sentToServer = 0;
      int newClient = platform::kNoSocket, newServer = platform::kNoSocket;
      for (const char* step = c.steps; *step; ++step) {
        switch (*step) {
          case 'L': {
            std::string look = "look";
            platform::SocketEvent event;
            while (system->TakeEvent(&event)) {
              if (event.socket != client) continue;
              if (event.event == platform::kSocketEventRead) look += " read";
              if (event.event == platform::kSocketEventWrite) look += " write";
              if (event.event == platform::kSocketEventClose) look += " close " + ErrorName(event.error);
            }
            said.push_back(look);
            break;
          }
          case 'S': {
            const int n = system->Send(client, "abc", 3);
            said.push_back("send " + Answer(n, system->LastError()));
            if (n > 0 && server != platform::kNoSocket && c.end != End::kTimeOut) {
              sentToServer += n;
              ASSERT_TRUE(serverHolds(sentToServer));
            } else if (n > 0) {
              ASSERT_TRUE(ended(client, POLLHUP));
            }
            break;
          }
          case 'R':
          case 'P':
          case 'Q': {
            char buffer[64];
            const int socket = *step == 'R' ? client : *step == 'P' ? server : newClient;
            const int n = system->Recv(socket, buffer, sizeof buffer, false);
            said.push_back(std::string(*step == 'R' ? "recv " : *step == 'P' ? "peer " : "new ") +
                           Answer(n, system->LastError()));
            break;
          }
          case 'N':
            newClient = system->Connect(kLoopback, system->LocalPort(listener), kWaitMs);
            ASSERT_NE(closedServer, platform::kNoSocket);
            ASSERT_EQ(newClient, closedServer) << "the system gives the number again";
            ASSERT_TRUE(
                WaitFor([&] { return (newServer = system->Accept(listener, nullptr)) != platform::kNoSocket; }));
            break;
        }
      }
      std::string transcript;
      for (const std::string& line : said) transcript += (transcript.empty() ? "" : ", ") + line;
      EXPECT_EQ(transcript, c.transcript);
      system->Close(newClient);
      system->Close(newServer);
      system->Close(client);
      system->Close(server);
      system->Close(listener);
    }
  }
}


}  // namespace
