#include "companions/doccamera/VeskCameraController.h"

#include <QMetaMethod>

#include <utility>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

constexpr int kCameraVersionQuery = 11;

}  // namespace

VeskCameraController::VeskCameraController() : VeskCameraController(kPort, Timing()) {}

VeskCameraController::VeskCameraController(std::uint16_t port, Timing timing)
    : SimpleService(port, "Camera"), timing_(timing), state_(this) {}

VeskCameraController::~VeskCameraController() { Stop(); }

bool VeskCameraController::HasReceiver() const {
  static const QMetaMethod signal = QMetaMethod::fromSignal(&VeskCameraController::stateChanged);
  return isSignalConnected(signal);
}

bool VeskCameraController::InsertPictures(const std::vector<std::wstring>& paths) {
  if (OnIoThread()) {
    CLOG(ERROR) << "answer 51 cannot be awaited on the link's own thread";
    return false;
  }
  std::vector<std::string> utf8;
  utf8.reserve(paths.size());
  for (const std::wstring& path : paths) {
    utf8.push_back(CommonUtils::WideToUtf8(path));
  }
  return state_.handler.RequestInsertPictures(utf8, timing_.answerWaitMs);
}

void VeskCameraController::RequestAppVersion() { AsynSendData(kCameraVersionQuery); }

void VeskCameraController::GreetOrAskVersion() {
  if (greeted_.exchange(true)) {
    RequestAppVersion();
  } else {
    state_.handler.SendHandshake();
  }
}

void VeskCameraController::SetState(int value) {
  const bool enabled = value != 0;
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.enabled != enabled) {
      state_.enabled = enabled;
      state_.pending = true;
    }
  }
  EmitPendingState();
  // While the program keeps answering, this polls its version about every period.
  ScheduleOncePerGuard(lastPoll_, [this] { RequestAppVersion(); });
}

void VeskCameraController::EmitPendingState() {
  if (!state_.pending) {
    return;
  }
  std::lock_guard<std::mutex> lock(state_.mutex);
  if (state_.pending) {
    emit stateChanged(state_.enabled);
    state_.pending = false;
  }
}

void VeskCameraController::ScheduleOncePerGuard(std::chrono::steady_clock::time_point& last,
                                               std::function<void()> task) {
  if (!HasReceiver()) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(timersMutex_);
    const auto now = std::chrono::steady_clock::now();
    if (last != std::chrono::steady_clock::time_point() && now - last < timing_.guard) {
      return;
    }
    last = now;
  }
  RunAfter(timing_.period, std::move(task));
}

void VeskCameraController::OnDisconnected() { EmitPendingState(); }

void VeskCameraController::OnConnected() {
  greeted_ = HasReceiver();
  if (greeted_) {
    state_.handler.SendHandshake();
  }
}

void VeskCameraController::OnConnectFailed() {
  ScheduleOncePerGuard(lastRetry_, [this] { AsynConnect(); });
}

void VeskCameraController::OnReceive(int id, const std::string& data) { state_.handler.HandleProtocol(id, data); }

void VeskCameraController::OnError() {
  {
    std::lock_guard<std::mutex> lock(state_.mutex);
    if (state_.enabled.exchange(false)) {
      state_.pending = true;
    }
  }
  EmitPendingState();
}
