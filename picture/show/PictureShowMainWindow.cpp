#include "picture/show/PictureShowMainWindow.h"

#include <utility>

#include "picture/show/PictureShowCanvas.h"
#include "picture/show/PictureShowClass.h"
#include "picture/show/PictureShowEventBaseClass.h"
#include "picture/show/PictureShowFullWindow.h"
#include "platform/desktop/Desktop.h"
#include "platform/log/Log.h"
#include "presenter/ImageResource.h"

// After Qt: Xlib's macros clash with its names.
#include <X11/Xlib.h>

namespace {

constexpr std::chrono::milliseconds kAnimationPeriod{50};
constexpr int kButtonGap = 10;

}  // namespace

PictureShowMainWindow::PictureShowMainWindow(PictureShowClass& show, QString mainTitle, QString fullTitle)
    : show_(show), mainTitle_(std::move(mainTitle)), fullTitle_(std::move(fullTitle)) {}

PictureShowMainWindow::~PictureShowMainWindow() { Close(); }

bool PictureShowMainWindow::Ask(std::function<bool()> task) {
  // Shared, because the template thread may still run the task after the wait has given up.
  auto answer = std::make_shared<std::atomic<bool>>(false);
  if (!SendTask([task = std::move(task), answer] { *answer = task(); })) {
    return false;
  }
  return *answer;
}

PictureShowControl::Command PictureShowMainWindow::CommandToThisWindow() {
  // Posted, so that a control is never destroyed inside its own event.
  return [this](unsigned id, unsigned notification) {
    PostMessage(kCommand, id | (static_cast<uintptr_t>(notification) << 16), 0);
  };
}

bool PictureShowMainWindow::Open(PictureShowLayout::Layout layout) {
  const auto screen = platform::desktop::Desktop::PrimaryScreenSize();
  if (!Create(0, 0, screen.width, screen.height, mainTitle_.toStdWString(), true, nullptr, 0)) {
    CLOG(ERROR) << "the picture show's main window could not be created";
    return false;
  }
  SetForeground();
  // The screen-sized backdrop is drawn here rather than on the window thread, whose answer has a time
  // limit that a loaded machine could otherwise exceed.
  QImage backdrop = PictureShowCanvas::Backdrop(QSize(screen.width, screen.height),
                                                show_.Images().GetPictureShowBackImage(),
                                                mainTitle_.isEmpty() ? QStringLiteral("Corvane Picture Viewer") : mainTitle_);
  return Ask([this, layout, backdrop = std::move(backdrop)] {
    backdrop_ = backdrop;
    LayOut(layout);
    Paint();
    SetTimer(kAnimationTimer, kAnimationPeriod);
    return GetHwnd() != 0;
  });
}

void PictureShowMainWindow::Close() { FinishWindow(0); }

void PictureShowMainWindow::LayOut(PictureShowLayout::Layout layout) {
  const int width = backdrop_.width();
  const int height = backdrop_.height();
  const ImageResource& images = show_.Images();
  const QImage& close = images.GetPictureShowCloseImage();
  const QImage& minimise = images.GetPictureShowMinImage();
  const QRect closeRect(width - close.width(), height - close.height(), close.width(), close.height());
  closeButton_ = std::make_unique<PictureShowControl>(CommandToThisWindow());
  if (closeButton_->Make(this, kCloseId, closeRect, true)) {
    closeButton_->SetImage(PictureShowCanvas::Over(backdrop_, closeRect, close));
  }
  const QRect minimiseRect(width - minimise.width() - close.width() - kButtonGap, height - minimise.height(),
                           minimise.width(), minimise.height());
  minimiseButton_ = std::make_unique<PictureShowControl>(CommandToThisWindow());
  if (minimiseButton_->Make(this, kMinimiseId, minimiseRect, true)) {
    minimiseButton_->SetImage(PictureShowCanvas::Over(backdrop_, minimiseRect, minimise));
  }
  const std::vector<QRect> cells = PictureShowLayout::Slots(layout, width, height);
  for (std::size_t n = 0; n < cells.size(); ++n) {
    auto slot = std::make_unique<PictureInfo>();
    slot->id = kFirstSlotId + static_cast<unsigned>(n) + 1;
    slot->cell = cells[n];
    slot->rect = cells[n];
    slot->control = std::make_unique<PictureShowControl>(CommandToThisWindow());
    if (!slot->control->Make(this, slot->id, slot->cell, false)) {
      CLOG(ERROR) << "slot " << slot->id << " could not be created";
    }
    slots_.push_back(std::move(slot));
  }
  maxPictures_ = static_cast<int>(slots_.size());
}

void PictureShowMainWindow::Paint() { PictureShowCanvas::Put(GetDisplay(), GetHwnd(), backdrop_, backdrop_.rect()); }

void PictureShowMainWindow::ResetPictureControls() {
  for (auto& slot : slots_) {
    slot->control->Destroy();
  }
  slots_.clear();
  fullId_ = 0;
  maxPictures_ = 0;
  pictureCount_ = 0;
  show_.LocalPenReleased();
}

void PictureShowMainWindow::OnMainClose() {
  OnFullClose(false);
  ResetPictureControls();
  for (auto* button : {closeButton_.get(), minimiseButton_.get()}) {
    if (button != nullptr) {
      button->Destroy();
    }
  }
  KillTimer(kAnimationTimer);
  DestroyWindow();
}

void PictureShowMainWindow::OnMainCommand(unsigned id, unsigned notification) {
  if (id > kFirstSlotId && id <= kFirstSlotId + slots_.size() && notification == PictureShowControl::kDoubleClicked) {
    if (pictureCount_ == 1) {
      CLOG(INFO) << "one photo only: no full view";
      return;
    }
    if (OpenFullOnThread(id)) {
      if (auto* receiver = show_.EventReceiver()) {
        receiver->OnFullPictureOpened(static_cast<int>(id - kFirstSlotId));
      }
    }
  } else if (id == kCloseId && notification == PictureShowControl::kClicked) {
    OnMainClose();
    if (auto* receiver = show_.EventReceiver()) {
      receiver->OnPictureShowClosed();
    }
  } else if (id == kMinimiseId && notification == PictureShowControl::kClicked) {
    // A window above the others has no window manager to minimise it: it steps behind them.
    CLOG(INFO) << "picture show minimised";
    XLowerWindow(GetDisplay(), GetHwnd());
    XFlush(GetDisplay());
  } else if (id == PictureShowFullWindow::kCloseId && notification == PictureShowControl::kClicked) {
    OnFullClose(true);
  }
}

intptr_t PictureShowMainWindow::WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case kPaint:
      Paint();
      return 0;
    case kClose:
      OnMainClose();
      return 0;
    case kDestroy:
      PostQuitMessage();
      return 0;
    case kTimer:
      OnAnimationTimer();
      return 0;
    case kCommand:
      OnMainCommand(static_cast<unsigned>(wparam & 0xFFFFu), static_cast<unsigned>(wparam >> 16));
      return 0;
    default:
      return DefWindowProc(window, message, wparam, lparam);
  }
}
