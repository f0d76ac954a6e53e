// The socket table: starting the layer, accepting and connecting, the socket messages of
// the network window, closing one socket and ending the layer.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <utility>

#include "platform/net/sockets.h"
#include "platform/window/window.h"
#include "runtime/core/log.h"
#include "runtime/core/time.h"
#include "runtime/core/window.h"
#include "runtime/core/startup_hooks.h"
#include "runtime/net/network.h"

namespace rt {
namespace {

NetWorkState g_net;

// The formatting buffer of the network log line.
constexpr size_t kNetWorkLogBufferSize = 2112;

// The state as the layer starts, but for the sockets' check counter, which runs on: a handle
// kept from before names no socket made after.
void ResetState() {
  // The fresh state is built apart from g_net so that only the sockets' check counter carries over
  // from the old one. The list is linked after the move, so head and tail point at g_net's own
  // nodes and not at those of the local copy.
  NetWorkState fresh;
  fresh.sockets.ContinueChecksOf(g_net.sockets);
  g_net = std::move(fresh);
  ListInit(&g_net.listHead, &g_net.listTail);
}

// Only connection slots are searched, so the listen slot is never handed out. The lowest free slot
// is reused: with 0..5 taken and 2 closed, the next socket gets 2.
int FirstFreeConnectionSlot() {
  for (int slot = 0; slot < kNetConnectionSlots; ++slot) {
    if (!g_net.sockets.At(slot)) return slot;
  }
  return -1;
}

// A zeroed tracked block gets the record's defaults (socket -1, empty rings), or null when
// allocation fails; FreeRecord releases both rings before the block.
NetSocketRecord* NewRecord() {
  void* block = RT_ALLOC_ZERO(sizeof(NetSocketRecord));
  return block ? new (block) NetSocketRecord{} : nullptr;
}

void FreeRecord(NetSocketRecord* rec) {
  RingBufferFree(&rec->recvRing);
  RingBufferFree(&rec->sendRing);
  MemFree(rec);
}

// Stores a made record in its slot with the next check value and links it at the head of
// the live list; its handle.
int Register(int slot, NetSocketRecord* rec) {
  const int handle = g_net.sockets.Insert(slot, rec);
  ListAddNode(&g_net.listHead, &rec->node, handle, reinterpret_cast<intptr_t>(rec));
  return handle;
}

}  // namespace

NetWorkState& GetNetWorkState() { return g_net; }

NetSocketRecord* FindNetWorkRecord(int handle) { return g_net.sockets.Find(handle); }

int InitNetWork() {
  // A second start returns -1 without touching the state; a start after EndNetWork begins clean,
  // keeping only the check counter.
  if (g_net.initialised) return -1;
  ResetState();
  g_net.initialised = 1;
  g_net.networkWindow = 1;
  return 0;
}

int SetNetWorkPacketFraming(int noFraming) {
  g_net.noPacketFraming = noFraming;
  return 0;
}

int SetNetWorkAutoClose(int noAutoClose) {
  g_net.noAutoClose = noAutoClose;
  return 0;
}

int ListenNetWork(const char* address, int port) {
  // There is one listener at a time: a second listen fails while slot 4096 is taken.
  if (!g_net.initialised || g_net.sockets.At(kNetListenSlot)) return -1;
  platform::SocketSystem& system = platform::GetSocketSystem();
  const int socket = system.Listen(address ? address : "", port);
  if (socket == platform::kNoSocket) return NetWorkLog("listenに失敗しました");
  NetSocketRecord* rec = NewRecord();
  if (!rec) {
    system.Close(socket);
    return LogAdd("ソケット用のメモリの確保に失敗しました\n");
  }
  rec->inUse = 1;
  rec->connected = 1;
  rec->socket = socket;
  // The listener is selected for accept events only; its handle is not returned, the port is.
  system.Select(socket, kNetEventAccept);
  Register(kNetListenSlot, rec);
  return system.LocalPort(socket);
}

int ConnectNetWork(const char* host, int port, int packetFraming, int autoClose, uint32_t timeoutMs) {
  if (!g_net.initialised) return -1;
  // The slot is found before connecting, so a full table makes no connection at all.
  const int slot = FirstFreeConnectionSlot();
  if (slot < 0) return LogAdd("空きソケットデータがなかったので接続を中止しました \n");
  platform::SocketSystem& system = platform::GetSocketSystem();
  const int socket = system.Connect(host ? host : "", port, timeoutMs);
  if (socket == platform::kNoSocket) return NetWorkLog("connectに失敗しました");
  NetSocketRecord* rec = NewRecord();
  if (!rec) {
    system.Close(socket);
    return LogAdd("ソケット用のメモリの確保に失敗しました\n");
  }
  rec->inUse = 1;
  rec->connected = 1;
  // A connected socket takes framing and auto-close from its caller, while an accepted one takes
  // them from the layer's settings, whose nonzero values turn them off.
  rec->packetFraming = packetFraming ? 1 : 0;
  rec->autoClose = autoClose ? 1 : 0;
  rec->socket = socket;
  system.Select(socket, kNetSelectedEvents);
  return Register(slot, rec);
}

int AcceptNetWork() {
  if (!g_net.initialised) return -1;
  // The waiting events are dispatched before the listener is looked up.
  PumpNetWork();
  NetSocketRecord* listener = g_net.sockets.At(kNetListenSlot);
  if (!listener) return -1;
  const int slot = FirstFreeConnectionSlot();
  if (slot < 0) return LogAdd("空きソケットデータがなかったので accept を拒否しました \n");
  NetSocketRecord* rec = NewRecord();
  if (!rec) return LogAdd("ソケット用のメモリの確保に失敗しました\n");
  rec->inUse = 1;
  rec->connected = 1;
  rec->acceptedWord = 1;
  rec->packetFraming = g_net.noPacketFraming ? 0 : 1;
  rec->autoClose = g_net.noAutoClose ? 0 : 1;

  platform::SocketSystem& system = platform::GetSocketSystem();
  platform::SocketPeer peer;
  rec->socket = system.Accept(listener->socket, &peer);
  bool ok = rec->socket != platform::kNoSocket;
  if (!ok) {
    NetWorkLog("acceptに失敗しました");
  } else {
    std::copy(peer.address, peer.address + 4, rec->peerAddress);
    rec->peerPort = peer.port;
    if (system.Select(rec->socket, kNetSelectedEvents) != 0) {
      NetWorkLog("WSAAsyncSelectのエラー in AcceptNetWork");
      ok = false;
    }
  }
  // A failed accept leaves the slot free and the record unregistered.
  if (!ok) {
    // The check counter moves on only for a socket that was taken.
    system.Close(rec->socket);
    FreeRecord(rec);
    return -1;
  }
  Register(slot, rec);
  // The result is 1 and not the new handle; the new socket is found through its slot or the live
  // list.
  return 1;
}

int ProcessNetWorkMessage(int flag) {
  if (!g_net.initialised || !g_net.networkWindow) return 0;
  if (flag == 1) {
    // A record in error is closed on this sweep. A lost connection is closed only when it
    // auto-closes and its loss was reported: a close event clears lossReported, and
    // GetNetWorkAcceptStateImpl sets it once the owner sees the socket disconnected.
    for (int slot = 0; slot < kNetRecordSlots; ++slot) {
      NetSocketRecord* rec = g_net.sockets.At(slot);
      if (!rec || !rec->inUse) continue;
      if (rec->error || (!rec->connected && rec->lossReported && rec->autoClose)) {
        CloseNetWorkImpl(g_net.sockets.HandleAt(slot));
      }
    }
  }
  PumpNetWork();
  return 0;
}

int PumpNetWork() {
  if (!g_net.initialised || !g_net.networkWindow) return 0;
  platform::SocketSystem& system = platform::GetSocketSystem();
  // Only what was due when the pump began: a handler that consumes an event re-enables it,
  // and a socket that keeps failing would otherwise keep the pump here.
  const int due = system.CollectEvents();
  int found = 0;
  platform::SocketEvent event;
  while (found < due && system.TakeEvent(&event)) {
    ++found;
    platform::WindowEvent message;
    message.type = platform::WindowEventType::kSocket;
    message.a = event.socket;
    // The error goes into the high 16 bits and the event into the low 16: error 5 with a close
    // (32) gives 0x00050020, which ProcessSocketEvent splits back.
    message.b = ((event.error & 0xFFFF) << 16) | event.event;
    message.c = kSocketMessage;
    WindowProc(message);
  }
  return found;
}

int ProcessSocketEvent(int socket, int eventWord) {
  if (!g_net.initialised) return -1;
  NetSocketRecord* rec = nullptr;
  // The socket is looked up in the live list by its system number; an event for no known socket is
  // logged and ignored with 0.
  for (ListNode* node = g_net.listHead.next; node && node != &g_net.listTail; node = node->next) {
    auto* candidate = reinterpret_cast<NetSocketRecord*>(node->data);
    if (candidate->socket == socket) {
      rec = candidate;
      break;
    }
  }
  if (!rec) {
    LogAdd("通信エラー No.1\n");
    return 0;
  }
  // The node's index is the handle Register gave the record.
  const int handle = rec->node.index;
  switch (eventWord & 0xFFFF) {
    case kNetEventRead:
      RecvSocket(handle);
      break;
    case kNetEventWrite:
      SendSocket(handle);
      break;
    case kNetEventAccept:
      return AcceptNetWork();
    case kNetEventConnect:
      // Only a connect event without an error marks the socket connected.
      if (((eventWord >> 16) & 0xFFFF) == 0) rec->connected = 1;
      break;
    case kNetEventClose:
      // The record stays after a close, disconnected and with the close's error, until its owner
      // or an auto-closing sweep closes it.
      rec->connected = 0;
      rec->lossReported = 0;
      rec->closeError = (eventWord >> 16) & 0xFFFF;
      break;
    default:
      break;
  }
  return 1;
}

int CloseNetWorkImpl(int handle) {
  if (!g_net.initialised) return -1;
  NetSocketRecord* rec = g_net.sockets.Find(handle);
  if (!rec) return -1;
  PumpNetWork();
  // A started packet may still come in, and queued bytes go out, for a while; a lost
  // connection or a socket in error has nothing more to give.
  uint32_t start = ReadTimeMs();
  // A packet partly received may still finish within the flush time, but the wait stops once the
  // pump dispatches an event or a receive fails.
  while (rec->recvExpected > 0 && rec->connected && ReadTimeMs() - start < kCloseFlushMs) {
    if (PumpNetWork() != 0 || RecvSocket(handle) < 0) break;
  }
  start = ReadTimeMs();
  while (rec->sendQueued > 0 && rec->connected && ReadTimeMs() - start < kCloseFlushMs) {
    if (SendSocket(handle) < 0) break;
  }
  platform::SocketSystem& system = platform::GetSocketSystem();
  // The socket is deselected before it closes. After this the handle names no record, and Find
  // returns null for it.
  system.Select(rec->socket, 0);
  system.Close(rec->socket);
  rec->inUse = 0;
  rec->connected = 0;
  rec->lossReported = 1;
  ListRemoveNode(&rec->node);
  g_net.sockets.Remove(HandleSlot(handle));
  FreeRecord(rec);
  return 0;
}

int EndNetWork() {
  if (!g_net.initialised) return 0;
  LogAdd("ネットワーク関連の終了処理を行います \n");
  // Every slot is closed, the listen slot included.
  for (int slot = 0; slot < kNetRecordSlots; ++slot) {
    const int handle = g_net.sockets.HandleAt(slot);
    if (handle != -1) CloseNetWorkImpl(handle);
  }
  if (g_net.networkWindow) {
    // The flag is set before one last pump dispatches what is still waiting.
    g_net.windowClosed = 1;
    PumpNetWork();
  }
  // The reset clears initialised, so every entry returns at once until InitNetWork runs again.
  ResetState();
  LogAdd("ネットワーク関連の終了処理は完了しました\n");
  return 0;
}

int NetWorkLog(const char* format, ...) {
  char text[kNetWorkLogBufferSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The socket system's last error is appended in brackets. The result is always -1, so callers
  // return it as their failure.
  LogAddFormat("ネットワークログ。%s[%d]", text, platform::GetSocketSystem().LastError());
  return -1;
}

}  // namespace rt
