#include "core/gui/GuiThreadCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "platform/log/Log.h"

namespace {

enum class Stage { kQueued, kRunning, kDone, kGivenUp };

struct CallState {
  std::mutex mutex;
  std::condition_variable changed;
  Stage stage = Stage::kQueued;
};

// The calls that wait without a limit, given up when the event loop ends (nothing would run them)
// or the program closes the calls.
struct OpenCalls {
  std::mutex mutex;
  QPointer<QCoreApplication> watched;
  bool closed = false;
  std::set<std::shared_ptr<CallState>> calls;
};

OpenCalls& Open() {
  static OpenCalls* const open = new OpenCalls;  // calls may still end while statics are destroyed
  return *open;
}

void GiveUp(CallState& state) {
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.stage == Stage::kQueued) {
      state.stage = Stage::kGivenUp;
    }
  }
  state.changed.notify_all();
}

// Made with each application object, on its thread, before its event loop can run.
void WatchTheEventLoop() {
  QCoreApplication* application = QCoreApplication::instance();
  OpenCalls& open = Open();
  {
    std::lock_guard<std::mutex> lock(open.mutex);
    open.watched = application;
    open.closed = false;
  }
  QObject::connect(application, &QCoreApplication::aboutToQuit, application, &GuiThreadCall::Close);
}

// False when the event loop of `application` has ended; else `state` is listed until Forget.
bool List(QCoreApplication* application, const std::shared_ptr<CallState>& state) {
  OpenCalls& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  if (open.watched != application || open.closed) {
    return false;
  }
  open.calls.insert(state);
  return true;
}

void Forget(const std::shared_ptr<CallState>& state) {
  OpenCalls& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  open.calls.erase(state);
}

// Queues `work` for the GUI thread; it runs there only if the caller has not given up by then.
void Queue(QCoreApplication* application, const std::shared_ptr<CallState>& state,
           const std::function<void()>* work) {
  QMetaObject::invokeMethod(
      application,
      [state, work] {
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          if (state->stage == Stage::kGivenUp) {
            return;
          }
          state->stage = Stage::kRunning;
        }
        (*work)();
        {
          std::lock_guard<std::mutex> lock(state->mutex);
          state->stage = Stage::kDone;
        }
        state->changed.notify_all();
      },
      Qt::QueuedConnection);
}

// The application whose GUI thread is to run `work` for this caller; null when there is none (with
// a log line) or when this is that thread, which then has run `work` (`ran`).
QCoreApplication* ApplicationElsewhere(const char* what, const std::function<void()>& work, bool& ran) {
  QCoreApplication* application = QCoreApplication::instance();
  ran = false;
  if (application == nullptr) {
    CLOG(ERROR) << what << ": no application";
    return nullptr;
  }
  if (QThread::currentThread() == application->thread()) {
    work();
    ran = true;
    return nullptr;
  }
  return application;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchTheEventLoop)

bool GuiThreadCall::Run(const char* what, const std::function<void()>& work, std::chrono::milliseconds limit) {
  bool ran = false;
  QCoreApplication* application = ApplicationElsewhere(what, work, ran);
  if (application == nullptr) {
    return ran;
  }
  auto state = std::make_shared<CallState>();
  Queue(application, state, &work);
  std::unique_lock<std::mutex> lock(state->mutex);
  if (!state->changed.wait_for(lock, limit, [&] { return state->stage != Stage::kQueued; })) {
    state->stage = Stage::kGivenUp;
    CLOG(WARNING) << what << ": the GUI thread did not get to it within " << limit.count() << " ms; given up";
    return false;
  }
  state->changed.wait(lock, [&] { return state->stage == Stage::kDone; });
  return true;
}

void GuiThreadCall::Close() {
  OpenCalls& open = Open();
  std::lock_guard<std::mutex> lock(open.mutex);
  open.closed = true;
  for (const auto& call : open.calls) {
    GiveUp(*call);
  }
}

bool GuiThreadCall::RunToEnd(const char* what, const std::function<void()>& work) {
  bool ran = false;
  QCoreApplication* application = ApplicationElsewhere(what, work, ran);
  if (application == nullptr) {
    return ran;
  }
  auto state = std::make_shared<CallState>();
  if (!List(application, state)) {
    CLOG(WARNING) << what << ": the program is ending; not done";
    return false;
  }
  Queue(application, state, &work);
  bool done = false;
  {
    std::unique_lock<std::mutex> lock(state->mutex);
    const auto begun = [&] { return state->stage != Stage::kQueued; };
    if (!state->changed.wait_for(lock, kLimit, begun)) {
      CLOG(WARNING) << what << ": the GUI thread has not got to it for " << kLimit.count() << " ms; waiting on";
      state->changed.wait(lock, begun);
    }
    state->changed.wait(lock, [&] { return state->stage == Stage::kDone || state->stage == Stage::kGivenUp; });
    done = state->stage == Stage::kDone;
  }
  Forget(state);
  if (!done) {
    CLOG(WARNING) << what << ": the program is ending; not done";
  }
  return done;
}
