#include "phone/queue/PacketWorkerPool.h"

#include <exception>

#include "phone/packet/CommandPacket.h"
#include "phone/queue/ReceivedPacketQueue.h"
#include "platform/log/Log.h"

PacketWorkerPool::PacketWorkerPool(PacketSink sink) : sink_(std::move(sink)) {}

PacketWorkerPool::~PacketWorkerPool() { Stop(); }

bool PacketWorkerPool::Start(ReceivedPacketQueue* queue, int threadCount) {
  queue_ = queue;
  running_ = true;
  for (int i = 0; i < threadCount; ++i) {
    threads_.emplace_back([this] { Run(); });
  }
  return true;
}

void PacketWorkerPool::Stop() {
  running_ = false;
  if (queue_ != nullptr) {
    queue_->Stop();
  }
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  threads_.clear();
}

void PacketWorkerPool::Run() {
  while (running_) {
    ReceivedPacket entry;
    if (!queue_->Pop(entry, true)) {
      break;  // a waiting pop comes back empty only when the queue was stopped
    }
    CommandPacket packet(entry.data.get(), entry.length);
    packet.SetPeerIp(Ipv4FromText(entry.peerText));
    packet.SetLocalIp(Ipv4FromText(entry.localText));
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
}
