// The test double of the socket system: connections held in memory, no system sockets.
// A test can cut every send or receive of a socket short, leave a socket no room to send at
// all, or end a connection with a reset or another failure, to drive the partial transfers
// and failures that a real loopback rarely shows. As the system does, a new socket takes the
// lowest number no open socket has: a closed socket's number comes back.
#pragma once
#include <deque>
#include <map>
#include <string>

#include "platform/net/sockets.h"

namespace platform {

class FakeSocketSystem final : public SocketSystem {
 public:
  // The most bytes one send (receive, but not a peek) of the socket moves; 0: no limit.
  void SetSendLimit(int socket, int bytes) { ends_[socket].sendLimit = bytes; }
  void SetReceiveLimit(int socket, int bytes) { ends_[socket].receiveLimit = bytes; }
  // Bytes the socket may still send before a send would block; -1: no limit.
  void SetSendRoom(int socket, long bytes) { ends_[socket].room = bytes; }
  // Ends the socket's connection with a reset, as the system does: its peer still receives
  // what was sent to it before, then one receive fails with ECONNRESET and the close event
  // carries it.
  void Reset(int socket);
  // Ends the socket's connection with a failure the system finds on the socket itself (a
  // time-out, an unreachable host or network, an abort): the socket
  // still receives what came before, then one receive fails with the error and the close
  // event carries it. The peer is not told; what it sends after goes nowhere.
  void Fail(int socket, int error);
  // Bytes sent to the socket that it has not received yet.
  int Waiting(int socket) const;
  int OpenCount() const;

 protected:
  int OpenListener(const std::string& address, int port) override;
  int OpenConnection(const std::string& host, int port, uint32_t timeoutMs) override;
  int TakeConnection(int listening, SocketPeer* peer) override;
  int Receive(int socket, void* buffer, int length, bool peek, bool* wouldBlock) override;
  int Transmit(int socket, const void* buffer, int length, bool* wouldBlock) override;
  void Release(int socket) override;
  int PortOf(int socket) override;
  SocketReadiness Query(int socket, bool listening) override;

 private:
  struct End {
    bool open = false;
    bool listening = false;
    int port = 0;
    int peer = kNoSocket;  // kNoSocket once the peer is closed
    bool peerClosed = false;        // the connection ended: the peer closed, or it failed
    int closeError = 0;             // with peerClosed: the failure's error, 0 for the peer's close
    bool closeErrorTaken = false;   // a receive has failed with it
    std::deque<unsigned char> incoming;
    std::deque<int> pending;  // a listening socket's connections
    int sendLimit = 0;
    int receiveLimit = 0;
    long room = -1;
  };
  End* Find(int socket);
  // A new open socket, under the lowest number no open socket has.
  int OpenEnd();

  std::map<int, End> ends_;
  int nextPort_ = 40000;
};

}  // namespace platform
