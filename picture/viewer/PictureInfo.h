#pragma once

#include <QImage>
#include <QRect>

#include <filesystem>
#include <memory>
#include <vector>

class PictureShowControl;

// One photo slot of the picture show's main window. Template thread only.
struct PictureInfo {
  std::unique_ptr<PictureShowControl> control;
  unsigned id = 0;
  QRect cell;    // the slot of the layout
  QRect rect;    // the control: the photo fitted into the cell
  std::filesystem::path path;
  QImage fullPicture;     // the photo as loaded, with the ink burnt in
  QImage controlPicture;  // the photo at the control's size, with its position badge
  std::vector<QImage> frames;  // the medal's frames over the control picture
  int frameCounter = 0;
  int medalType = 0;
  bool medal = false;
  QRect fit;  // where the full view showed the photo last, relative to its area

  bool HasPhoto() const { return !fullPicture.isNull(); }
};
