#include "companions/CalibrateWindow.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "companions/BlackboardController.h"
#include "platform/log/Log.h"

namespace {

constexpr int kPageCount = 3;
constexpr int kSizePage = 0;
constexpr int kLocatePage = 2;

}  // namespace

CalibrateWindow::CalibrateWindow(int mode) : QWidget(nullptr), pages_(new QStackedWidget(this)) {
  CLOG(WARNING) << "not available";
  setWindowTitle(BlackboardController::WindowTitle());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
  for (int i = 0; i < kPageCount; ++i) {
    pages_->addWidget(new QWidget(pages_));
  }
  pages_->setCurrentIndex(mode == 0 ? kSizePage : kLocatePage);
}

int CalibrateWindow::CurrentPage() const { return pages_->currentIndex(); }
