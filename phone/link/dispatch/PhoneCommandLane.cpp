#include "phone/link/dispatch/PhoneCommandLane.h"

#include <memory>
#include <utility>
#include <vector>

#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

PhoneCommandLane::PhoneCommandLane(std::string name, std::size_t capacity)
    : name_(std::move(name)), capacity_(capacity), commands_(capacity) {
  worker_.Start(&commands_, 1, [](Command& command) { command(); });
}

PhoneCommandLane::~PhoneCommandLane() { Stop(); }

bool PhoneCommandLane::Post(const ZLJsonPacket& packet, std::function<void(const ZLJsonPacket&)> handle) {
  return Admit([packet, handle = std::move(handle)] { handle(packet); },
               packet.IsDatagram() ? capacity_ / 2 : capacity_);
}

bool PhoneCommandLane::Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle) {
  // Dropped before the copy when half the room is taken.
  if (undone_.load() >= capacity_ / 2) return Dropped();
  // The packet owns its bytes alone: the copy is made from its type byte and payload.
  std::vector<uint8_t> bytes(1, static_cast<uint8_t>(packet.Type()));
  if (packet.Payload() != nullptr && packet.Length() > 0) {
    bytes.insert(bytes.end(), packet.Payload(), packet.Payload() + packet.Length());
  }
  auto copy = std::make_shared<CommandPacket>(bytes.data(), static_cast<int32_t>(bytes.size()));
  copy->SetPeerIp(packet.GetPeerIp());
  copy->SetLocalIp(packet.GetLocalIp());
  copy->SetConnection(packet.Connection());
  return Admit([copy, handle = std::move(handle)] { handle(*copy); }, capacity_ / 2);
}

bool PhoneCommandLane::Post(Command command) { return Admit(std::move(command), capacity_); }

bool PhoneCommandLane::Admit(Command command, std::size_t room) {
  if (undone_.fetch_add(1) >= room) {
    --undone_;
    return Dropped();
  }
  // Fewer than `capacity` commands are undone, so fewer wait: the queue takes it at once.
  const bool queued = commands_.Push([this, command = std::move(command)] {
    command();
    --undone_;
  });
  if (queued) return true;
  --undone_;
  return Dropped();
}

bool PhoneCommandLane::Dropped() {
  uint64_t skipped = 0;
  if (droppedLog_.Admit(skipped)) {
    CLOG(WARNING) << name_ << ": " << capacity_ << " commands wait already or the lane has stopped; one dropped"
                  << (skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " such lines left out before)");
  }
  return false;
}

void PhoneCommandLane::Stop() { worker_.Stop(); }
