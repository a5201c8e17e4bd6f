#include "companions/whiteboard/VNRemoteProtocolHandler.h"

#include <json/json.h>

#include <string>
#include <vector>

#include "companions/whiteboard/VNController.h"
#include "core/notify/Singleton.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"

namespace {

Json::Value RemoteMessage(int cmd) {
  Json::Value message(Json::objectValue);
  message["act"] = 15;
  message["cmd"] = cmd;
  return message;
}

// The phone's list message: `entries` as objects of an "id" and the text member `name`; null when empty.
template <class Entry>
Json::Value RemoteList(int cmd, const std::vector<Entry>& entries, const char* name, std::string Entry::*text) {
  Json::Value message = RemoteMessage(cmd);
  message["params"] = Json::Value();
  for (const Entry& entry : entries) {
    Json::Value item(Json::objectValue);
    item["id"] = entry.id;
    item[name] = entry.*text;
    message["params"].append(item);
  }
  return message;
}

// A member of the phone's command; `fallback` when it is missing or not a number.
int RemoteMember(const Json::Value& command, const char* member, int fallback) {
  int value = fallback;
  MemberInt(command, member, value);
  return value;
}

}  // namespace

PhoneFeature::Claims VNRemoteProtocolHandler::Takes() const { return {{{15, {}}}, {}}; }

void VNRemoteProtocolHandler::OnJsonCommand(const ZLJsonPacket& packet) { ProcessCommand(packet); }

VNController& VNRemoteProtocolHandler::Whiteboard() {
  VNController* whiteboard = whiteboard_.load();
  return whiteboard != nullptr ? *whiteboard : *Singleton<VNController>::Instance();
}

void VNRemoteProtocolHandler::ProcessCommand(const ZLJsonPacket& packet) {
  const Json::Value& command = packet.Value();
  const int cmd = packet.GetCmd();
  const int mode = RemoteMember(command, "mode", 0);
  const int index = RemoteMember(command, "index", 1);
  const int params = RemoteMember(command, "params", 0);
  CLOG(INFO) << "whiteboard remote cmd " << cmd << " mode " << mode;
  VNController& vn = Whiteboard();
  bool sent = true;
  switch (cmd) {
    case 1:
      ReportRemoteState();
      return;
    case 2:
      SendStudents();
      return;
    case 3:
      sent = vn.SendRequest321(mode);
      if (sent && mode == 4) {
        SendMax();
        return;
      }
      break;
    case 4:
      sent = vn.SendRequest322(mode);
      break;
    case 5:
      sent = vn.SendRequest323(mode, RemoteMember(command, "count", 1), params);
      break;
    case 6:
      sent = vn.SendRequest324(mode);
      break;
    case 7:
      if (mode >= 0 && mode <= 2) {
        sent = vn.SendRequest341(mode, 0, index);
      } else if (mode == 5) {
        sent = vn.SendRequest334(mode);
      }
      break;
    case 8:
      SendSolutions(mode, index);
      return;
    case 9:
      sent = vn.SendRequest333(mode, index, MemberText(command, "params"));
      break;
    case 10:
      sent = vn.SendRequest341(mode, params, 0);
      break;
    case 11:
      sent = vn.SendRequest343(mode, params);
      break;
    case 21:
      if (mode >= 0 && mode <= 2) {
        sent = vn.SendRequest342(mode, 0);
      }
      break;
    default:
      return;
  }
  if (!sent) {
    ReportRemoteState();
  }
}

void VNRemoteProtocolHandler::ReportRemoteState() {
  int state = 0;
  int version = 0;
  Whiteboard().GetRemoteState(state, version);
  SendRemoteStateToPhone(state, version);
}

void VNRemoteProtocolHandler::SendMax() {
  int max = 0;
  if (!Whiteboard().QueryMax(max)) {
    ReportRemoteState();
    return;
  }
  Json::Value message = RemoteMessage(201);
  message["max"] = max;
  Phone().SendToPhone(message);
}

void VNRemoteProtocolHandler::SendStudents() {
  std::vector<StudentInfo> students;
  if (!Whiteboard().QueryStudents(students)) {
    ReportRemoteState();
    return;
  }
  Phone().SendToPhone(RemoteList(102, students, "name", &StudentInfo::name));
}

void VNRemoteProtocolHandler::SendSolutions(int mode, int index) {
  std::vector<SolutionInfo> solutions;
  if (!Whiteboard().QuerySolutions(mode, index, solutions)) {
    ReportRemoteState();
    return;
  }
  Json::Value message = RemoteList(108, solutions, "answer", &SolutionInfo::answer);
  message["index"] = index;
  Phone().SendToPhone(message);
}

void VNRemoteProtocolHandler::SendRemoteStateToPhone(int state, int version) {
  Json::Value message = RemoteMessage(101);
  message["state"] = state;
  message["version"] = version;
  Phone().SendToPhone(message);
}

void VNRemoteProtocolHandler::OnUnaskedRemoteState(int whiteboardState) {
  if (whiteboardState == 1) {
    return;
  }
  Json::Value message = RemoteMessage(101);
  message["state"] = whiteboardState == 2 ? 4 : 3;
  message["version"] = 0;
  // The whiteboard link's thread must not wait for the phone.
  Phone().AsyncSendToPhone(message);
}
