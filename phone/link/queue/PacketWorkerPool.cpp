#include "phone/link/queue/PacketWorkerPool.h"

#include <exception>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/queue/ReceivedPacketQueue.h"
#include "platform/log/Log.h"

PacketWorkerPool::PacketWorkerPool(PacketSink sink) : sink_(std::move(sink)) {}

bool PacketWorkerPool::Start(ReceivedPacketQueue* queue, int threadCount) {
  workers_.Start(queue, threadCount, [this](ReceivedPacket& entry) { Handle(entry); });
  return true;
}

void PacketWorkerPool::Stop() { workers_.Stop(); }

void PacketWorkerPool::Handle(ReceivedPacket& entry) {
  CommandPacket packet(entry.data.get(), entry.length);
  packet.SetPeerIp(entry.peerIp);
  packet.SetLocalIp(entry.localIp);
  packet.SetConnection(entry.connection);
  try {
    sink_(packet);
  } catch (const std::exception& error) {
    // One faulty handler must not end the worker: every later phone command depends on it.
    CLOG(ERROR) << "packet handler failed: " << error.what();
  } catch (...) {
    CLOG(ERROR) << "packet handler failed";
  }
  packet.Release();
}
