#include "update/manager/VeskUpdateChecker.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "core/notify/Singleton.h"
#include "platform/log/Log.h"
#include "update/manager/VeskUpdateManager.h"

namespace {

constexpr int kUpdateAvailable = 1;
constexpr int kNoUpdate = 2;
constexpr int kCheckFailed = 3;

}  // namespace

class VeskUpdateChecker::Impl {
 public:
  void Run() {
    VeskUpdateManager* manager = Singleton<VeskUpdateManager>::Instance();
    const bool available = manager->OneStep(true);
    result.store(available ? kUpdateAvailable : manager->LastStepFailed() ? kCheckFailed : kNoUpdate);
    running.store(0);
  }

  std::atomic<int> running{0};
  std::atomic<int> result{kNoUpdate};
};

VeskUpdateChecker::VeskUpdateChecker() : impl_(std::make_shared<Impl>()) {}

VeskUpdateChecker::~VeskUpdateChecker() = default;

void VeskUpdateChecker::StartCheck() {
  if (impl_->result.load() == kUpdateAvailable || impl_->running.exchange(1) != 0) {
    return;
  }
  try {
    std::thread([impl = impl_] { impl->Run(); }).detach();
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "cannot start the update check: " << error.what();
    impl_->running.store(0);
  }
}

int VeskUpdateChecker::GetResult() const { return impl_->running.load() != 0 ? 0 : impl_->result.load(); }
