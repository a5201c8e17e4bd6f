#include "phone/link/dispatch/PhoneCommandLane.h"

#include <utility>
#include <vector>

#include "core/utils/JsonText.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/DatagramScope.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

PhoneCommandLane::PhoneCommandLane(std::string name, std::size_t capacity, DatagramAllowance::Now now)
    : name_(std::move(name)), capacity_(capacity), now_(std::move(now)) {
  worker_.Start(&commands_, 1, [this](LaneQueue::Command& command) { Run(command); });
}

PhoneCommandLane::~PhoneCommandLane() { Stop(); }

bool PhoneCommandLane::Post(const ZLJsonPacket& packet, std::function<void(const ZLJsonPacket&)> handle) {
  LaneQueue::Command command;
  command.run = [packet, handle = std::move(handle)] { handle(packet); };
  command.datagram = packet.IsDatagram();
  if (command.datagram) {
    // Members come in order, so two datagrams that say the same have the same key.
    command.key = OneLineJson(packet.Value());
  }
  const std::size_t room = command.datagram ? capacity_ / 2 : capacity_;
  return Admit(std::move(command), room);
}

bool PhoneCommandLane::Post(const CommandPacket& packet, std::function<void(const CommandPacket&)> handle) {
  // Dropped before the copy when half the room is taken.
  if ((packet.IsDatagram() ? datagramsUndone_ : undone_).load() >= capacity_ / 2) return Dropped("no room");
  // The packet owns its bytes alone: the copy is made from its type byte and payload.
  std::vector<uint8_t> bytes(1, static_cast<uint8_t>(packet.Type()));
  if (packet.Payload() != nullptr && packet.Length() > 0) {
    bytes.insert(bytes.end(), packet.Payload(), packet.Payload() + packet.Length());
  }
  auto copy = std::make_shared<CommandPacket>(bytes.data(), static_cast<int32_t>(bytes.size()));
  copy->SetPeerIp(packet.GetPeerIp());
  copy->SetLocalIp(packet.GetLocalIp());
  copy->SetConnection(packet.Connection());
  LaneQueue::Command command;
  command.datagram = packet.IsDatagram();
  command.bytes = true;
  if (command.datagram) {
    command.key.assign(bytes.begin(), bytes.end());
  }
  command.run = [copy, handle = std::move(handle)] { handle(*copy); };
  return Admit(std::move(command), capacity_ / 2);
}

bool PhoneCommandLane::Post(Command command) {
  LaneQueue::Command own;
  own.run = std::move(command);
  return Admit(std::move(own), capacity_);
}

bool PhoneCommandLane::Admit(LaneQueue::Command command, std::size_t room) {
  std::atomic<std::size_t>& undone = command.datagram ? datagramsUndone_ : undone_;
  if (undone.fetch_add(1) >= room) {
    --undone;
    return Dropped("no room");
  }
  const bool datagram = command.datagram;
  if (commands_.Push(std::move(command))) return true;
  --undone;
  return Dropped(datagram ? "a repeat of a waiting datagram, or the lane has stopped" : "the lane has stopped");
}

void PhoneCommandLane::Run(LaneQueue::Command& command) {
  if (!command.datagram) {
    command.run();
    --undone_;
    return;
  }
  DatagramAllowance& allowance = command.bytes ? byteDatagrams_ : jsonDatagrams_;
  const auto start = now_();
  if (allowance.Allows(start)) {
    DatagramScope scope;
    command.run();
    const auto end = now_();
    allowance.Charge(end - start, end);
  } else {
    Dropped("the datagrams' allowance is spent");
  }
  --datagramsUndone_;
}

bool PhoneCommandLane::Dropped(const char* why) {
  uint64_t skipped = 0;
  if (droppedLog_.Admit(skipped)) {
    CLOG(WARNING) << name_ << ": a command dropped, " << why
                  << (skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " such lines left out before)");
  }
  return false;
}

void PhoneCommandLane::Stop() { worker_.Stop(); }
