#include "phone/link/dispatch/ZLProtocolHandler.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "phone/link/dispatch/PhoneFeature.h"
#include "phone/link/dispatch/PhoneFeatureRegistry.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/DatagramScope.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

// The receive line has room for this many bytes; longer packets are logged in part.
constexpr int kLoggedBytes = 170;

// Byte commands are routed by their first byte's high four bits: the session (0x0), input (0x9 to
// 0xB), the presenter's pointer (0xC), the annotation pen (0xD, 0xE) and the picture show and
// viewer (0xF). Other first bytes are dropped without a word.
constexpr bool kRoutedByteGroups[16] = {true,  false, false, false, false, false, false, false,
                                        false, true,  true,  true,  true,  true,  true,  true};

// Input commands (first byte 0x90 to 0xBF) carry key strokes: only their first byte is shown.
bool IsInputCommand(const CommandPacket& packet) {
  return packet.Length() > 0 && packet.Payload()[0] >= 0x90 && packet.Payload()[0] <= 0xBF;
}

std::string HexLine(const CommandPacket& packet) {
  const int limit = IsInputCommand(packet) ? 1 : kLoggedBytes;
  const int shown = packet.Length() < limit ? packet.Length() : limit;
  std::string line;
  line.reserve(shown * 3 + 32);
  char hex[4];
  for (int i = 0; i < shown; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", packet.Payload()[i]);
    line += hex;
  }
  if (shown < packet.Length()) {
    line += "... (" + std::to_string(packet.Length()) + " bytes)";
  }
  return line;
}

// The phone's JSON commands are logged cut to this many characters.
constexpr std::size_t kShownTextChars = 512;

std::string LeftOut(uint64_t skipped, const char* what = "byte commands") {
  return skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " " + what + " left out before)";
}

// A received command on one line, passwords and typed text left out.
std::string OneLine(const Json::Value& value) { return OneLineJson(RedactedPacketForLog(value)); }

bool IsFromPhone(PhoneLink& link, Ipv4Address peer) {
  const Ipv4Address phone = link.ClientIp();
  return !phone.IsUnspecified() && peer == phone && link.IsClientConnected();
}

}  // namespace

ZLProtocolHandler::ZLProtocolHandler(const PhoneFeatureRegistry& registry) : registry_(registry) {}

PacketLane ZLProtocolHandler::Sort(const ReceivedPacket& entry) {
  PhoneLink& link = registry_.Link();
  if (IsFromPhone(link, entry.peerIp)) {
    // The phone's heartbeat counts as it comes in: the worker it waits for may be held by commands
    // to a slow presentation application for longer than the silence that lets a phone go.
    if (entry.length >= 2 && entry.data[0] == CommandPacket::kByteCommand &&
        entry.data[1] == CommandPacket::kHeartbeat) {
      link.UpdateLastBeat();
    }
    return PacketLane::kPhone;
  }
  // The type byte leads the bytes; the payload is what follows it.
  const int32_t type = entry.length > 0 ? static_cast<int32_t>(entry.data[0]) : int32_t{CommandPacket::kInvalid};
  if (DropsStrangersText(false, type, entry.length - 1, entry.peerIp)) {
    return PacketLane::kDropped;
  }
  return PacketLane::kOthers;
}

int ZLProtocolHandler::ProcessPacket(const CommandPacket& packet) {
  // What a datagram's command makes the link do is bounded: anyone may send one.
  const DatagramScope scope(packet.IsDatagram());
  // Anyone may send packets: only the logged-in phone's are logged whole.
  const bool fromPhone = IsFromPhone(registry_.Link(), packet.GetPeerIp());
  if (DropsStrangersText(fromPhone, packet.Type(), packet.Length(), packet.GetPeerIp())) {
    return 0;
  }
  if (packet.Type() == CommandPacket::kByteCommand) {
    // The phone streams pointer, pen and input bytes many times a second, and its heartbeat every
    // few seconds, which tells nothing the session's start and end do not.
    uint64_t skipped = 0;
    const bool heartbeat = packet.Length() >= 1 && packet.Payload()[0] == CommandPacket::kHeartbeat;
    if (!fromPhone) {
      strangerLog_.Write("Receive from " + packet.PeerIpText() + ": ", [&packet] { return HexLine(packet); });
    } else if (!heartbeat && phoneBytesLog_.Admit(skipped)) {
      CLOG(INFO) << "Receive " << HexLine(packet) << LeftOut(skipped);
    }
    ProcessBytePacket(packet);
  } else if (packet.Type() == CommandPacket::kJsonCommand) {
    Json::Value value = ZLJsonPacket::Parse(packet.Payload(), packet.Length());
    // Like byte commands, the phone's JSON commands can come in floods (and anyone may put the
    // phone's address on a datagram): a line a second each for those over TCP and for datagrams.
    uint64_t skipped = 0;
    if (!fromPhone) {
      strangerLog_.Write("Receive Json Packet from " + packet.PeerIpText() + ":",
                         [&value] { return OneLine(value); });
    } else if ((packet.IsDatagram() ? phoneDatagramTextLog_ : phoneTextLog_).Admit(skipped)) {
      CLOG(INFO) << "Receive Json Packet from " << packet.PeerIpText() << (packet.IsDatagram() ? " (datagram)" : "")
                 << ": " << StrangerPacketLog::Shorten(OneLine(value), kShownTextChars)
                 << LeftOut(skipped, "JSON commands");
    }
    ZLJsonPacket json(std::move(value), packet);
    ProcessJsonPacket(json);
    json.Release();
  } else {
    strangerLog_.Write("dropped packet of unknown type from " + packet.PeerIpText());
  }
  return 0;
}

bool ZLProtocolHandler::DropsStrangersText(bool fromPhone, int32_t type, int32_t length, Ipv4Address peer) {
  if (fromPhone || type != CommandPacket::kJsonCommand || length <= kStrangerTextLimit) {
    return false;
  }
  strangerLog_.Write("dropped a text of " + std::to_string(length) + " bytes from " + peer.ToString() +
                     " unparsed: longer than any command of a sender not logged in");
  return true;
}

int ZLProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  PhoneLink& link = registry_.Link();
  const Ipv4Address peer = packet.GetPeerIp();
  uint64_t skipped = 0;
  if (packet.Length() < 1) {
    if (droppedBytesLog_.Admit(skipped)) {
      CLOG(WARNING) << "byte command without a command byte from " << peer << ", dropped" << LeftOut(skipped);
    }
    return 0;
  }
  const uint8_t code = packet.Payload()[0];
  const Ipv4Address phone = link.ClientIp();
  if (phone.IsUnspecified() || peer != phone) {
    // A stranger's heartbeat is dropped silently; anything else asks it to log in.
    if (code != CommandPacket::kHeartbeat) {
      link.ReplyNotConnected(peer, packet.GetLocalIp());
    }
    return -1;
  }
  if (!kRoutedByteGroups[code >> 4]) {
    return 0;
  }
  PhoneFeature* feature = registry_.ForByte(code);
  if (feature == nullptr) {
    if (droppedBytesLog_.Admit(skipped)) {
      LOG(WARNING) << "no handler bound for byte command " << static_cast<int>(code) << LeftOut(skipped);
    }
    return 0;
  }
  feature->OnByteCommand(packet);
  return 0;
}

int ZLProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  PhoneLink& link = registry_.Link();
  const int act = packet.GetAct();
  const int cmd = packet.GetCmd();
  const Ipv4Address peer = packet.GetPeerIp();
  const bool fromPhone = IsFromPhone(link, peer);
  const bool sessionCommand = act == 1 && cmd >= 0 && cmd < 5;
  if (!fromPhone && !sessionCommand) {
    link.ReplyNotConnected(peer, packet.GetLocalIp());
    strangerLog_.Write("disconnect, so return!!");
    return -1;
  }
  if (act < 1 || act > 15) {
    return 0;
  }
  if (act == 10 && cmd >= 0 && cmd <= 2) {
    LaserPointerHandler(packet);
  } else if (PhoneFeature* feature = registry_.ForJson(act, cmd)) {
    feature->OnJsonCommand(packet);
  } else if (uint64_t skipped = 0; unboundTextLog_.Admit(skipped)) {
    LOG(WARNING) << "no handler bound for act " << act << " cmd " << cmd << LeftOut(skipped, "such commands");
  }
  if (act == 1) {
    return 0;  // the login sets the heartbeat itself
  }
  link.UpdateLastBeat();
  return 0;
}

void ZLProtocolHandler::LaserPointerHandler(const ZLJsonPacket& packet) {
  int cursor = 0;
  MemberInt(packet.Value(), "cursor", cursor);
  // The pen's commands may come many a second (and from anyone who writes the phone's address).
  if (uint64_t skipped = 0; laserLog_.Admit(skipped)) {
    CLOG(INFO) << "LaserPointerHandler type=" << packet.GetCmd() << LeftOut(skipped, "laser pen commands");
    CLOG(INFO) << "LaserPointerHandler CursorPos=" << cursor;
  }
  if (PhoneFeature* feature = registry_.ForJson(10, packet.GetCmd())) {
    feature->OnJsonCommand(packet);
  } else {
    LOG(WARNING) << "no handler bound for the laser pen";
  }
}
