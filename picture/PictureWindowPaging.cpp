#include "picture/PictureWindow.h"

#include "picture/PicturePreviewModel.h"
#include "picture/PictureWindowRegistry.h"
#include "picture/PictureWindowToolBar.h"

void PictureWindow::UpdatePreviewCount() {
  if (previewModel_) {
    previewModel_->SetCount(PictureCount());
  }
}

void PictureWindow::ShowPageBar() {
  if (pageBar_) {
    pageBar_->show();
  }
  LayoutToolBars();
}

void PictureWindow::UseSharedRegistry() { registry_.reset(); }
