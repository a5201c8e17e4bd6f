#include "core/ipc/ZLCommandHandler.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <thread>

#include "core/utils/CommonUtils.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

constexpr std::uint32_t kChunkSize = 1024;

}  // namespace

ZLCommandHandler::ZLCommandHandler(const std::wstring& pipeName) : IPCClient(kChunkSize), pipeName_(pipeName) {}

ZLCommandHandler::~ZLCommandHandler() = default;

bool ZLCommandHandler::InitConnection() {
  const std::string name = CommonUtils::WideToUtf8(pipeName_);
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(connectPauseMs_));
    if (Connect(pipeName_) == kSuccess) {
      CLOG(INFO) << "Access pipe successfully, name is " << name;
      return true;
    }
  }
  CLOG(WARNING) << "Access pipe failed, name is " << name;
  return false;
}

bool ZLCommandHandler::IsValid() const { return IsCurrentPipeValid(); }

int ZLCommandHandler::SendCommand(const Json::Value& value) {
  if (!IsValid()) {
    CLOG(WARNING) << "Pipe is invalid";
    return kOpenFailed;
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  const std::string text = Json::writeString(builder, value);
  return WriteBytes(text.data(), text.size());
}

int ZLCommandHandler::SendExit() {
  if (!IsValid()) {
    CLOG(WARNING) << "Pipe is invalid";
    return kOpenFailed;
  }
  return WriteInt(0);
}

bool ZLCommandHandler::GetResponse(Json::Value& value) {
  if (ReadMessage() != kSuccess) {
    CLOG(WARNING) << "ipc read message failed, link disconnect";
    Close();
    return false;
  }
  const IPCMessage& message = Message();
  if (message.type != IPCMessage::kBytesType) {
    value = Json::Value(Json::nullValue);
    return true;
  }
  const char* begin = message.buffer.data();
  if (!JsonTextReader::Parse(begin, begin + message.ContentLength(), value)) {
    CLOG(WARNING) << "reply is not JSON";
  }
  return true;
}
