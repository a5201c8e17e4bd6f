#include "service/update/ServiceUpdate.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "service/update/ServiceOfferSource.h"
#include "update/manager/VeskUpdateManager.h"

namespace {

// Whether one run of the update-checking thread has ended; shared with the thread, which may
// outlive the shut-down's wait.
struct UpdateRun {
  std::mutex mutex;
  std::condition_variable endedSignal;
  bool ended = false;
};

std::thread updateThread;
std::shared_ptr<UpdateRun> updateRun;

}  // namespace

void ServiceUpdate::UpdateChecking() {
  CLOG(INFO) << ">> Begin Update Checking.";
  VeskUpdateManager* manager = Singleton<VeskUpdateManager>::Instance();
  manager->SetOfferSource(std::make_shared<ServiceOfferSource>());
  if (!manager->Init()) {
    manager->Release();
    return;
  }
  auto run = std::make_shared<UpdateRun>();
  try {
    updateThread = std::thread([run] {
      Update();
      std::lock_guard<std::mutex> lock(run->mutex);
      run->ended = true;
      run->endedSignal.notify_all();
    });
    updateRun = run;
  } catch (const std::system_error& error) {
    CLOG(ERROR) << ">> Create thread failed. Error information:" << error.what();
  }
}

void ServiceUpdate::Update() {
  CLOG(INFO) << ">> Begin Update.";
  Singleton<VeskUpdateManager>::Instance()->OneStep(false);
}

void ServiceUpdate::UpdateCheckEnd() {
  CLOG(INFO) << ">> Stop Update Checking.";
  VeskUpdateManager* manager = Singleton<VeskUpdateManager>::Instance();
  // An installation the teacher accepted (on the update thread or the command thread) runs to its
  // end: stopped half-way, the package manager would leave the package half-configured. Whichever
  // thread installs ends the process once it has installed.
  if (manager->Installing()) {
    CLOG(INFO) << ">> an installation is under way: the service ends once it has ended";
    const auto deadline = std::chrono::steady_clock::now() + kInstallLimit;
    while (manager->Installing() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (updateThread.joinable()) {
    manager->CancelStep();
    const std::shared_ptr<UpdateRun> run = updateRun;
    bool ended = false;
    {
      std::unique_lock<std::mutex> lock(run->mutex);
      ended = run->endedSignal.wait_for(lock, kJoinLimit, [&run] { return run->ended; });
    }
    if (!ended) {
      CLOG(WARNING) << ">> the update check did not end within " << kJoinLimit.count()
                    << " s; the update library's handles stay with it";
      updateThread.detach();
      return;
    }
    updateThread.join();
  }
  manager->Release();
}

bool ServiceUpdate::HandleStep() { return Singleton<VeskUpdateManager>::Instance()->HandleStep(); }
