#pragma once

#include <QLabel>

// The about page's copyright line; a label of its own type so that the page can style it.
class TavixCopyRightLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TavixCopyRightLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
