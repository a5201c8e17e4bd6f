#include "presenter/annotation/AnnotationController.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

#include "core/gui/GuiThreadCall.h"
#include "core/gui/ScreenScaling.h"
#include "core/gui/WidgetFactory.h"
#include "core/notify/Singleton.h"
#include "core/utils/PhoneMessage.h"
#include "phone/link/network/NoPhoneLink.h"
#include "phone/link/network/PhoneLink.h"
#include "platform/desktop/Desktop.h"
#include "platform/log/Log.h"
#include "presenter/annotation/AnnotationAct.h"
#include "presenter/annotation/AnnotationPlugin.h"
#include "presenter/annotation/ScreenAnnotation.h"

namespace {

constexpr int kPhoneMax = 65535;

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace

AnnotationController::AnnotationController(Sources sources) : sources_(std::move(sources)) {}

void AnnotationController::UseSources(Sources sources) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  sources_ = std::move(sources);
}

PhoneLink& AnnotationController::Phone() const {
  PhoneLink* link = phone_.load();
  return link != nullptr ? *link : NoPhoneLink::Instance();
}

AnnotationController::Lock AnnotationController::Acquire(const char* operation) {
  if (!OnGuiThread()) {
    return Lock(mutex_);
  }
  Lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) {
    // The holder may be a start waiting for this very thread to make the window.
    CLOG(WARNING) << operation << " on the GUI thread while annotation is busy elsewhere; dropped";
  }
  return lock;
}

bool AnnotationController::StartAnnotation(bool retain) {
  Lock lock = Acquire("StartAnnotation");
  if (!lock.owns_lock()) {
    return false;
  }
  CLOG(INFO) << "begin, retain " << retain;
  retain_ = retain;
  if (window_ == nullptr) {
    ScreenAnnotation* window = nullptr;
    // However busy the GUI thread, the phone is answered once the window is there, not refused.
    GuiThreadCall::RunToEnd("screen annotation window",
                            [&window] { window = Singleton<WidgetFactory>::Instance()->CreateScreenAnnotation(); });
    if (window == nullptr) {
      CLOG(ERROR) << "the annotation window could not be made";
      return false;
    }
    window_ = window;
    ConnectAnnotationWindow(window_);
    penBacklog_.Reset();
    undoBacklog_.Reset();
  }
  const platform::desktop::ScreenSize screen = platform::desktop::Desktop::PrimaryScreenSize();
  screenWidth_ = screen.width;
  screenHeight_ = screen.height;
  QuerySlideShow();
  const int page = StartPage();
  QRect rect;
  if (slideShow_) {
    const double ratio = GetDevicePixelRatio();
    rect = QRect(static_cast<int>(areaLeft_ / ratio), static_cast<int>(areaTop_ / ratio),
                 static_cast<int>((areaRight_ - areaLeft_) / ratio), static_cast<int>((areaBottom_ - areaTop_) / ratio));
  }
  emit initScreenAnnotation(rect, page);
  CLOG(INFO) << "end, page " << page;
  return true;
}

bool AnnotationController::StartAnnotationWithPen(uint32_t color, int penWidth, bool retain) {
  {
    Lock lock = Acquire("StartAnnotationWithPen");
    if (!lock.owns_lock() || !StartAnnotation(retain)) {
      return false;
    }
  }
  emit setPen(color, std::clamp(penWidth, AnnotationPlugin::kMinPenWidth, AnnotationPlugin::kMaxPenWidth));
  return true;
}

void AnnotationController::QuerySlideShow() {
  slideShow_ = sources_.isSlideShowing && sources_.isSlideShowing();
  if (slideShow_ && sources_.slideShowRect) {
    const RECT area = sources_.slideShowRect();
    areaLeft_ = area.left;
    areaTop_ = area.top;
    areaRight_ = area.right;
    areaBottom_ = area.bottom;
  }
}

int AnnotationController::StartPage() {
  int page = 0;
  if (slideShow_) {
    page = sources_.currentSlide ? sources_.currentSlide() : 0;
  } else if (!sources_.whiteboardPage || !sources_.whiteboardPage(page)) {
    page = 0;
  }
  if (page == 0) {
    emit clearAnnotationPages();
  }
  return page;
}

void AnnotationController::ConnectAnnotationWindow(ScreenAnnotation* window) {
  connect(this, &AnnotationController::initScreenAnnotation, window, &ScreenAnnotation::OnInit);
  connect(this, &AnnotationController::setPen, window, &ScreenAnnotation::OnSetPen);
  connect(this, &AnnotationController::setPenColor, window, &ScreenAnnotation::OnSetPenColor);
  connect(this, &AnnotationController::setPenWidth, window, &ScreenAnnotation::OnSetPenWidth);
  // The window takes each pen event off the backlog as it draws it.
  connect(this, &AnnotationController::annotationDown, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationDown(x, y);
  });
  connect(this, &AnnotationController::annotationUp, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationUp(x, y);
  });
  connect(this, &AnnotationController::annotationMove, window, [this, window](int x, int y) {
    penBacklog_.Taken();
    window->OnAnnotationMove(x, y);
  });
  connect(this, &AnnotationController::clearWritting, window, &ScreenAnnotation::OnClear);
  connect(this, &AnnotationController::enableWritting, window, &ScreenAnnotation::OnEnableWritting);
  connect(this, &AnnotationController::bringTop, window, &ScreenAnnotation::OnBringTop);
  connect(this, &AnnotationController::setPage, window, &ScreenAnnotation::OnPage);
  connect(this, &AnnotationController::transparentBackground, window, &ScreenAnnotation::OnTransparentBackground);
  connect(this, &AnnotationController::undoredo, window, [this, window](int step) {
    undoBacklog_.Taken();
    window->OnUndoRedo(step);
  });
  connect(this, &AnnotationController::setCloseButtonVisible, window, &ScreenAnnotation::OnSetCloseButtonVisible);
  connect(this, &AnnotationController::hideAnnotation, window, &QWidget::hide);
  connect(this, &AnnotationController::showAnnotation, window, &QWidget::show);
  // Called at once on the GUI thread, wherever the controller was made.
  connect(window, &ScreenAnnotation::mousePenDown, this, &AnnotationController::SendPenDownToPhone,
          Qt::DirectConnection);
  connect(window, &ScreenAnnotation::mousePenMove, this, &AnnotationController::SendPenMoveToPhone,
          Qt::DirectConnection);
  connect(window, &ScreenAnnotation::mousePenUp, this, &AnnotationController::SendPenUpToPhone, Qt::DirectConnection);
  connect(window, &ScreenAnnotation::closedOnPC, this, &AnnotationController::ReportAnnotationClosed,
          Qt::DirectConnection);
}

void AnnotationController::CloseAnnotation() {
  Lock lock = Acquire("CloseAnnotation");
  if (!lock.owns_lock()) {
    return;
  }
  CLOG(INFO) << (retain_ ? "strokes stay" : "stop");
  if (retain_) {
    emit transparentBackground();
  } else {
    StopAnnotation();
  }
}

void AnnotationController::StopAnnotation() {
  Lock lock = Acquire("StopAnnotation");
  if (!lock.owns_lock()) {
    return;
  }
  if (window_ != nullptr) {
    CLOG(INFO) << "the annotation window goes";
    window_->deleteLater();
    window_ = nullptr;
    penBacklog_.Reset();
    undoBacklog_.Reset();
  }
}

void AnnotationController::SetPage(int page) { emit setPage(page); }

void AnnotationController::BringTop() {
  Lock lock = Acquire("BringTop");
  if (lock.owns_lock()) {
    emit bringTop();
  }
}

void AnnotationController::PenDown(int x, int y, int kind) {
  Lock lock = Acquire("PenDown");
  if (lock.owns_lock()) {
    SendPenToWindow(PenBacklog::Event::kDown, x, y, kind);
  }
}

void AnnotationController::PenMove(int x, int y, int kind) {
  Lock lock = Acquire("PenMove");
  if (lock.owns_lock()) {
    SendPenToWindow(PenBacklog::Event::kMove, x, y, kind);
  }
}

void AnnotationController::PenUp(int x, int y, int kind) {
  Lock lock = Acquire("PenUp");
  if (lock.owns_lock()) {
    SendPenToWindow(PenBacklog::Event::kUp, x, y, kind);
  }
}

void AnnotationController::SendPenToWindow(PenBacklog::Event event, int x, int y, int kind) {
  if (!penBacklog_.Admit(event)) {
    return;
  }
  const QPoint p = PhoneToScreen(x, y, kind == 1);
  switch (event) {
    case PenBacklog::Event::kDown:
      emit annotationDown(p.x(), p.y());
      break;
    case PenBacklog::Event::kMove:
      emit annotationMove(p.x(), p.y());
      break;
    case PenBacklog::Event::kUp:
      emit annotationUp(p.x(), p.y());
      break;
  }
}

void AnnotationController::SetPenColor(uint32_t color) {
  Lock lock = Acquire("SetPenColor");
  if (lock.owns_lock()) {
    emit setPenColor(color);
  }
}

void AnnotationController::SetPenWidth(int width) {
  Lock lock = Acquire("SetPenWidth");
  if (lock.owns_lock()) {
    emit setPenWidth(static_cast<uint>(std::clamp(width, AnnotationPlugin::kMinPenWidth, AnnotationPlugin::kMaxPenWidth)));
  }
}

void AnnotationController::ClearWriting() {
  Lock lock = Acquire("ClearWriting");
  if (lock.owns_lock()) {
    emit clearWritting();
  }
}

void AnnotationController::EnableWriting(bool enable) {
  Lock lock = Acquire("EnableWriting");
  if (lock.owns_lock()) {
    emit enableWritting(enable);
  }
}

void AnnotationController::UndoRedo(int step) {
  Lock lock = Acquire("UndoRedo");
  if (lock.owns_lock() && window_ != nullptr && undoBacklog_.Admit()) {
    emit undoredo(step);
  }
}

void AnnotationController::ShowAnnotation() { emit showAnnotation(); }

void AnnotationController::HideAnnotation() { emit hideAnnotation(); }

void AnnotationController::ShowCloseButton() { emit setCloseButtonVisible(true); }

void AnnotationController::HideCloseButton() { emit setCloseButtonVisible(false); }

QPoint AnnotationController::PhoneToScreen(int x, int y, bool slideShowMapping) const {
  x = std::clamp(x, 0, kPhoneMax);
  y = std::clamp(y, 0, kPhoneMax);
  const int left = areaLeft_;
  const int top = areaTop_;
  const int right = areaRight_;
  const int bottom = areaBottom_;
  if (slideShowMapping && right > left && bottom > top) {
    return QPoint(static_cast<int>(left + (right - left) * (x / 65535.0)),
                  static_cast<int>(top + (bottom - top) * (y / 65535.0)));
  }
  const platform::desktop::ScreenSize screen = ScreenSize();
  return QPoint(static_cast<int>(screen.width * (x / 65535.0)), static_cast<int>(screen.height * (y / 65535.0)));
}

platform::desktop::ScreenSize AnnotationController::ScreenSize() const {
  const int width = screenWidth_;
  const int height = screenHeight_;
  if (width > 0 && height > 0) {
    return {width, height};
  }
  return platform::desktop::Desktop::PrimaryScreenSize();
}

QPoint AnnotationController::ScreenToPhone(int x, int y) const {
  const int left = areaLeft_;
  const int top = areaTop_;
  const int right = areaRight_;
  const int bottom = areaBottom_;
  double px = 0;
  double py = 0;
  if (slideShow_ && right > left && bottom > top) {
    px = (x - left) * 65535.0 / (right - left);
    py = (y - top) * 65535.0 / (bottom - top);
  } else {
    const platform::desktop::ScreenSize screen = ScreenSize();
    px = screen.width > 0 ? x * 65535.0 / screen.width : 0;
    py = screen.height > 0 ? y * 65535.0 / screen.height : 0;
  }
  return QPoint(static_cast<int>(std::clamp(px, 0.0, 65535.0)), static_cast<int>(std::clamp(py, 0.0, 65535.0)));
}

void AnnotationController::SendPen(uint8_t command, int x, int y) {
  PhoneLink& phone = Phone();
  const Ipv4Address client = phone.ClientIp();
  if (client.IsUnspecified()) {
    return;
  }
  const QPoint p = ScreenToPhone(x, y);
  const uint8_t bytes[5] = {command, static_cast<uint8_t>(p.x() >> 8), static_cast<uint8_t>(p.x()),
                            static_cast<uint8_t>(p.y() >> 8), static_cast<uint8_t>(p.y())};
  phone.SendUdpBytes(client, bytes, sizeof bytes, phone.LocalIp());
}

void AnnotationController::SendPenDownToPhone(int x, int y) { SendPen(0xD1, x, y); }

void AnnotationController::SendPenMoveToPhone(int x, int y) { SendPen(0xD2, x, y); }

void AnnotationController::SendPenUpToPhone(int x, int y) { SendPen(0xD3, x, y); }

void AnnotationController::ReportAnnotationClosed() {
  CLOG(INFO) << "annotation closed on the PC";
  Json::Value state = PhoneMessage::Make(kAnnotationAct, 20);
  state["state"] = "off";
  Phone().AsyncSendToPhone(state);
  Phone().AsyncSendToPhone(PhoneMessage::Make(kAnnotationAct, 24));
}
