#include "picture/viewer/PicturePreviewListView.h"

#include <QScrollBar>

#include "picture/viewer/PicturePreviewDelegate.h"

PicturePreviewListView::PicturePreviewListView(QWidget* parent) : QListView(parent) {
  setFrameShape(QFrame::NoFrame);
  setStyleSheet(QStringLiteral("background-color: #E8E8E8;"));
  setSpacing(6);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { border: none; background: #E8E8E8; width: 14px; margin-left: 6px; }\n"
      "QScrollBar::handle:vertical { background: #33000000; min-height: 20px; border-radius: 4px; }\n"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; background: none; }\n"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
  setItemDelegate(new PicturePreviewDelegate(this));
}
