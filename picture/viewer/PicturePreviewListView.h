#pragma once

#include <QListView>

// The preview strip's list of thumbnails: frameless, on the strip's grey, scrolled only up and
// down, its rows painted by PicturePreviewDelegate. GUI thread.
class PicturePreviewListView : public QListView {
  Q_OBJECT

 public:
  explicit PicturePreviewListView(QWidget* parent = nullptr);
};
