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
  if (packet.IsDatagram() && HalfUsed()) return Dropped();
  return Post([packet, handle = std::move(handle)] { handle(packet); });
}

bool PhoneCommandLane::Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle) {
  if (HalfUsed()) return Dropped();
  // The packet owns its bytes alone: the copy is made from its type byte and payload.
  std::vector<uint8_t> bytes(1, static_cast<uint8_t>(packet.Type()));
  if (packet.Payload() != nullptr && packet.Length() > 0) {
    bytes.insert(bytes.end(), packet.Payload(), packet.Payload() + packet.Length());
  }
  auto copy = std::make_shared<CommandPacket>(bytes.data(), static_cast<int32_t>(bytes.size()));
  copy->SetPeerIp(packet.GetPeerIp());
  copy->SetLocalIp(packet.GetLocalIp());
  copy->SetConnection(packet.Connection());
  return Post([copy, handle = std::move(handle)] { handle(*copy); });
}

bool PhoneCommandLane::Post(Command command) {
  // The packet worker is the one producer: a queue below its capacity takes the command at once.
  if (commands_.Size() < capacity_ && commands_.Push(std::move(command))) return true;
  return Dropped();
}

bool PhoneCommandLane::HalfUsed() { return commands_.Size() >= capacity_ / 2; }

bool PhoneCommandLane::Dropped() {
  uint64_t skipped = 0;
  if (droppedLog_.Admit(skipped)) {
    CLOG(WARNING) << name_ << ": " << capacity_ << " commands wait already or the lane has stopped; one dropped"
                  << (skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " such lines left out before)");
  }
  return false;
}

void PhoneCommandLane::Stop() { worker_.Stop(); }
