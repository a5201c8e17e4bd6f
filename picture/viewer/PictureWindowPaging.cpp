#include "picture/viewer/PictureWindow.h"

#include "picture/viewer/PicturePreviewModel.h"
#include "picture/viewer/PictureWindowRegistry.h"
#include "picture/viewer/PictureWindowToolBar.h"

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
