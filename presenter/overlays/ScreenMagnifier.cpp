#include "presenter/overlays/ScreenMagnifier.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cmath>
#include <limits>
#include <thread>

#include "core/notify/Singleton.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/desktop/Desktop.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/overlays/MagnificationApi.h"
#include "presenter/overlays/SyncEvent.h"

namespace {

constexpr double kUnits = 65535.0;

int Saturated(double value) {
  if (!(value > std::numeric_limits<int>::min())) {
    return std::numeric_limits<int>::min();
  }
  if (value >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

}  // namespace

struct ScreenMagnifier::Impl {
  Impl() : work(boost::asio::make_work_guard(worker)), workerThread([this] { worker.run(); }) {}

  boost::asio::io_context worker;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  std::thread workerThread;
};

ScreenMagnifier::ScreenMagnifier() : ScreenMagnifier(Singleton<MagnificationApi>::Instance()) {}

ScreenMagnifier::ScreenMagnifier(MagnificationApi* api) : api_(api), impl_(std::make_unique<Impl>()) {}

ScreenMagnifier::~ScreenMagnifier() {
  impl_->work.reset();
  impl_->worker.stop();
  impl_->workerThread.join();
}

bool ScreenMagnifier::RunOnWorker(const std::function<bool()>& call) {
  bool result = false;
  SyncEvent done;
  boost::asio::post(impl_->worker, [&] {
    result = call();
    done.Set();
  });
  done.Wait();
  return result;
}

void ScreenMagnifier::UpdateViewport() {
  const auto screen = platform::desktop::Desktop::PrimaryScreenSize();
  const int width = screen.width;
  const int height = screen.height;
  const int visibleWidth = static_cast<int>(static_cast<float>(width) / ratio_);
  const int visibleHeight = static_cast<int>(static_cast<float>(height) / ratio_);
  RECT view;
  view.left = Saturated(centerX_ * static_cast<double>(width) / kUnits) - visibleWidth / 2;
  view.top = Saturated(centerY_ * static_cast<double>(height) / kUnits) - visibleHeight / 2;
  view.right = view.left + visibleWidth;
  view.bottom = view.top + visibleHeight;
  if (view.left < 0) {
    view.right -= view.left;
    view.left = 0;
  }
  if (view.top < 0) {
    view.bottom -= view.top;
    view.top = 0;
  }
  if (view.bottom > height) {
    view.top -= view.bottom - height;
    view.bottom = height;
  }
  if (view.right > width) {
    view.left -= view.right - width;
    view.right = width;
  }
  viewport_ = view;
}

bool ScreenMagnifier::ApplyTransform() {
  UpdateViewport();
  const float ratio = ratio_;
  const int left = viewport_.left;
  const int top = viewport_.top;
  const bool applied = RunOnWorker([this, ratio, left, top] { return api_->SetFullscreenTransform(ratio, left, top); });
  CLOG(INFO) << "ratio " << ratio << " at " << left << "," << top << (applied ? "" : " failed");
  return applied;
}

bool ScreenMagnifier::Start(float ratio) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!on_) {
    on_ = RunOnWorker([this] { return api_->Initialize(); });
    CLOG(INFO) << "magnification " << (on_ ? "on" : "could not be switched on");
  }
  if (on_) {
    Zoom(ratio, 32767, 32767);
  }
  return on_;
}

bool ScreenMagnifier::Zoom(float ratio, int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A factor that is not finite would make the viewport's sizes undefined: refused as one below 1.
  if (!std::isfinite(ratio) || ratio < 1.0f) {
    CLOG(WARNING) << "ratio " << ratio << " refused";
    return false;
  }
  if (ratio == ratio_ && x == centerX_ && y == centerY_) {
    return false;
  }
  ratio_ = ratio;
  centerX_ = x;
  centerY_ = y;
  return ApplyTransform();
}

bool ScreenMagnifier::MoveBy(int dx, int dy) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const auto screen = platform::desktop::Desktop::PrimaryScreenSize();
  if (screen.width <= 0 || screen.height <= 0) {
    CLOG(WARNING) << "no screen size";
    return false;
  }
  // The centre is not bounded; it saturates rather than overflow.
  centerX_ = Saturated(static_cast<double>(centerX_) + std::trunc(dx * -kUnits / screen.width));
  centerY_ = Saturated(static_cast<double>(centerY_) + std::trunc(dy * -kUnits / screen.height));
  return ApplyTransform();
}

void ScreenMagnifier::Stop() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (on_) {
    RunOnWorker([this] { return api_->Uninitialize(); });
    CLOG(INFO) << "magnification off";
  }
  on_ = false;
  ratio_ = 1.0f;
  centerX_ = 0;
  centerY_ = 0;
}

PhoneFeature::Claims ScreenMagnifier::Takes() const { return {{{10, {20, 21, 22}}}, {}}; }

void ScreenMagnifier::OnJsonCommand(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  switch (packet.GetCmd()) {
    case 20:
      Start(MemberFloat(value, "ratio", 2.0f));
      break;
    case 21: {
      // A centre member that is missing reads as null, and both mean no centre.
      int x = 0;
      int y = 0;
      if (value.get("center_x", Json::Value()).isNull()) {
        CLOG(WARNING) << "zoom without a centre ignored";
      } else if (!MemberInt(value, "center_x", x) ||
                 (!value.get("center_y", Json::Value()).isNull() && !MemberInt(value, "center_y", y))) {
        CLOG(WARNING) << "zoom with a centre that is no whole number in range refused";
      } else {
        Zoom(MemberFloat(value, "times", 0.0f), x, y);
      }
      break;
    }
    case 22:
      Stop();
      break;
    default:
      break;
  }
}

void ScreenMagnifier::OnPhoneGone() {
  Stop();
  CLOG(INFO) << "StopMagnification";
}
