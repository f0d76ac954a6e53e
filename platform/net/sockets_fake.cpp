#include "platform/net/sockets_fake.h"

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// The first number a socket of the double takes.
constexpr int kFirstSocket = 100;

}  // namespace

FakeSocketSystem::End* FakeSocketSystem::Find(int socket) {
  auto it = ends_.find(socket);
  return it != ends_.end() && it->second.open ? &it->second : nullptr;
}

int FakeSocketSystem::OpenEnd() {
  int socket = kFirstSocket;
  while (Find(socket)) ++socket;
  // Nothing of the socket that had the number before stays with it.
  ends_[socket] = End{};
  ends_[socket].open = true;
  return socket;
}

int FakeSocketSystem::Waiting(int socket) const {
  auto it = ends_.find(socket);
  return it == ends_.end() ? 0 : static_cast<int>(it->second.incoming.size());
}

int FakeSocketSystem::OpenCount() const {
  return static_cast<int>(std::count_if(ends_.begin(), ends_.end(), [](const auto& e) { return e.second.open; }));
}

int FakeSocketSystem::OpenListener(const std::string& address, int port) {
  const int socket = OpenEnd();
  End& end = ends_[socket];
  end.listening = true;
  end.port = port ? port : nextPort_++;
  return socket;
}

int FakeSocketSystem::OpenConnection(const std::string& host, int port, uint32_t timeoutMs) {
  for (auto& [id, listener] : ends_) {
    if (!listener.open || !listener.listening || listener.port != port) continue;
    const int client = OpenEnd();
    const int server = OpenEnd();
    ends_[client].peer = server;
    ends_[client].port = nextPort_++;
    ends_[server].peer = client;
    ends_[server].port = port;
    listener.pending.push_back(server);
    return client;
  }
  SetLastError(ECONNREFUSED);
  return kNoSocket;
}

int FakeSocketSystem::TakeConnection(int listening, SocketPeer* peer) {
  End* end = Find(listening);
  if (!end || !end->listening) {
    SetLastError(EBADF);
    return kNoSocket;
  }
  if (end->pending.empty()) return kNoSocket;
  const int socket = end->pending.front();
  end->pending.pop_front();
  peer->address[0] = 127;
  peer->address[1] = peer->address[2] = 0;
  peer->address[3] = 1;
  const End* client = Find(ends_[socket].peer);
  const uint16_t port = static_cast<uint16_t>(client ? client->port : 0);
  peer->port = static_cast<uint16_t>((port >> 8) | (port << 8));
  return socket;
}

int FakeSocketSystem::Receive(int socket, void* buffer, int length, bool peek, bool* wouldBlock) {
  End* end = Find(socket);
  if (!end || end->listening) {
    SetLastError(EBADF);
    return -1;
  }
  if (end->incoming.empty()) {
    if (TellFailure(end)) return -1;
    if (end->peerClosed) return 0;
    *wouldBlock = true;
    return -1;
  }
  int n = std::min(length, static_cast<int>(end->incoming.size()));
  // A look shows all that waits; only taking bytes is cut short.
  if (end->receiveLimit > 0 && !peek) n = std::min(n, end->receiveLimit);
  auto* out = static_cast<unsigned char*>(buffer);
  std::copy_n(end->incoming.begin(), n, out);
  if (!peek) end->incoming.erase(end->incoming.begin(), end->incoming.begin() + n);
  return n;
}

int FakeSocketSystem::Transmit(int socket, const void* buffer, int length, bool* wouldBlock) {
  End* end = Find(socket);
  if (!end || end->listening) {
    SetLastError(EBADF);
    return -1;
  }
  if (TellFailure(end)) return -1;
  if (end->closeError != 0 || end->gone || end->sendShut) {
    SetLastError(EPIPE);
    return -1;
  }
  long n = length;
  if (end->sendLimit > 0) n = std::min<long>(n, end->sendLimit);
  if (end->room >= 0) n = std::min(n, end->room);
  if (n == 0 && length > 0) {
    *wouldBlock = true;
    return -1;
  }
  if (end->room >= 0) end->room -= n;
  const auto* in = static_cast<const unsigned char*>(buffer);
  End* peer = Find(end->peer);
  if (!peer) {
    // The closed peer's system answers the bytes with a reset.
    ReceiveReset(socket);
  } else if (peer->closeError == 0) {
    // A peer whose connection failed takes nothing more.
    peer->incoming.insert(peer->incoming.end(), in, in + n);
  }
  return static_cast<int>(n);
}

void FakeSocketSystem::Release(int socket) {
  End* end = Find(socket);
  if (!end) return;
  // Closing a socket that left bytes unreceived resets its connection, as closing a listener
  // resets the connections it leaves waiting.
  if (!end->incoming.empty() && end->closeError == 0 && !end->gone) ReceiveReset(end->peer);
  end->open = false;
  end->incoming.clear();
  for (int pending : end->pending) {
    if (End* waiting = Find(pending)) ReceiveReset(waiting->peer);
    Release(pending);
  }
  // The number may come back for another socket, which is no peer of this one's.
  if (End* peer = Find(end->peer)) {
    peer->peerClosed = true;
    peer->peer = kNoSocket;
  }
}

void FakeSocketSystem::Reset(int socket) {
  if (End* end = Find(socket)) ReceiveReset(end->peer);
  Close(socket);
}

void FakeSocketSystem::ReceiveReset(int socket) {
  End* end = Find(socket);
  if (!end || end->listening) return;
  if (end->peerClosed && end->closeError == 0) {
    end->gone = true;
  } else {
    Fail(socket, ECONNRESET);
  }
}

bool FakeSocketSystem::TellFailure(End* end) {
  if (end->closeError == 0 || end->failureTold) return false;
  end->failureTold = true;
  SetLastError(end->closeError);
  return true;
}

void FakeSocketSystem::Shutdown(int socket) {
  End* end = Find(socket);
  if (!end || end->listening) return;
  end->sendShut = true;
  if (End* peer = Find(end->peer)) peer->peerClosed = true;
}

void FakeSocketSystem::Fail(int socket, int error) {
  End* end = Find(socket);
  if (!end || end->listening || end->peerClosed) return;
  end->peerClosed = true;
  end->closeError = error;
}

int FakeSocketSystem::PortOf(int socket) {
  End* end = Find(socket);
  return end ? end->port : -1;
}

SocketReadiness FakeSocketSystem::Query(int socket, bool listening) {
  SocketReadiness r;
  End* end = Find(socket);
  if (!end) return r;
  if (listening) {
    r.pendingConnection = !end->pending.empty();
    return r;
  }
  r.data = !end->incoming.empty();
  r.peerClosed = end->peerClosed;
  r.closeError = end->closeError;
  // The look meets a failure as a receive or a send would: the calls after it find the
  // stream ended. After the peer's orderly end the socket can still send.
  if (end->closeError != 0) end->failureTold = true;
  // A connection ended both ways is hung up and takes no sends: a reset, a failure, or the
  // peer's end after the socket shut its own sending. Else a socket that shut its sending may
  // be written at once, room or none, as the system says: the send fails without waiting.
  const bool hungUp = end->closeError != 0 || end->gone || (end->sendShut && end->peerClosed);
  r.writable = !hungUp && (end->sendShut || end->room != 0);
  return r;
}

}  // namespace platform
