#include "phone/dispatch/ZLProtocolHandler.h"

#include <array>
#include <cstdio>
#include <limits>
#include <string>

#include "phone/packet/CommandPacket.h"
#include "phone/packet/JsonText.h"
#include "phone/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"

namespace {

using Targets = ProtocolTargets;
using JsonRoute = void (*)(const Targets&, const ZLJsonPacket&);
using ByteRoute = void (*)(const Targets&, const CommandPacket&);

// The receive line has room for this many bytes; longer packets are logged in part.
constexpr int kLoggedBytes = 170;

// A host may leave targets unbound; such a command is dropped with a line in the log.
template <class Function, class... Args>
void Call(const Function& function, const char* name, Args&&... args) {
  if (!function) {
    LOG(WARNING) << "no handler bound for " << name;
    return;
  }
  function(std::forward<Args>(args)...);
}

float FloatMember(const Json::Value& value, const char* name, float fallback) {
  const Json::Value& member = value[name];
  return member.isNumeric() ? member.asFloat() : fallback;
}

int IntMember(const Json::Value& value, const char* name) {
  const Json::Value& member = value[name];
  if (member.isInt()) {
    return member.asInt();
  }
  if (member.isDouble() && member.asDouble() >= std::numeric_limits<int>::min() &&
      member.asDouble() <= std::numeric_limits<int>::max()) {
    return static_cast<int>(member.asDouble());
  }
  return 0;
}

// Act 4 commands that the whiteboard program carries out, whatever program is in front.
bool IsWhiteboardSlideCommand(int cmd) {
  return cmd == 9 || cmd == 10 || cmd == 11 || cmd == 19 || cmd == 41 || cmd == 44 || cmd == 45;
}

void LaserPointer(const Targets& t, const ZLJsonPacket& p) {
  const int cmd = p.GetCmd();
  const int cursor = IntMember(p.Value(), "cursor");
  CLOG(INFO) << "LaserPointerHandler type=" << cmd;
  CLOG(INFO) << "LaserPointerHandler CursorPos=" << cursor;
  if (cmd == 0) {
    Call(t.laserOpen, "laser open", cursor);
    Call(t.laserSetCursor, "laser cursor", cursor);
  } else if (cmd == 1) {
    Call(t.laserSetCursor, "laser cursor", cursor);
  } else if (cmd == 2) {
    Call(t.laserClose, "laser close");
  }
}

void PresenterTools(const Targets& t, const ZLJsonPacket& p) {
  const Json::Value& value = p.Value();  // an object: "act" was read from it
  switch (p.GetCmd()) {
    case 0:
    case 1:
    case 2:
      LaserPointer(t, p);
      break;
    case 10:
    case 11:
      Call(t.spotlight, "spotlight", p);
      break;
    case 20:
      Call(t.magnifierStart, "magnifier start", FloatMember(value, "ratio", 2.0f));
      break;
    case 21:
      if (value.isMember("center_x")) {
        Call(t.magnifierZoom, "magnifier zoom", FloatMember(value, "times", 0.0f), IntMember(value, "center_x"),
             IntMember(value, "center_y"));
      }
      break;
    case 22:
      Call(t.magnifierStop, "magnifier stop");
      break;
    case 23: {
      const Json::Value& status = value["status"];
      if (!status.isBool() && !status.isNumeric()) {
        CLOG(WARNING) << "mask command without a status";
      } else if (status.asBool()) {
        Call(t.maskClose, "mask close");
      } else {
        Call(t.maskShow, "mask show");
      }
      break;
    }
    default:
      break;
  }
}

const std::array<JsonRoute, 16>& ActTable() {
  static const std::array<JsonRoute, 16> table = {
      nullptr,
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.session, "act 1", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.input, "act 2", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.screenMirror, "act 3", p); },
      [](const Targets& t, const ZLJsonPacket& p) {
        if (IsWhiteboardSlideCommand(p.GetCmd())) {
          Call(t.whiteboardSlide, "act 4 whiteboard", p);
        } else {
          Call(t.slideShow, "act 4", p);
        }
      },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.fileAction, "act 5", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.annotation, "act 6", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.recorder, "act 7", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.spotlight, "act 8", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.pictureShow, "act 9", p); },
      PresenterTools,
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.pictureViewer, "act 11", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.fileTransfer, "act 12", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.airPlay, "act 13", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.androidMirror, "act 14", p); },
      [](const Targets& t, const ZLJsonPacket& p) { Call(t.whiteboardRemote, "act 15", p); },
  };
  return table;
}

uint16_t BigEndian16(const uint8_t* bytes) { return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]); }

void PictureBytes(const Targets& t, const CommandPacket& p) {
  const uint8_t code = p.Payload()[0];
  if (code >= 0xF1 && code <= 0xF3) {
    if (p.Length() < 5) {
      CLOG(WARNING) << "picture pen command without its point, dropped";
      return;
    }
    const int x = BigEndian16(p.Payload() + 1);
    const int y = BigEndian16(p.Payload() + 3);
    if (code == 0xF1) {
      Call(t.pictureTouchDown, "picture pen down", x, y);
    } else if (code == 0xF2) {
      Call(t.pictureTouchMove, "picture pen move", x, y);
    } else {
      Call(t.pictureTouchUp, "picture pen up", x, y);
    }
  } else if (code >= 0xF4 && code <= 0xF9) {
    Call(t.pictureViewerBytes, "picture viewer bytes", p);
  }
}

// Indexed by the first byte's high four bits.
const std::array<ByteRoute, 16>& ByteTable() {
  static const ByteRoute session = [](const Targets& t, const CommandPacket& p) {
    Call(t.sessionBytes, "session bytes", p);
  };
  static const ByteRoute input = [](const Targets& t, const CommandPacket& p) {
    Call(t.inputBytes, "input bytes", p);
  };
  static const ByteRoute presenter = [](const Targets& t, const CommandPacket& p) {
    Call(t.presenterBytes, "presenter bytes", p);
  };
  static const ByteRoute annotation = [](const Targets& t, const CommandPacket& p) {
    Call(t.annotationBytes, "annotation bytes", p);
  };
  static const std::array<ByteRoute, 16> table = {
      session, nullptr, nullptr,    nullptr,    nullptr,    nullptr, nullptr, nullptr,
      nullptr, input,   input,      input,      presenter,  annotation, annotation, PictureBytes,
  };
  return table;
}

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

bool IsFromPhone(const Targets& targets, const std::string& peer) {
  const std::string phone = targets.clientIp ? targets.clientIp() : std::string();
  return !phone.empty() && peer == phone && targets.isClientConnected && targets.isClientConnected();
}

}  // namespace

ZLProtocolHandler::ZLProtocolHandler(ProtocolTargets targets)
    : targets_(std::make_shared<const ProtocolTargets>(std::move(targets))) {}

void ZLProtocolHandler::ReplaceTargets(ProtocolTargets targets) {
  std::atomic_store(&targets_, std::shared_ptr<const ProtocolTargets>(
                                   std::make_shared<const ProtocolTargets>(std::move(targets))));
}

std::shared_ptr<const ProtocolTargets> ZLProtocolHandler::Targets() const { return std::atomic_load(&targets_); }

int ZLProtocolHandler::ProcessPacket(const CommandPacket& packet) {
  // Anyone may send packets: only the logged-in phone's are logged whole.
  const bool fromPhone = IsFromPhone(*Targets(), packet.PeerIpText());
  if (packet.Type() == CommandPacket::kByteCommand) {
    if (fromPhone) {
      CLOG(INFO) << "Receive " << HexLine(packet);
    } else {
      strangerLog_.Write("Receive from " + packet.PeerIpText() + ": ", HexLine(packet));
    }
    ProcessBytePacket(packet);
  } else if (packet.Type() == CommandPacket::kJsonCommand) {
    const Json::Value value = ZLJsonPacket::Parse(packet.Payload(), packet.Length());
    if (fromPhone) {
      CLOG(INFO) << "Receive Json Packet from " << packet.PeerIpText() << ":"
                 << RedactedPacketForLog(value).toStyledString();
    } else {
      Json::StreamWriterBuilder oneLine;
      oneLine["indentation"] = "";
      strangerLog_.Write("Receive Json Packet from " + packet.PeerIpText() + ":",
                         Json::writeString(oneLine, RedactedPacketForLog(value)));
    }
    ZLJsonPacket json(value, packet);
    ProcessJsonPacket(json);
    json.Release();
  } else {
    strangerLog_.Write("dropped packet of unknown type from " + packet.PeerIpText(), std::string());
  }
  return 0;
}

int ZLProtocolHandler::ProcessBytePacket(const CommandPacket& packet) {
  const std::shared_ptr<const ProtocolTargets> targets = Targets();
  const std::string peer = packet.PeerIpText();
  if (packet.Length() < 1) {
    CLOG(WARNING) << "byte command without a command byte from " << peer << ", dropped";
    return 0;
  }
  const uint8_t code = packet.Payload()[0];
  const std::string phone = targets->clientIp ? targets->clientIp() : std::string();
  if (phone.empty() || peer != phone) {
    // A stranger's heartbeat is dropped silently; anything else asks it to log in.
    if (code != 0x00) {
      Call(targets->replyNotConnected, "not-connected reply", peer, packet.LocalIpText());
    }
    return -1;
  }
  const ByteRoute route = ByteTable()[code >> 4];
  if (route != nullptr) {
    route(*targets, packet);
  }
  return 0;
}

int ZLProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  const std::shared_ptr<const ProtocolTargets> targets = Targets();
  const int act = packet.GetAct();
  const int cmd = packet.GetCmd();
  const std::string peer = packet.PeerIpText();
  const bool fromPhone = IsFromPhone(*targets, peer);
  const bool sessionCommand = act == 1 && cmd >= 0 && cmd < 5;
  if (!fromPhone && !sessionCommand) {
    Call(targets->replyNotConnected, "not-connected reply", peer, packet.LocalIpText());
    strangerLog_.Write("disconnect, so return!!", std::string());
    return -1;
  }
  if (act < 1 || act > 15) {
    return 0;
  }
  ActTable()[act](*targets, packet);
  if (act == 1) {
    return 0;  // the login sets the heartbeat itself
  }
  Call(targets->updateLastBeat, "heartbeat refresh");
  return 0;
}

void ZLProtocolHandler::LaserPointerHandler(const ZLJsonPacket& packet) { LaserPointer(*Targets(), packet); }
