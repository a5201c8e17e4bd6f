#include "presenter/overlays/LaserPenController.h"

#include <QCoreApplication>
#include <QThread>

#include "core/notify/Singleton.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/json/JsonMembers.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"
#include "presenter/overlays/LaserPenWindow.h"

namespace {

constexpr int kTailPen = 4;

}  // namespace

LaserPenController::LaserPenController() : LaserPenController(nullptr) {}

LaserPenController::LaserPenController(ImageResource* images) : images_(images) {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    tailController_.moveToThread(application->thread());
  }
  connect(this, &LaserPenController::CreateLaserPenTailWindow, &tailController_,
          &LaserPenTailWindowController::createWindow);
  connect(this, &LaserPenController::CloseLaserPenTailWindow, &tailController_,
          &LaserPenTailWindowController::closeWindow);
  connect(this, &LaserPenController::ShowLaserPenTailWindow, &tailController_,
          &LaserPenTailWindowController::showWindow);
  connect(this, &LaserPenController::HideLaserPenTailWindow, &tailController_,
          &LaserPenTailWindowController::hideWindow);
  connect(this, &LaserPenController::SetLaserPenPos, &tailController_, &LaserPenTailWindowController::setPenPos);
}

LaserPenController::~LaserPenController() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    window_->Close();
  }
}

ImageResource* LaserPenController::Images() {
  return images_ != nullptr ? images_ : Singleton<ImageResource>::Instance();
}

void LaserPenController::OpenLaserPen(int cursor) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  CLOG(INFO) << "pen type " << cursor;
  CloseLaserPen();
  if (cursor == kTailPen) {
    tailOpenOrClose_.Want([this] {
      emit CloseLaserPenTailWindow();
      emit CreateLaserPenTailWindow();
    });
    return;
  }
  window_ = std::make_unique<LaserPenWindow>(Images());
  if (window_->Open()) {
    window_->SetPenType(cursor);
  }
}

void LaserPenController::SetCursor(int cursor) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    window_->SetPenType(cursor);
  }
}

void LaserPenController::CloseLaserPen() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    window_->Close();
    window_.reset();
    CLOG(INFO) << "native pen closed";
  }
  tailOpenOrClose_.Want([this] { emit CloseLaserPenTailWindow(); });
}

void LaserPenController::ShowLaserPen(bool show, int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    if (show) {
      MoveLaserPen(x, y);
    }
    window_->ShowWindow(show);
  } else if (show) {
    emit ShowLaserPenTailWindow(x, y);
  } else {
    emit HideLaserPenTailWindow();
  }
}

void LaserPenController::MoveLaserPen(int x, int y) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (window_) {
    const QSize size = window_->GetImageSize();
    window_->MoveTo(x - size.width() / 2, y - size.height() / 2);
  } else {
    emit SetLaserPenPos(x, y);
  }
}

PhoneFeature::Claims LaserPenController::Takes() const { return {{{10, {0, 1, 2}}}, {}}; }

void LaserPenController::OnJsonCommand(const ZLJsonPacket& packet) {
  int cursor = 0;
  MemberInt(packet.Value(), "cursor", cursor);
  switch (packet.GetCmd()) {
    case 0:
      OpenLaserPen(cursor);
      SetCursor(cursor);
      break;
    case 1:
      SetCursor(cursor);
      break;
    case 2:
      CloseLaserPen();
      break;
    default:
      break;
  }
}

void LaserPenController::OnPhoneGone() {
  CloseLaserPen();
  CLOG(INFO) << "CloseLaserPointer";
}
