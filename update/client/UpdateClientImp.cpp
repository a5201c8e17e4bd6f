#include "update/client/UpdateClientImp.h"

#include <cstring>

#include "update/client/ClientLog.h"
#include "update/protocol/ProtocolMessage.h"
#include "update/protocol/ServerClient.pb.h"
#include "update/protocol/UpdateCommands.h"

namespace {

using veskupdate::server::app::ConfirmMessage;
using veskupdate::server::app::UpdateMessage;

constexpr auto kRequestWait = std::chrono::seconds(100);
constexpr auto kConfirmWait = std::chrono::seconds(10);
// The callers' path and version buffers.
constexpr size_t kBufferSize = 260;
constexpr int kDeltaPackage = 2;
constexpr int kFullPackage = 1;

// A text goes into a caller's buffer only with its terminating zero inside the buffer.
bool Fits(const char* buffer, const std::string& text) {
  return buffer == nullptr || text.empty() || text.size() < kBufferSize;
}

}  // namespace

int UpdateClientImp::RequestUpdataInfo(const char* data, size_t length, const UpdateRequestResult& result) {
  return Call(Waiting::kRequest, std::string(data, length), UpdateCommands::UPDATE_CMD_APP_REQ, kRequestWait, result);
}

int UpdateClientImp::DoUpdate() {
  ConfirmMessage confirm;
  confirm.set_updateconfirm(true);
  confirm.set_appkey(appKey_);
  return Call(Waiting::kConfirm, ProtocolMessage::Serialize(confirm), UpdateCommands::UPDATE_CMD_CONFIRM,
              kConfirmWait, UpdateRequestResult());
}

int UpdateClientImp::Call(Waiting kind, const std::string& data, const char* command, std::chrono::seconds limit,
                          const UpdateRequestResult& result) {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_ != Waiting::kNone) {
      VULOG(ERROR) << "another call waits on this context";
      return 0;
    }
    generation = ++generation_;
    waiting_ = kind;
    if (kind == Waiting::kRequest) {
      requestAnswered_ = false;
    }
    outcome_ = 0;
    result_ = result;
  }
  // Registered before the send: an answer or a cancel that comes before the wait begins counts.
  const bool sent = SendData(data.data(), data.size(), command);
  std::unique_lock<std::mutex> lock(mutex_);
  const bool ended = sent && replied_.wait_for(lock, limit, [&] { return ended_ == generation; });
  if (!sent) {
    VULOG(ERROR) << "the message could not be sent";
  } else if (!ended) {
    VULOG(WARNING) << "no answer within " << limit.count() << " s";
  }
  const int outcome = ended ? outcome_ : 0;
  waiting_ = Waiting::kNone;
  result_ = UpdateRequestResult();
  return outcome;
}

bool UpdateClientImp::RequestAnswered() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestAnswered_;
}

void UpdateClientImp::CancelUpdate() {
  VULOG(INFO) << "Do Cancel Update";
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ != Waiting::kNone) {
    EndWait(0);
  }
}

void UpdateClientImp::ConnectionLost() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (waiting_ != Waiting::kNone) {
    VULOG(WARNING) << "the update service closed the connection; the waiting call fails";
    EndWait(0);
  }
}

void UpdateClientImp::HandleMessage(const std::string& command, const std::string& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (command == UpdateCommands::UPDATE_CMD_REP) {
    HandleUpdateRep(payload);
  } else if (command == UpdateCommands::UPDATE_CMD_CONFIRM_REP) {
    HandleUpdateConfirm(payload);
  } else {
    VULOG(WARNING) << "unknown command of " << command.size() << " bytes; the waiting call fails";
    if (waiting_ != Waiting::kNone) {
      EndWait(0);
    }
  }
}

void UpdateClientImp::HandleUpdateRep(const std::string& payload) {
  VULOG(INFO) << "Received update message, update message as follow: ";
  UpdateMessage message;
  if (!ProtocolMessage::Parse(payload, message)) {
    VULOG(ERROR) << "an update message that does not parse counts as none";
    updateExists_ = 0;
  } else if (message.updatecode() != UpdateMessage::UPDATE && message.updatecode() != UpdateMessage::FORCE_UPDATE) {
    VULOG(INFO) << "Application update non-exists.";
    updateExists_ = 0;
  } else if (waiting_ == Waiting::kRequest &&
             (!Fits(result_.path, message.updatefilename()) || !Fits(result_.version, message.updateversion()))) {
    VULOG(ERROR) << "the package path (" << message.updatefilename().size() << " bytes) or version ("
                 << message.updateversion().size() << " bytes) does not fit " << kBufferSize
                 << " bytes; the answer counts as none";
    updateExists_ = 0;
  } else {
    VULOG(INFO) << "Application update exists.";
    updateExists_ = 1;
    if (waiting_ == Waiting::kRequest) {
      WriteResult(message.updatefilename(), message.updatefiletype(), message.updateversion());
    }
  }
  if (waiting_ == Waiting::kRequest) {
    requestAnswered_ = true;
    EndWait(updateExists_);
  } else {
    VULOG(WARNING) << "no request waits for the update message; nothing written";
  }
}

void UpdateClientImp::WriteResult(const std::string& path, int fileType, const std::string& version) {
  if (result_.path != nullptr) {
    if (!path.empty()) {
      std::memcpy(result_.path, path.c_str(), path.size() + 1);
      VULOG(INFO) << "Application update package path: " << path;
    } else {
      VULOG(WARNING) << "Application update package path empty.";
    }
  }
  if (result_.packageType != nullptr) {
    if (fileType == UpdateMessage::DELTA) {
      *result_.packageType = kDeltaPackage;
      VULOG(INFO) << "Application update package type: delta.";
    } else if (fileType == UpdateMessage::INSTALLER) {
      *result_.packageType = kFullPackage;
      VULOG(INFO) << "Application update package type: total.";
    }
  }
  if (result_.version != nullptr) {
    if (!version.empty()) {
      std::memcpy(result_.version, version.c_str(), version.size() + 1);
      VULOG(INFO) << "Application update package version" << version;
    } else {
      VULOG(WARNING) << "Application update package version empty.";
    }
  }
}

void UpdateClientImp::HandleUpdateConfirm(const std::string& payload) {
  VULOG(INFO) << "Received confirm message. confirm message as follow: ";
  ConfirmMessage message;
  if (!ProtocolMessage::Parse(payload, message)) {
    VULOG(ERROR) << "a confirm message that does not parse counts as declined";
    confirmResult_ = 0;
  } else {
    confirmResult_ = message.updateconfirm() ? 1 : 0;
    VULOG(INFO) << "Application receive update confirm. ";
  }
  if (waiting_ == Waiting::kConfirm) {
    EndWait(confirmResult_);
  } else {
    VULOG(WARNING) << "no confirm waits for the confirm message";
  }
}

void UpdateClientImp::EndWait(int outcome) {
  outcome_ = outcome;
  ended_ = generation_;
  waiting_ = Waiting::kNone;
  result_ = UpdateRequestResult();
  replied_.notify_all();
}
