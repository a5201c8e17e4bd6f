#pragma once

#include <QWidget>

// The screen-annotation window. Made without parent on the GUI thread; the caller owns it.
class ScreenAnnotation : public QWidget {
 public:
  ScreenAnnotation();
};
