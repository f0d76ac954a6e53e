// The socket calls every socket system shares: the event bookkeeping of the asynchronous
// select, and the socket system in force.
#include <vector>

#include "platform/net/sockets.h"

namespace platform {
namespace {

// This is the system that a test installed. It is not owned here.
SocketSystem* g_override = nullptr;

}  // namespace

int SocketSystem::Listen(const std::string& address, int port) {
  lastError_ = 0;
  const int socket = OpenListener(address, port);
  // This is recorded so that a later Select marks the socket as listening, and Poll then asks it
  // for pending connections instead of data.
  if (socket != kNoSocket) listening_[socket] = true;
  return socket;
}

int SocketSystem::Connect(const std::string& host, int port, uint32_t timeoutMs) {
  lastError_ = 0;
  return OpenConnection(host, port, timeoutMs);
}

int SocketSystem::Accept(int listening, SocketPeer* peer) {
  lastError_ = 0;
  auto it = selections_.find(listening);
  if (it != selections_.end()) it->second.acceptArmed = true;
  // A null peer is filled into this local instead, so TakeConnection always gets a target.
  SocketPeer unused;
  return TakeConnection(listening, peer ? peer : &unused);
}

int SocketSystem::Recv(int socket, void* buffer, int length, bool peek) {
  lastError_ = 0;
  auto it = selections_.find(socket);
  // Any receive re-arms read, even one with a negative length or one that takes nothing.
  if (it != selections_.end()) it->second.readArmed = true;
  if (length < 0) return -1;
  bool wouldBlock = false;
  return Receive(socket, buffer, length, peek, &wouldBlock);
}

int SocketSystem::Send(int socket, const void* buffer, int length) {
  lastError_ = 0;
  if (length < 0) return -1;
  bool wouldBlock = false;
  const int sent = Transmit(socket, buffer, length, &wouldBlock);
  // Only a send that would have blocked re-arms write.
  if (wouldBlock) {
    auto it = selections_.find(socket);
    if (it != selections_.end()) it->second.writeArmed = true;
  }
  return sent;
}

void SocketSystem::Close(int socket) {
  if (socket == kNoSocket) return;
  selections_.erase(socket);
  listening_.erase(socket);
  // A closed socket's number may come back for the next socket: its old events go too.
  std::deque<SocketEvent> kept;
  for (const SocketEvent& e : due_) {
    if (e.socket != socket) kept.push_back(e);
  }
  due_.swap(kept);
  Release(socket);
}

int SocketSystem::LocalPort(int socket) { return socket == kNoSocket ? -1 : PortOf(socket); }

int SocketSystem::Select(int socket, int mask) {
  if (socket == kNoSocket) return -1;
  if (mask == 0) {
    selections_.erase(socket);
    return 0;
  }
  // Reselecting keeps the existing arm and close flags. Listening is taken from listening_ now, so
  // Listen must come before Select.
  Selection& s = selections_[socket];
  s.mask = mask;
  s.listening = listening_.count(socket) != 0;
  return 0;
}

void SocketSystem::Poll() {
  // Sockets are visited in ascending number. Each event is queued only when it is selected, ready
  // and armed, and it is then disarmed until its consuming call. Close is queued once per
  // selection.
  for (auto& [socket, s] : selections_) {
    const SocketReadiness r = Query(socket, s.listening);
    if ((s.mask & kSocketEventAccept) && r.pendingConnection && s.acceptArmed) {
      s.acceptArmed = false;
      due_.push_back({socket, kSocketEventAccept, 0});
    }
    if ((s.mask & kSocketEventRead) && r.data && s.readArmed) {
      s.readArmed = false;
      due_.push_back({socket, kSocketEventRead, 0});
    }
    if ((s.mask & kSocketEventWrite) && r.writable && s.writeArmed) {
      s.writeArmed = false;
      due_.push_back({socket, kSocketEventWrite, 0});
    }
    if ((s.mask & kSocketEventClose) && r.peerClosed && !s.closeReported) {
      s.closeReported = true;
      due_.push_back({socket, kSocketEventClose, r.closeError});
    }
  }
}

int SocketSystem::CollectEvents() {
  // A poll happens only when nothing is due, so sockets that became ready meanwhile are not
  // counted yet.
  if (due_.empty()) Poll();
  return static_cast<int>(due_.size());
}

bool SocketSystem::TakeEvent(SocketEvent* out) {
  if (due_.empty()) Poll();
  if (due_.empty()) return false;
  *out = due_.front();
  due_.pop_front();
  return true;
}

SocketSystem& GetSocketSystem() {
  // The POSIX system is created on the first call, even when an override is installed.
  static std::unique_ptr<SocketSystem> posix = CreatePosixSocketSystem();
  return g_override ? *g_override : *posix;
}

void SetSocketSystem(SocketSystem* system) { g_override = system; }

}  // namespace platform
