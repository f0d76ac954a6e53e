// The test double of the socket system: connections held in memory, no system sockets.
// A test can cut every send or receive of a socket short, leave a socket no room to send at
// all, or end a connection with a reset or another failure, to drive the partial transfers
// and failures that a real loopback rarely shows. As the system does, a new socket takes the
// lowest number no open socket has: a closed socket's number comes back. The ends of a
// connection are answered as the system answers them: a socket closed with bytes it never
// received, and a listener closed with connections waiting, reset them; the first send to a
// closed peer still goes, and draws the reset that ends the connection.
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
  // what was sent to it before, and is told ECONNRESET as the system tells a failure; the
  // close event carries it.
  void Reset(int socket);
  // Ends the socket's connection with a failure the system finds on the socket itself (a
  // time-out, an unreachable host or network, an abort): the socket still receives what came
  // before, and the failure is told as the system tells it. The peer is not told; what it
  // sends after goes nowhere.
  void Fail(int socket, int error);
  // Shuts the socket's sending down: its peer receives what came before and then finds the
  // stream ended in order, and may still send to it; the socket's own sends fail with EPIPE.
  void Shutdown(int socket);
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
    bool peerClosed = false;   // no more bytes come: the peer closed or shut down, or the connection failed
    int closeError = 0;        // with peerClosed: the failure's error, 0 for the peer's orderly end
    bool failureTold = false;  // a receive, a send or a look has met the failure
    // After the orderly end the connection was reset (a send to the closed peer drew it): the
    // system ends it without a failure, and sends fail with EPIPE.
    bool gone = false;
    bool sendShut = false;  // the socket's own sending is shut down
    std::deque<unsigned char> incoming;
    std::deque<int> pending;  // a listening socket's connections
    int sendLimit = 0;
    int receiveLimit = 0;
    long room = -1;
  };
  End* Find(int socket);
  // A reset from the socket's peer comes in. A socket whose stream had ended in order is only
  // gone: the system ends it with EPIPE, which is no failure of the stream.
  void ReceiveReset(int socket);
  // Tells the socket's failure once, to the first call that meets it; true when told now.
  bool TellFailure(End* end);
  // A new open socket, under the lowest number no open socket has.
  int OpenEnd();

  std::map<int, End> ends_;
  int nextPort_ = 40000;
};

}  // namespace platform
