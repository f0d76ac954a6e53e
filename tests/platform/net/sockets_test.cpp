// The POSIX sockets over the loopback: how the end of a connection is reported, and what a
// socket's number carries to the next socket given it; the test double alike.
#include "platform/net/sockets.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/sockets_fake.h"
#include "tests/support/bounded_wait.h"

namespace {

using testing_support::kLoopback;
using testing_support::kWaitMs;
using testing_support::WaitFor;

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
  const struct {
    const char* name;
    std::function<std::unique_ptr<platform::SocketSystem>()> make;
  } systems[] = {
      {"POSIX", [] { return platform::CreatePosixSocketSystem(); }},
      {"double", [] { return std::make_unique<platform::FakeSocketSystem>(); }},
  };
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
  for (const auto& s : systems) {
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

}  // namespace
