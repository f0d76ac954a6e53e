/*
 * Tests of the network layer's socket table, handle encoding, packet framing and shut-down.
 * FakeNetTest installs the in-memory socket system before the shared fixture starts the layer and
 * listens, then removes it once the layer has ended. Most of its tests accept fake peers with
 * AcceptOne and drive the layer by pumping messages. The NetLayerTest cases run over the real
 * loopback, using the fixture's MakePair, RawPeer and bounded pumps. The last two tests use no
 * fixture: one checks that the entries of a layer never started return at once, and the other
 * checks that the runtime's message pump and EndLibrary drive a layer started inside it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/net/sockets_fake.h"
#include "runtime/api.h"
#include "runtime/core/library_lock.h"
#include "runtime/core/startup/main_window.h"
#include "runtime/core/handle_table.h"
#include "tests/runtime/net/net_fixture.h"

namespace {

using namespace net_testing;

// The layer on the in-memory socket system, where accepting thousands of sockets is cheap.
class FakeNetTest : public NetLayerTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the layer's start and the Listen below go through the
    // fake system.
    platform::SetSocketSystem(&fake_);
    NetLayerTest::SetUp();
    port_ = Listen();
  }
  void TearDown() override {
    NetLayerTest::TearDown();
    // Cleared only after the layer has ended, so the shut-down still closes its sockets on the
    // fake; fake_ is a member and is destroyed after this.
    platform::SetSocketSystem(nullptr);
  }
  // Connects a raw peer and lets the layer accept it: the peer's socket.
  int AcceptOne() {
    const int peer = fake_.Connect(kLoopback, port_, 0);
    EXPECT_NE(peer, platform::kNoSocket);
    // Flag 0 lets the layer accept the pending connection without auto-closing anything; the
    // caller gets the peer end so it can watch for the close.
    rt::ProcessNetWorkMessage(0);
    return peer;
  }
  // The handle of the socket that takes the check value n after the listening socket's in
  // a slot: the check counter runs on over the layer's starts.
  static int After(int n, int slot) {
    // The listener's handle sets the base: accepted sockets take the check values that follow its
    // own, in the order they are accepted.
    const uint32_t listener = static_cast<uint32_t>(rt::GetNetWorkState().sockets.HandleAt(rt::kNetListenSlot));
    const uint32_t check = ((listener & rt::kHandleCheckMask) >> rt::kHandleCheckShift) + static_cast<uint32_t>(n);
    // Example: if the listener's check is 2047 and kHandleCheckCount is 2048 (as the wrap test
    // expects), After(1, 0) gives check 0 in slot 0.
    return rt::MakeHandle(rt::kHandleTypeSocket, check % rt::kHandleCheckCount, slot);
  }
  platform::FakeSocketSystem fake_;
  int port_ = 0;
};

TEST_F(FakeNetTest, HandlesCarryTypeCheckAndSlotAndRefuseAnythingElse) {
  // The listening socket took a check value in slot 4096; accepted sockets take the next ones
  // and go to the first free slot.
  const int first = (AcceptOne(), NewestHandle());
  const int second = (AcceptOne(), NewestHandle());
  EXPECT_EQ(first, After(1, 0));
  // The first socket is still live, so the second goes to slot 1 and takes the next check.
  EXPECT_EQ(second, After(2, 1));
  EXPECT_EQ(GetNetWorkAcceptState(first), 1);

  // Each entry differs from a live handle in one field only: the type bits under 0x78000000, one
  // check bit, a slot past the table, or slot 7, which is empty because only slots 0 and 1 are in
  // use.
  const int refused[] = {
      -1,
      (first & ~0x78000000) | (rt::kHandleTypeGraph << 27),  // another kind's type bits
      first ^ (1 << 16),                                      // another check value
      (first & ~0xFFFF) | 4097,                               // beyond the table
      (first & ~0xFFFF) | 7,                                  // an empty slot
  };
  for (int handle : refused) EXPECT_EQ(GetNetWorkAcceptState(handle), -1) << std::hex << handle;

  EXPECT_EQ(CloseNetWork(first), 0);
  EXPECT_EQ(GetNetWorkAcceptState(first), -1);
  // The second close is refused because the slot was freed by the first.
  EXPECT_EQ(CloseNetWork(first), -1);
  const int third = (AcceptOne(), NewestHandle());
  EXPECT_EQ(third, After(3, 0)) << "the freed slot is taken again with a new check";
  // Nothing about refusing a handle went to the log.
  EXPECT_EQ(Log().find("ネットワークハンドル"), std::string::npos);
}

TEST_F(FakeNetTest, CheckCounterWrapsAfter2048Sockets) {
  // The 2047 check values after the listening socket's go to the first 2047 accepted sockets,
  // then the counter comes round to the listening socket's.
  const int firstHandle = (AcceptOne(), NewestHandle());
  // Closing each socket keeps slot 0 free, so every later accept lands there and only the check
  // value changes.
  ASSERT_EQ(CloseNetWork(firstHandle), 0);
  int handle = -1;
  for (int n = 2; n <= 2048; ++n) {
    AcceptOne();
    handle = NewestHandle();
    if (n < 2048) {
      ASSERT_EQ(CloseNetWork(handle), 0);
    }
  }
  // The 2048th accepted socket is in slot 0 with check listener + 2048, which wraps back to the
  // listener's own check.
  EXPECT_EQ(handle, After(2048, 0)) << "the 2048th accepted socket has the listening socket's check in slot 0";
  EXPECT_EQ(GetNetWorkAcceptState(firstHandle), -1);
  ASSERT_EQ(CloseNetWork(handle), 0);
  AcceptOne();
  // After the wrap, the 2049th socket takes check listener + 1 in slot 0 again, so a stale handle
  // matches the new socket.
  EXPECT_EQ(NewestHandle(), firstHandle) << "a dead handle comes back after 2048 more sockets";
}

TEST_F(FakeNetTest, AcceptStoresThePeerAndSelectsTheSocket) {
  AcceptOne();
  const rt::NetSocketRecord* rec = rt::FindNetWorkRecord(NewestHandle());
  ASSERT_NE(rec, nullptr);
  // The peer's IPv4 address is stored as four separate ints.
  EXPECT_EQ(std::vector<int>(rec->peerAddress, rec->peerAddress + 4), (std::vector<int>{127, 0, 0, 1}));
  EXPECT_EQ(rec->acceptedWord, 1);
  EXPECT_EQ(rec->packetFraming, 1);
  EXPECT_EQ(rec->autoClose, 1);

  // The setters take the opposite sense of the record fields: 1 turns framing and auto-close off
  // for sockets accepted later. MakePair relies on this too.
  rt::SetNetWorkPacketFraming(1);
  rt::SetNetWorkAutoClose(1);
  AcceptOne();
  rec = rt::FindNetWorkRecord(NewestHandle());
  EXPECT_EQ(rec->packetFraming, 0);
  EXPECT_EQ(rec->autoClose, 0);

  // Accepting with nothing pending fails and keeps the check counter where it was.
  const uint32_t counter = rt::GetNetWorkState().sockets.checkCounter();
  EXPECT_EQ(rt::AcceptNetWork(), -1);
  // A failed accept must not use up a check value.
  EXPECT_EQ(rt::GetNetWorkState().sockets.checkCounter(), counter);
  EXPECT_NE(Log().find("ネットワークログ。acceptに失敗しました"), std::string::npos);
}

TEST_F(FakeNetTest, SocketEventsMoveTheConnectionState) {
  AcceptOne();
  const int handle = NewestHandle();
  rt::NetSocketRecord* rec = rt::FindNetWorkRecord(handle);
  // Forced so the test can see the events change both fields.
  rec->connected = 0;
  rec->lossReported = 1;
  // An error code in the high 16 bits makes the connect event a failure. The return of 1 shows
  // that the socket was found in a record.
  EXPECT_EQ(rt::ProcessSocketEvent(rec->socket, rt::kNetEventConnect | (61 << 16)), 1);
  EXPECT_EQ(rec->connected, 0) << "a connect that failed leaves it unconnected";
  EXPECT_EQ(rt::ProcessSocketEvent(rec->socket, rt::kNetEventConnect), 1);
  EXPECT_EQ(rec->connected, 1);
  EXPECT_EQ(rt::ProcessSocketEvent(rec->socket, rt::kNetEventClose), 1);
  EXPECT_EQ(rec->connected, 0);
  // The close event clears connected and re-arms lossReported, so the loss can be reported once.
  EXPECT_EQ(rec->lossReported, 0);

  // The first query that finds the loss reports it; auto-close then ends the socket.
  EXPECT_EQ(GetNetWorkAcceptState(handle), 0);
  EXPECT_EQ(rec->lossReported, 1);
  rt::ProcessNetWorkMessage(0);
  EXPECT_EQ(GetNetWorkAcceptState(handle), 0) << "only a pump with flag 1 closes";
  rt::ProcessNetWorkMessage(1);
  EXPECT_EQ(GetNetWorkAcceptState(handle), -1);

  // A socket that no record holds returns 0 and writes the communication-error line to the log.
  EXPECT_EQ(rt::ProcessSocketEvent(99999, rt::kNetEventRead), 0);
  EXPECT_NE(Log().find("通信エラー No.1\r\n"), std::string::npos);
}

TEST_F(FakeNetTest, RecordsInErrorOrOutOfUseAreLoggedByEveryOperation) {
  AcceptOne();
  const int handle = NewestHandle();
  rt::NetSocketRecord* rec = rt::FindNetWorkRecord(handle);
  char buffer[8] = {};
  struct Case {
    const char* name;
    std::function<int()> call;
  };
  // Each entry point must refuse a record in error and a record out of use, and log a line naming
  // itself.
  const Case cases[] = {
      {"RecvSocket", [&] { return rt::RecvSocket(handle); }},
      {"SendSocket", [&] { return rt::SendSocket(handle); }},
      {"NetWorkRecv", [&] { return NetWorkRecv(handle, buffer, 1); }},
      {"NetWorkRecvToPeek", [&] { return NetWorkRecvToPeek(handle, buffer, 1); }},
      {"NetWorkSend", [&] { return NetWorkSend(handle, buffer, 1); }},
      {"GetNetWorkDataLength", [&] { return GetNetWorkDataLength(handle); }},
      {"GetNetWorkAcceptState", [&] { return GetNetWorkAcceptState(handle); }},
  };
  for (const Case& c : cases) {
    // Error is tested while the record is still in use; then not-in-use is tested with the error
    // cleared, so each log line comes from one cause.
    rec->error = 1;
    EXPECT_EQ(c.call(), -1) << c.name;
    EXPECT_NE(Log().find(std::string("このネットワークハンドルにはエラーが発生しています in ") + c.name + "\r\n"),
              std::string::npos)
        << c.name;
    rec->error = 0;
    rec->inUse = 0;
    EXPECT_EQ(c.call(), -1) << c.name;
    EXPECT_NE(Log().find(std::string("有効なネットワークハンドルではありません in ") + c.name + "\r\n"),
              std::string::npos)
        << c.name;
    // Restored so the next case starts from a live record.
    rec->inUse = 1;
  }
  // A socket in error is closed by the next auto-closing pump, whatever its setting.
  rec->autoClose = 0;
  rec->error = 1;
  rt::ProcessNetWorkMessage(1);
  EXPECT_EQ(rt::FindNetWorkRecord(handle), nullptr);
}

TEST_F(FakeNetTest, PartialSendsAndReceivesCompleteOnePacket) {
  // The client connects to the layer's own listener, so both ends of the pair live in the same
  // layer.
  const int client = rt::ConnectNetWork(kLoopback, port_, 1, 1, kWaitMs);
  ASSERT_NE(client, -1);
  rt::ProcessNetWorkMessage(0);
  const int server = NewestHandle();
  ASSERT_NE(server, client);
  rt::NetSocketRecord* sender = rt::FindNetWorkRecord(client);
  rt::NetSocketRecord* receiver = rt::FindNetWorkRecord(server);
  // Three bytes per send split the length word; two per receive split everything else.
  fake_.SetSendLimit(sender->socket, 3);
  fake_.SetReceiveLimit(receiver->socket, 2);

  const std::string data = "0123456789";
  ASSERT_EQ(NetWorkSend(client, data.data(), static_cast<int>(data.size())), 0);
  int rounds = 0;
  // Reading the server's length pulls in received bytes, and reading the client's pushes out
  // queued sends. The cap of 100 rounds bounds the loop if the packet never completes.
  while (GetNetWorkDataLength(server) == 0 && rounds < 100) {
    ++rounds;
    EXPECT_EQ(receiver->recvWaiting, 0) << "nothing counts before the whole packet is in";
    GetNetWorkDataLength(client);  // moves the queued bytes on
  }
  // More than one round proves the packet really arrived in pieces.
  EXPECT_GT(rounds, 1);
  EXPECT_EQ(GetNetWorkDataLength(server), 10);
  EXPECT_EQ(sender->sendQueued, 0);
  char got[10];
  // Asking for 11 bytes when 10 are waiting fails and consumes nothing, as the peek that follows
  // shows.
  EXPECT_EQ(NetWorkRecv(server, got, 11), -1) << "more than waits";
  EXPECT_EQ(NetWorkRecvToPeek(server, got, 10), 0);
  EXPECT_EQ(GetNetWorkDataLength(server), 10);
  EXPECT_EQ(NetWorkRecv(server, got, 10), 0);
  EXPECT_EQ(std::string(got, 10), data);
  EXPECT_EQ(GetNetWorkDataLength(server), 0);
}

TEST_F(FakeNetTest, SendsQueuedWhileBlockedGoOutAsOnePacket) {
  // The listener belongs to the fake system, outside the layer, so the peer end can read the raw
  // bytes on the wire.
  const int listener = fake_.Listen(kLoopback, 0);
  const int client = rt::ConnectNetWork(kLoopback, fake_.LocalPort(listener), 1, 1, kWaitMs);
  ASSERT_NE(client, -1);
  const int peer = fake_.Accept(listener, nullptr);
  rt::NetSocketRecord* sender = rt::FindNetWorkRecord(client);
  // With no send room, both sends go to the queue and nothing reaches the peer.
  fake_.SetSendRoom(sender->socket, 0);
  ASSERT_EQ(NetWorkSend(client, "abc", 3), 0);
  ASSERT_EQ(NetWorkSend(client, "defg", 4), 0);
  EXPECT_EQ(fake_.Waiting(peer), 0);
  EXPECT_EQ(sender->sendQueued, 7);

  // Room again: the write event sends everything queued, under one length.
  fake_.SetSendRoom(sender->socket, -1);
  rt::ProcessNetWorkMessage(0);
  char wire[16] = {};
  // 11 bytes is one 4-byte length word plus 7 data bytes; two separate packets would have come to
  // 15.
  ASSERT_EQ(fake_.Recv(peer, wire, sizeof wire, false), 11);
  EXPECT_EQ(std::string(wire, 11), Framed("abcdefg"));
  fake_.Close(peer);
  fake_.Close(listener);
}

TEST_F(FakeNetTest, EndingTheLayerClosesEverySocketAndLogs) {
  const int peer = AcceptOne();
  // The three open sockets are the listener, the test's peer and the socket the layer accepted.
  ASSERT_EQ(fake_.OpenCount(), 3);  // listener, peer, accepted
  EXPECT_EQ(rt::EndNetWork(), 0);
  // Only the peer, which the test owns, is left open.
  EXPECT_EQ(fake_.OpenCount(), 1);
  char byte;
  // A Recv of 0 is the orderly close the peer sees.
  EXPECT_EQ(fake_.Recv(peer, &byte, 1, false), 0) << "the peer sees the close";
  EXPECT_GE(testing_support::FindInOrder(Log(), {"ネットワーク関連の終了処理を行います \r\n",
                                                  "ネットワーク関連の終了処理は完了しました\r\n"}),
            0);
  EXPECT_EQ(rt::GetNetWorkState().initialised, 0);
  fake_.Close(peer);
}

// Over the real loopback.

TEST_F(NetLayerTest, FramedPacketsCrossALoopbackPairBothWays) {
  int client = -1, server = -1;
  MakePair(&client, &server);
  // Packets of changing sizes read back one by one, so the rings wrap many times.
  for (int round = 0; round < 40; ++round) {
    // Sizes grow by 37 each round, from 300 to 1743 bytes, and the direction alternates, so both
    // receive rings wrap.
    std::string data(static_cast<size_t>(300 + round * 37), '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + round);
    const int from = round % 2 ? client : server;
    const int to = round % 2 ? server : client;
    ASSERT_EQ(NetWorkSend(from, data.data(), static_cast<int>(data.size())), 0);
    ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(to) == static_cast<int>(data.size()); }))
        << "round " << round;
    std::string got(data.size(), '\0');
    ASSERT_EQ(NetWorkRecv(to, got.data(), static_cast<int>(got.size())), 0);
    ASSERT_EQ(got, data) << "round " << round;
  }
  // A packet larger than the system's socket buffers arrives whole.
  std::string big(3 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 >> 3);
  ASSERT_EQ(NetWorkSend(client, big.data(), static_cast<int>(big.size())), 0);
  ASSERT_TRUE(PumpUntil([&] {
    // Querying the client moves its queued bytes on, just as the partial-send test does.
    GetNetWorkDataLength(client);
    return GetNetWorkDataLength(server) == static_cast<int>(big.size());
  }));
  std::string got(big.size(), '\0');
  ASSERT_EQ(NetWorkRecv(server, got.data(), static_cast<int>(got.size())), 0);
  // EXPECT_TRUE keeps a failure from printing both 3 MiB strings.
  EXPECT_TRUE(got == big);
}

TEST_F(NetLayerTest, UnframedSocketsPassBytesAsTheyCome) {
  int client = -1, server = -1;
  // Framing 0 makes MakePair set the layer's switch to 1, so the accepted side is unframed.
  MakePair(&client, &server, 0);
  EXPECT_EQ(GetNetWorkDataLength(server), 0);
  // An unframed send returns the count of bytes sent, where a framed send returns 0.
  EXPECT_EQ(NetWorkSend(client, "hello", 5), 5);
  // On an unframed socket the data length reads 1 when anything is waiting, not the byte count.
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(server) == 1; }));
  char got[8] = {};
  // The bytes may come in more than one piece: wait for them rather than count on one.
  ASSERT_TRUE(WaitFor([&] { return NetWorkRecvToPeek(server, got, 2) == 2; }));
  ASSERT_TRUE(WaitFor([&] { return NetWorkRecvToPeek(server, got, 8) == 5; }));
  EXPECT_EQ(NetWorkRecv(server, got, 8), 5);
  EXPECT_EQ(std::string(got, 5), "hello");
  EXPECT_EQ(GetNetWorkDataLength(server), 0);
  // A negative length is refused.
  EXPECT_EQ(NetWorkRecv(server, got, -1), -1);
}

TEST_F(NetLayerTest, PeerClosingMidPacketLeavesNothingToReadAndIsClosed) {
  const int port = Listen();
  RawPeer peer;
  ASSERT_TRUE(peer.Connect(port));
  // The listener is not in slot 0, so slot 0 at the head means the peer's socket has been
  // accepted.
  ASSERT_TRUE(PumpUntil([] { return NewestHandle() != -1 && rt::HandleSlot(NewestHandle()) == 0; }));
  const int handle = NewestHandle();
  // One whole 5-byte packet, then a length of 100 followed by only 40 bytes.
  ASSERT_TRUE(peer.Send(Framed("first") + LengthWord(100) + std::string(40, 'x')));
  ASSERT_TRUE(PumpUntil([&] { return GetNetWorkDataLength(handle) == 5; }));
  peer.Close();
  ASSERT_TRUE(PumpUntil([&] { return rt::FindNetWorkRecord(handle)->connected == 0; }));
  const rt::NetSocketRecord* rec = rt::FindNetWorkRecord(handle);
  // 60 = 100 - 40, the bytes still missing when the peer closed.
  EXPECT_EQ(rec->recvExpected, 60);
  EXPECT_EQ(GetNetWorkDataLength(handle), 5) << "the cut packet never counts";
  char got[40];
  EXPECT_EQ(NetWorkRecv(handle, got, 5), 0);
  EXPECT_EQ(std::string(got, 5), "first");
  // Nothing but the cut packet remains, so a read of 40 bytes fails.
  EXPECT_EQ(NetWorkRecv(handle, got, 40), -1);
  EXPECT_EQ(GetNetWorkAcceptState(handle), 0);
  rt::ProcessNetWorkMessage(1);
  EXPECT_EQ(rt::FindNetWorkRecord(handle), nullptr);
}

TEST_F(NetLayerTest, APeersLengthBeyondTheRingLimitDropsTheConnection) {
  // The limit plus one, a length with the top bit set, and the largest 32-bit value.
  const uint32_t lengths[] = {uint32_t(rt::kReceiveRingLimit) + 1, 0x80000000u, 0xFFFFFFFFu};
  const int port = Listen();
  for (uint32_t length : lengths) {
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(port));
    ASSERT_TRUE(PumpUntil([] { return NewestHandle() != -1 && rt::HandleSlot(NewestHandle()) == 0; }));
    const int handle = NewestHandle();
    ASSERT_TRUE(peer.Send(Framed("ok") + LengthWord(length) + "more"));
    ASSERT_TRUE(WaitFor([&] {
      // Flag 0, so the socket in error is not closed before the test can inspect it.
      rt::ProcessNetWorkMessage(0);
      return rt::FindNetWorkRecord(handle)->error == 1;
    })) << length;
    bool closed = false;
    peer.ReadToClose(&closed);
    EXPECT_TRUE(closed) << "the peer is cut off at once";
    // A record in error reads as -1.
    EXPECT_EQ(GetNetWorkDataLength(handle), -1);
    rt::ProcessNetWorkMessage(1);
    EXPECT_EQ(rt::FindNetWorkRecord(handle), nullptr) << length;
  }
  // The logged size is the largest length, printed unsigned.
  EXPECT_NE(Log().find("受信パケットのサイズ 4294967295 byte がリングバッファの上限を超えたため切断しました"),
            std::string::npos);
}

// The layer untouched: nothing in the game starts it.
TEST(NetNotStartedTest, EveryEntryReturnsAtOnce) {
  testing_support::HeadlessRuntime runtime;
  ChangeWindowMode(1);
  // The library is started without InitNetWork, so every network entry below meets an
  // uninitialised layer.
  ASSERT_EQ(InitLibrary(), 0);
  const int handle = rt::MakeHandle(rt::kHandleTypeSocket, 0, 0);
  char buffer[4] = {};
  void* body = nullptr;
  EXPECT_EQ(GetNetWorkAcceptState(handle), -1);
  EXPECT_EQ(NetWorkRecv(handle, buffer, 4), -1);
  EXPECT_EQ(NetWorkRecvToPeek(handle, buffer, 4), -1);
  EXPECT_EQ(NetWorkSend(handle, buffer, 4), -1);
  EXPECT_EQ(GetNetWorkDataLength(handle), -1);
  EXPECT_EQ(CloseNetWork(handle), -1);
  // The internal calls are made under the library lock, the way the runtime itself makes them.
  rt::WithLibraryLock([&] {
    EXPECT_EQ(rt::AcceptNetWork(), -1);
    EXPECT_EQ(rt::ProcessSocketEvent(3, rt::kNetEventRead), -1);
    EXPECT_EQ(rt::RecvSocket(handle), -1);
    EXPECT_EQ(rt::SendSocket(handle), -1);
    EXPECT_EQ(rt::ProcessNetWorkMessage(1), 0);
    EXPECT_EQ(rt::PumpNetWork(), 0);
    EXPECT_EQ(rt::ListenNetWork(kLoopback, 0), -1);
    EXPECT_EQ(rt::StartHttpGet(kLoopback, 80, "/", nullptr, &body), -1);
    EXPECT_EQ(rt::ProcessHttpHandle(0), -1);
    EXPECT_EQ(rt::ProcessAllHttpHandles(), 0);
    EXPECT_EQ(rt::DeleteHttpHandle(0), -1);
    EXPECT_EQ(rt::DeleteAllHttpHandles(), 0);
    EXPECT_EQ(rt::EndNetWork(), 0);
  });
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(EndLibrary(), 0);
  // None of these refusals writes a network line to the log.
  EXPECT_EQ(runtime.Log().find("ネットワーク"), std::string::npos);
}

// Started inside a running runtime: the message pump and shut-down drive it.
TEST(NetInRuntimeTest, MessagePumpAcceptsAndShutDownEndsTheLayer) {
  testing_support::HeadlessRuntime runtime;
  ChangeWindowMode(1);
  ASSERT_EQ(InitLibrary(), 0);
  // The layer is started and listens under the library lock from the test thread; from then on
  // ProcessMessage pumps it.
  const int port = rt::WithLibraryLock([] {
    rt::InitNetWork();
    return rt::ListenNetWork(kLoopback, 0);
  });
  ASSERT_GT(port, 0);
  RawPeer peer;
  ASSERT_TRUE(peer.Connect(port));
  int handle = -1;
  ASSERT_TRUE(WaitFor([&] {
    ProcessMessage();
    handle = rt::WithLibraryLock([] { return rt::HandleSlot(NewestHandle()) == 0 ? NewestHandle() : -1; });
    return handle != -1;
  }));
  ASSERT_TRUE(peer.Send(Framed("ping")));
  ASSERT_TRUE(WaitFor([&] {
    ProcessMessage();
    return GetNetWorkDataLength(handle) == 4;
  }));
  // A socket message for a socket no record holds, through the window procedure.
  rt::WithLibraryLock([] {
    platform::WindowEvent message;
    message.type = platform::WindowEventType::kSocket;
    message.a = 99999;
    message.b = rt::kNetEventRead;
    rt::WindowProc(message);
  });

  // EndLibrary ends the layer, which closes the accepted socket and logs the start and the
  // completion of the network shut-down.
  EXPECT_EQ(EndLibrary(), 0);
  bool closed = false;
  peer.ReadToClose(&closed);
  EXPECT_TRUE(closed);
  const std::string log = runtime.Log();
  EXPECT_NE(log.find("通信エラー No.1"), std::string::npos);
  EXPECT_GE(testing_support::FindInOrder(log, {"ネットワーク関連の終了処理を行います",
                                                "ネットワーク関連の終了処理は完了しました"}),
            0);
}

}  // namespace
