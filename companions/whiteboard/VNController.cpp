#include "companions/whiteboard/VNController.h"

#include <list>
#include <utility>

#include "core/notify/NotifyEvent.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

const AppVersion kDefaultProtocolVersion(1, 0, 0, 0);
const AppVersion kVersion3(3, 0, 0, 0);
const AppVersion kLevel2ProtocolVersion(2, 0, 0, 0);
const AppVersion kRequest80Floor(5, 1, 8, 55821);

template <class T>
const T* VnPayload(const std::any& payload) {
  return std::any_cast<T>(&payload);
}

}  // namespace

int ParseVNMajorVersion(const AppVersion& version) {
  if (version.IsNull()) {
    return 0;
  }
  if (version <= kVersion3) {
    return 3;
  }
  return version.Major() == 5 ? 5 : 0;
}

VNController::VNController() : VNController(kPort, Timing()) {}

VNController::VNController(std::uint16_t port, Timing timing) : SimpleService(port, "VN"), timing_(timing) {
  RegisterHandler(3, [this](const std::any& payload) { OnProtocolVersion(payload); });
  RegisterHandler(52, [this](const std::any& payload) { OnActiveParam(payload); });
  RegisterHandler(20, [this](const std::any& payload) { OnAvailability(payload); });
  RegisterHandler(58, [this](const std::any& payload) { OnRemoteState(payload); });
  RegisterHandler(81, [this](const std::any& payload) { OnCoursewareState(payload); });
  RegisterHandler(83, [this](const std::any& payload) { OnCoursewareInfo(payload); });
}

VNController::~VNController() { Stop(); }

void VNController::UseOutward(Outward outward) {
  std::lock_guard<std::mutex> lock(outwardMutex_);
  outward_ = std::move(outward);
}

VNController::Outward VNController::CopyOutward() {
  std::lock_guard<std::mutex> lock(outwardMutex_);
  return outward_;
}

bool VNController::Start(int threadCount) { return SimpleService::Start(threadCount); }

void VNController::SendGreeting() {
  AsynSendData(1, VNServerProtocolHandler::HandshakeBody(CommonUtils::GetAppVersion()));
  AsynSendData(21, VNServerProtocolHandler::AvailabilityBody());
}

void VNController::StartObserving() {
  stateChanged_ = true;
  if (++observers_ >= 1) {
    CLOG(INFO) << "VNController::StartObserving";
  }
  if (AsynConnect() == kConnected) {
    SendGreeting();
  }
}

void VNController::StopObserving() { --observers_; }

void VNController::OnConnected() {
  if (observers_ > 0) {
    SendGreeting();
  }
}

void VNController::OnConnectFailed() {
  if (observers_ <= 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(timersMutex_);
    if (!GuardPassed(lastRetry_)) {
      return;
    }
  }
  RunAfter(timing_.period, [this] { AsynConnect(); });
}

void VNController::OnError() {
  Reset();
  EmitStateIfChanged();
}

bool VNController::GuardPassed(std::chrono::steady_clock::time_point& last) {
  const auto now = std::chrono::steady_clock::now();
  if (last != std::chrono::steady_clock::time_point() && now - last < timing_.guard) {
    return false;
  }
  last = now;
  return true;
}

void VNController::Reset() {
  {
    // What was asked on a connection is answered on it or not at all.
    std::lock_guard<std::mutex> lock(tokenMutex_);
    tokenRequests_.clear();
  }
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    protocolVersion_ = AppVersion();
    if (!whiteboardVersion_.IsNull()) {
      whiteboardVersion_ = AppVersion();
      stateChanged_ = true;
    }
  }
  handshaken_ = false;
}

void VNController::OnReceive(int id, const std::string& payload) {
  const auto answer = VNServerProtocolHandler::HandleProtocol(id, payload);
  if (!answer) {
    return;
  }
  const Outward outward = CopyOutward();
  if (id == 43) {
    if (outward.slideStatus7) {
      outward.slideStatus7();
    }
    return;
  }
  if (id == 75) {
    if (outward.slidePage) {
      outward.slidePage(std::any_cast<int>(answer->payload));
    }
    return;
  }
  Waiters waiters;
  TakeReplyWaiters(id, waiters);
  // The handler takes the answer in before its waiters wake: a woken caller goes straight on to
  // commands that what the answer told decides (the version of answer 52 gates inserts and slides).
  if (id != 58 || waiters.empty()) {
    CallHandler(id, answer->payload);
  }
  for (const auto& waiter : waiters) {
    waiter->SetData(answer->payload);
    waiter->Notify();
  }
}

void VNController::RegisterHandler(int id, Handler handler) {
  std::lock_guard<std::mutex> lock(handlersMutex_);
  handlers_[id] = std::move(handler);
}

void VNController::CallHandler(int id, const std::any& payload) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(handlersMutex_);
    const auto it = handlers_.find(id);
    if (it == handlers_.end()) {
      return;
    }
    handler = it->second;
  }
  handler(payload);
}

bool VNController::SendAndWaitResponse(int answerId, const std::function<bool()>& send, std::any& out,
                                       long waitMs) {
  if (OnIoThread()) {
    CLOG(ERROR) << "answer " << answerId << " cannot be awaited on the link's own thread";
    return false;
  }
  auto waiter = std::make_shared<NotifyEvent>();
  AddReplyWaiter(answerId, waiter);
  if (!send()) {
    if (!ProgramAbsent()) {
      CLOG(ERROR) << " send request fail";
    }
    RemoveReplyWaiter(answerId, waiter);
    return false;
  }
  if (!waiter->Wait(waitMs)) {
    RemoveReplyWaiter(answerId, waiter);
    return false;
  }
  out = waiter->GetData();
  return true;
}

bool VNController::Handshake() {
  if (handshaken_) {
    return true;
  }
  // An observed link greets without this flag: what its answers told stays known, and only what
  // is unknown takes the defaults until the answer.
  bool assumedVersion3 = false;
  int majorBefore = 0;
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    if (protocolVersion_.IsNull()) {
      protocolVersion_ = kDefaultProtocolVersion;
    }
    majorBefore = ParseVNMajorVersion(whiteboardVersion_);
    assumedVersion3 = whiteboardVersion_.IsNull();
    if (assumedVersion3) {
      whiteboardVersion_ = kVersion3;
    }
  }
  CLOG(INFO) << " vn handshake";
  std::any answer;
  bool sent = false;
  const std::string body = VNServerProtocolHandler::HandshakeBody(CommonUtils::GetAppVersion());
  const bool answered = SendAndWaitResponse(
      3,
      [&] {
        sent = SendData(1, body);
        handshaken_ = sent;
        return sent;
      },
      answer, timing_.answerWaitMs);
  if (!sent) {
    if (!ProgramAbsent()) {
      CLOG(ERROR) << " vn handshake fail";
    }
    Reset();
    return false;
  }
  const AppVersion* version = VnPayload<AppVersion>(answer);
  if (!answered || version == nullptr) {
    CLOG(INFO) << " vn handshake vn3 server";
  } else {
    CLOG(INFO) << " vn handshake vn5 server";
    std::lock_guard<std::mutex> lock(versionMutex_);
    protocolVersion_ = *version;
    // Only version-3 programs leave the handshake unanswered: an answering program's own version
    // is unknown until it says it (answer 52), not the version-3 default, so that IsVN5 asks for
    // it. A version an answer 52 stored meanwhile stays.
    if (assumedVersion3 && whiteboardVersion_ == kVersion3) {
      whiteboardVersion_ = AppVersion();
    }
  }
  // The viewers of an observed link hear of a default that stays, on the link's thread.
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    changed = ParseVNMajorVersion(whiteboardVersion_) != majorBefore;
    if (changed) {
      stateChanged_ = true;
    }
  }
  if (changed && observers_ > 0) {
    RunAfter(std::chrono::milliseconds(0), [this] { EmitStateIfChanged(); });
  }
  return true;
}

int VNController::GetVNMajorVersion() {
  std::lock_guard<std::mutex> lock(versionMutex_);
  return ParseVNMajorVersion(whiteboardVersion_);
}

int VNController::GetProtocolLevel() {
  std::lock_guard<std::mutex> lock(versionMutex_);
  if (protocolVersion_.IsNull()) {
    return 0;
  }
  return protocolVersion_ < kLevel2ProtocolVersion ? 1 : 2;
}

AppVersion VNController::GetProtocolVersion() {
  std::lock_guard<std::mutex> lock(versionMutex_);
  return protocolVersion_;
}

AppVersion VNController::GetWhiteboardVersion() {
  std::lock_guard<std::mutex> lock(versionMutex_);
  return whiteboardVersion_;
}

bool VNController::IsCoursewareUploadSupported() {
  std::lock_guard<std::mutex> lock(coursewareMutex_);
  return uploadSupported_;
}

bool VNController::IsVNAvailable() {
  if (!handshaken_) {
    return false;
  }
  if (GetProtocolLevel() != 2) {
    std::any answer;
    const bool answered = SendAndWaitResponse(
        20, [this] { return SendData(21, VNServerProtocolHandler::AvailabilityBody()); }, answer,
        timing_.answerWaitMs);
    const bool* usable = VnPayload<bool>(answer);
    return answered && usable != nullptr && *usable;
  }
  AppVersion version;
  return QueryVNVersion(version) && !version.IsNull();
}

bool VNController::IsVN5() {
  if (ParseVNMajorVersion(GetWhiteboardVersion()) != 0) {
    return GetVNMajorVersion() == 5;
  }
  AppVersion version;
  return GetProtocolLevel() == 2 && QueryVNVersion(version) && ParseVNMajorVersion(version) == 5;
}

int VNController::GetVNType() {
  if (observers_ > 0) {
    switch (GetVNMajorVersion()) {
      case 3:
        return 1;
      case 5:
        return 2;
      default:
        return 0;
    }
  }
  if (IsVNAvailable() || (Handshake() && IsVNAvailable())) {
    return IsVN5() ? 2 : 1;
  }
  return 0;
}

void VNController::OnProtocolVersion(const std::any& payload) {
  const AppVersion* version = VnPayload<AppVersion>(payload);
  if (version == nullptr) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    protocolVersion_ = *version;
  }
  if (observers_ > 0) {
    AsynSendData(51);
  }
}

void VNController::OnActiveParam(const std::any& payload) {
  const auto* active = VnPayload<VNServerProtocolHandler::ActiveParam>(payload);
  if (active == nullptr) {
    return;
  }
  bool request80 = false;
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    if (active->version != whiteboardVersion_) {
      whiteboardVersion_ = active->version;
      stateChanged_ = true;
      coursewareDirty_ = true;
    }
    request80 = whiteboardVersion_ >= kRequest80Floor;
  }
  if (request80) {
    AsynSendData(80);
  }
  EmitStateIfChanged();
  EmitCoursewareUploadSupportIfChanged();
  if (observers_ <= 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(timersMutex_);
    if (polling_) {
      return;
    }
    polling_ = true;
  }
  RunAfter(timing_.period, [this] { OnPollTimer(); });
}

void VNController::OnPollTimer() {
  if (observers_ <= 0) {
    std::lock_guard<std::mutex> lock(timersMutex_);
    polling_ = false;
    return;
  }
  AsynSendData(51);
  RunAfter(timing_.period, [this] { OnPollTimer(); });
}

void VNController::OnAvailability(const std::any& payload) {
  const bool* usable = VnPayload<bool>(payload);
  if (usable == nullptr) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    if (protocolVersion_.IsNull()) {
      protocolVersion_ = kDefaultProtocolVersion;
    }
  }
  if (GetProtocolLevel() != 1) {
    return;
  }
  {
    // A program that says it cannot be used counts as none, so the viewers offer nothing.
    std::lock_guard<std::mutex> lock(versionMutex_);
    const AppVersion answered = *usable ? kVersion3 : AppVersion();
    if (ParseVNMajorVersion(whiteboardVersion_) != ParseVNMajorVersion(answered)) {
      whiteboardVersion_ = answered;
      stateChanged_ = true;
    }
  }
  EmitStateIfChanged();
  if (observers_ <= 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(timersMutex_);
    if (!GuardPassed(lastAskAgain_)) {
      return;
    }
  }
  RunAfter(timing_.period, [this] { AsynSendData(21, VNServerProtocolHandler::AvailabilityBody()); });
}

void VNController::OnRemoteState(const std::any& payload) {
  const int* state = VnPayload<int>(payload);
  const Outward outward = CopyOutward();
  if (state != nullptr && outward.remoteState) {
    outward.remoteState(*state);
  }
}

void VNController::OnCoursewareState(const std::any& payload) {
  const auto* courseware = VnPayload<CoursewareState>(payload);
  if (courseware == nullptr) {
    return;
  }
  const bool supported = courseware->state == 1 && courseware->isRemote;
  {
    std::lock_guard<std::mutex> lock(coursewareMutex_);
    if (supported != uploadSupported_) {
      uploadSupported_ = supported;
      coursewareDirty_ = true;
    }
  }
  EmitCoursewareUploadSupportIfChanged();
}

void VNController::OnCoursewareInfo(const std::any& payload) {
  const auto* info = VnPayload<CoursewareInfo>(payload);
  if (info == nullptr) {
    return;
  }
  CoursewareInfo answered = *info;
  {
    std::lock_guard<std::mutex> lock(tokenMutex_);
    if (tokenRequests_.empty()) {
      CLOG(WARNING) << "an answer 83 nobody asked for: dropped";
      return;
    }
    answered.request = tokenRequests_.front();
    tokenRequests_.pop_front();
  }
  const Outward outward = CopyOutward();
  if (outward.receiveCoursewareInfo) {
    outward.receiveCoursewareInfo(answered);
  }
}

void VNController::EmitStateIfChanged() {
  if (observers_ <= 0 || !stateChanged_) {
    return;
  }
  int state = 0;
  {
    std::lock_guard<std::mutex> lock(versionMutex_);
    if (!stateChanged_.exchange(false)) {
      return;
    }
    const int major = ParseVNMajorVersion(whiteboardVersion_);
    state = major == 3 ? 1 : major == 5 ? 2 : 0;
  }
  const Outward outward = CopyOutward();
  if (outward.setVnState) {
    outward.setVnState(state);
  }
}

void VNController::EmitCoursewareUploadSupportIfChanged() {
  if (observers_ <= 0 || !coursewareDirty_) {
    return;
  }
  const bool version5 = GetVNMajorVersion() == 5;
  bool supported = false;
  {
    std::lock_guard<std::mutex> lock(coursewareMutex_);
    if (!coursewareDirty_.exchange(false)) {
      return;
    }
    if (!version5) {
      uploadSupported_ = false;
    }
    supported = uploadSupported_;
  }
  const Outward outward = CopyOutward();
  if (outward.setCoursewareUploadSupport) {
    outward.setCoursewareUploadSupport(supported);
  }
}
