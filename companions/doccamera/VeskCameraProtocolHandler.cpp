#include "companions/doccamera/VeskCameraProtocolHandler.h"

#include <json/json.h>

#include <memory>

#include "companions/doccamera/VeskCameraController.h"
#include "core/notify/NotifyEvent.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

constexpr int kCameraHandshake = 1;
constexpr int kCameraHandshakeAnswer = 2;
constexpr int kCameraVersionAnswer = 12;
constexpr int kCameraInsertPictures = 50;
constexpr int kCameraInsertAnswer = 51;

const std::string& ProductName() {
  static const std::string name = CommonUtils::GetAppName();
  return name;
}

// The version answer's major number; false when the answer does not carry one as an integer.
bool CameraMajor(const Json::Value& answer, int& major) {
  if (!answer.isObject() || !answer["AppVersion"].isObject()) {
    return false;
  }
  const Json::Value& value = answer["AppVersion"]["_Major"];
  if (!value.isInt()) {
    return false;
  }
  major = value.asInt();
  return true;
}

}  // namespace

std::string VeskCameraProtocolHandler::BuildHandshake(const ParsedVersion& version) {
  Json::Value body(Json::objectValue);
  body["AppName"] = ProductName();
  Json::Value& numbers = body["AppVersion"];
  numbers["_Major"] = version.Number(0);
  numbers["_Minor"] = version.Number(1);
  numbers["_Build"] = version.Number(2);
  numbers["_Revision"] = version.Number(3);
  return StyledJson(body);
}

std::string VeskCameraProtocolHandler::BuildHandshake() {
  return BuildHandshake(ParsedVersion(CommonUtils::WideToUtf8(CommonUtils::GetAppProductVersion(true))));
}

void VeskCameraProtocolHandler::SendHandshake() { controller_->AsynSendData(kCameraHandshake, BuildHandshake()); }

void VeskCameraProtocolHandler::HandleProtocol(int id, const std::string& data) {
  CLOG(INFO) << "Receive Camera Data id:" << id << " data:" << data;
  Json::Value answer;
  if (!JsonTextReader::Parse(data, answer)) {
    return;
  }
  if (id == kCameraHandshakeAnswer) {
    CompleteWaiters(id, std::any());
    controller_->RequestAppVersion();
  } else if (id == kCameraVersionAnswer) {
    int major = 0;
    if (!CameraMajor(answer, major)) {
      CLOG(WARNING) << "version answer without an integer major number dropped";
      return;
    }
    CompleteWaiters(id, major);
    controller_->SetState(major);
  } else if (id == kCameraInsertAnswer) {
    if (!answer.isObject() || !answer["State"].isBool()) {
      CLOG(WARNING) << "insert answer without a boolean state dropped";
      return;
    }
    if (CompleteWaiters(id, answer["State"].asBool()) == 0) {
      CLOG(WARNING) << "insert answer with no hand-over waiting for it dropped";
    }
  }
}

bool VeskCameraProtocolHandler::RequestInsertPictures(const std::vector<std::string>& paths, long waitMs) {
  auto waiter = std::make_shared<NotifyEvent>();
  controller_->AddReplyWaiter(kCameraInsertAnswer, waiter);
  // Only this caller's waiter goes: another hand-over may be waiting for its own answer.
  if (!SendFilePaths(paths) || !waiter->Wait(waitMs)) {
    controller_->RemoveReplyWaiter(kCameraInsertAnswer, waiter);
    return false;
  }
  const std::any verdict = waiter->GetData();
  const bool* inserted = std::any_cast<bool>(&verdict);
  return inserted != nullptr && *inserted;
}

bool VeskCameraProtocolHandler::SendFilePaths(const std::vector<std::string>& paths) {
  Json::Value body(Json::objectValue);
  Json::Value& list = body["FilePaths"];
  list = Json::Value(Json::arrayValue);
  for (const std::string& path : paths) {
    list.append(path);
  }
  return controller_->SendData(kCameraInsertPictures, StyledJson(body));
}

std::size_t VeskCameraProtocolHandler::CompleteWaiters(int id, const std::any& value) {
  SimpleService::Waiters waiters;
  controller_->TakeReplyWaiters(id, waiters);
  for (const auto& waiter : waiters) {
    waiter->SetData(value);
    waiter->Notify();
  }
  return waiters.size();
}
