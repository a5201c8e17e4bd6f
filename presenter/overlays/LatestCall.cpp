#include "presenter/overlays/LatestCall.h"

#include <QThread>
#include <utility>

LatestCall::LatestCall(QObject* owner) : owner_(owner) {}

void LatestCall::Want(std::function<void()> call) {
  if (QThread::currentThread() == owner_->thread()) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      waiting_ = nullptr;
    }
    call();
    return;
  }
  bool passWaiting = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    passWaiting = static_cast<bool>(waiting_);
    waiting_ = std::move(call);
  }
  if (!passWaiting) {
    QMetaObject::invokeMethod(
        owner_, [this] { RunWaiting(); }, Qt::QueuedConnection);
  }
}

void LatestCall::RunWaiting() {
  std::function<void()> call;
  {
    std::lock_guard<std::mutex> guard(lock_);
    call = std::exchange(waiting_, nullptr);
  }
  if (call) {
    call();
  }
}
