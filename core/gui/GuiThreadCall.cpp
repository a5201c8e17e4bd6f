#include "core/gui/GuiThreadCall.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/log/Log.h"

namespace {

enum class Stage { kQueued, kRunning, kDone, kGivenUp };

struct CallState {
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::kQueued;
};

}  // namespace

bool GuiThreadCall::Run(const char* what, const std::function<void()>& work, std::chrono::milliseconds limit) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) {
    CLOG(ERROR) << what << ": no application";
    return false;
  }
  if (QThread::currentThread() == application->thread()) {
    work();
    return true;
  }
  auto state = std::make_shared<CallState>();
  const std::function<void()>* job = &work;
  QMetaObject::invokeMethod(
      application,
      [state, job] {
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          if (state->stage == Stage::kGivenUp) {
            return;
          }
          state->stage = Stage::kRunning;
        }
        (*job)();
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          state->stage = Stage::kDone;
        }
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(state->mutex);
  if (!state->changed.wait_for(lock, limit, [&] { return state->stage != Stage::kQueued; })) {
    state->stage = Stage::kGivenUp;
    CLOG(WARNING) << what << ": the GUI thread did not get to it within " << limit.count() << " ms; given up";
    return false;
  }
  state->changed.wait(lock, [&] { return state->stage == Stage::kDone; });
  return true;
}
