#pragma once

#include <QFont>
#include <QString>

// A button of a picture window tool bar (PictureWindowToolBar). The bar tells each button its place
// whenever a button is added after it, so that a group's outer corners are round and its inner
// ones square. Also the look that tool and label buttons share. GUI thread.
class PictureWindowToolBarWidgetInterface {
 public:
  // Places in a bar.
  static constexpr int kAlone = 0;
  static constexpr int kFirst = 1;
  static constexpr int kMiddle = 2;
  static constexpr int kLast = 3;

  virtual ~PictureWindowToolBarWidgetInterface() = default;
  // Restyles the button for its place; a place outside kAlone-kLast leaves the style as it was.
  virtual void SetPosition(int position) = 0;
  int Position() const { return position_; }

  // True above scale 1.49 (GetDpiScale): sizes then follow the scale instead of the plain ones.
  static bool HighResolution();

 protected:
  // The style sheet of a button of class `className` at `position`; empty for an unknown place.
  // `hover` adds the hover colour.
  static QString PositionStyle(const char* className, int position, bool hover);
  // The bar buttons' font: `base` at the scaled pixel size, in the program's font family.
  static QFont ButtonFont(QFont base);
  static int ButtonHeight();
  // A caption or label `textWidth` wide fits, and no button is narrower than 57.
  static int ButtonWidth(int textWidth);

  int position_ = kAlone;
};
