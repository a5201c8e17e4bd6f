#pragma once

#include <QRect>

#include <string>
#include <vector>

// Where a picture show's photos lie: the layout templates the phone chooses among, and the slot
// and photo rectangles in the main window and the full view. Plain functions; any thread.
class PictureShowLayout {
 public:
  enum class Layout {
    kSingle,
    kTwoColumns,
    kWideOnTop,
    kTallLeft,
    kThreeColumns,
    kTwoByTwo,
    kTwoNarrowTwoStacked,
    kFourColumns,
  };

  // The most photos a layout has.
  static constexpr int kMostSlots = 4;

  // False for a text that is not one of the templates ("0", "1", "00" ... "1111").
  static bool LayoutOf(const std::string& layout, Layout& out);
  // The slots of the main window's client area (width by height), slot n at index n - 1.
  static std::vector<QRect> Slots(Layout layout, int width, int height);
  // The title band's height over a client area of this height.
  static int HeaderHeight(int height);
  // The largest rectangle of the image's shape centred in the area, relative to its top-left
  // corner; the area itself for an empty image.
  static QRect FitRectToImage(const QRect& area, int imageWidth, int imageHeight);
};
