// Short exchanges with the whiteboard program on 127.0.0.1:3123: greeting, at most one request,
// goodbye, each a LocalFrame.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/net/LocalFrame.h"
#include "core/net/SocketAll.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "phone/features/netmgr/StreamUnit.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "platform/log/Log.h"
#include "platform/net/LoopbackPeer.h"

namespace {

constexpr int kGreetingId = 1;
constexpr int kGoodbyeId = 2;
constexpr int kCanBeUsedId = 21;
constexpr int kCanBeUsedAnswerId = 20;
constexpr int kAnswerWaitMs = 2000;
constexpr int kClosePauseMs = 100;
// An answer is a short JSON object; a longer length field is refused before reading.
constexpr uint32_t kMaxAnswerLength = 4096;

void SendFrame(int socket, int id, const Json::Value& value) {
  const std::string text = StyledJson(value);
  const std::vector<char> frame = LocalFrame::Encode(id, text.data(), text.size());
  SendAll(socket, frame.data(), frame.size());
}

Json::Value Paras(std::initializer_list<std::string> texts) {
  Json::Value value;
  value["Paras"] = Json::Value(Json::arrayValue);
  for (const std::string& text : texts) {
    value["Paras"].append(text);
  }
  return value;
}

void SendGreeting(int socket) {
  SendFrame(socket, kGreetingId,
            Paras({"Corvane", CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true))}));
}

void SayGoodbyeAndClose(int socket) {
  SendFrame(socket, kGoodbyeId, Paras({}));
  std::this_thread::sleep_for(std::chrono::milliseconds(kClosePauseMs));
  ::close(socket);
}

// The number in the answer to request 21; 0 for no answer, another id or anything unreadable.
int ReadCanBeUsedAnswer(int socket) {
  timeval timeout{kAnswerWaitMs / 1000, (kAnswerWaitMs % 1000) * 1000};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  uint8_t head[LocalFrame::kHeadSize];
  if (!ReceiveAll(socket, head, sizeof head)) {
    return 0;
  }
  const uint32_t length = LocalFrame::ReadUint32(head);
  if (length < LocalFrame::kIdSize || length > kMaxAnswerLength) {
    return 0;
  }
  std::vector<uint8_t> body(length);
  if (!ReceiveAll(socket, body.data(), body.size())) {
    return 0;
  }
  if (static_cast<int>(LocalFrame::ReadUint32(body.data())) != kCanBeUsedAnswerId) {
    return 0;
  }
  Json::Value value;
  const char* begin = reinterpret_cast<const char*>(body.data()) + LocalFrame::kIdSize;
  if (!ParseJsonText(begin, reinterpret_cast<const char*>(body.data()) + body.size(), value) || !value.isObject() || !value["Paras"].isArray() || value["Paras"].empty()) {
    return 0;
  }
  const Json::Value& first = value["Paras"][0];
  if (!first.isString() && !first.isNumeric()) {
    return 0;
  }
  const std::string text = first.isString() ? first.asString() : first.toStyledString();
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || errno != 0 || number < INT32_MIN || number > INT32_MAX) {
    return 0;
  }
  return static_cast<int>(number);
}

}  // namespace

int ZLNetworkManager::ConnectVeskNote() {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(veskNotePort_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  // The exchanges hand over picture paths: only the teacher's own program, or root's, gets them.
  sockaddr_in local{};
  socklen_t size = sizeof local;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
      !platform::LoopbackPeer::IsTrustedTcpListener(address.sin_addr.s_addr, ntohs(address.sin_port),
                                                    local.sin_addr.s_addr, ntohs(local.sin_port))) {
    CLOG(WARNING) << "the listener on port " << ntohs(address.sin_port)
                  << " belongs to another user or closed at once; not used";
    ::close(socket);
    return -1;
  }
  return socket;
}

int ZLNetworkManager::CheckVeskNoteCanBeenUse() {
  const int socket = ConnectVeskNote();
  if (socket < 0) {
    return 0;
  }
  CLOG(INFO) << "Connect to vn.";
  SendGreeting(socket);
  SendFrame(socket, kCanBeUsedId, Paras({"Corvane"}));
  const int answer = ReadCanBeUsedAnswer(socket);
  CLOG(INFO) << (answer != 0 ? "VN can be used." : "VN can not be used.");
  SayGoodbyeAndClose(socket);
  return answer;
}

bool ZLNetworkManager::sendToVeskNoteWithAction(int action, const std::string& text) {
  const int socket = ConnectVeskNote();
  if (socket < 0) {
    return false;
  }
  CLOG(INFO) << "Connect to vn.";
  SendGreeting(socket);
  if (action != 0) {
    SendFrame(socket, action, Paras({text}));
  }
  CLOG(INFO) << "Send to action " << action << " to vn.";
  SayGoodbyeAndClose(socket);
  return true;
}

bool ZLNetworkManager::SendFilesToVeskNote(int id, const Json::Value& value) {
  const int socket = ConnectVeskNote();
  if (socket < 0) {
    return false;
  }
  SendGreeting(socket);
  if (id != 0) {
    SendFrame(socket, id, value);
  }
  SayGoodbyeAndClose(socket);
  return true;
}
