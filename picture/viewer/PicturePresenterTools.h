#pragma once

#include <functional>

class ImageResource;

// What the picture windows use of the presenter tools: the screen annotation steps back while a
// picture window is in front and comes back when the window is minimized or closed, and the image
// cache holds the praise medals, the placeholder and the picture show's pictures. Start-up binds
// the program's once, before the first window and the first phone command (Bind); unbound, the
// annotation calls do nothing and the windows read an image cache of their own, so that the
// viewer also stands alone.
struct PicturePresenterTools {
  std::function<void()> showScreenAnnotation = [] {};
  std::function<void()> hideScreenAnnotation = [] {};
  std::function<ImageResource&()> images = OwnImages;

  static void Bind(PicturePresenterTools tools);
  static const PicturePresenterTools& Bound();

 private:
  // The viewer's own cache, read from the program's folder on first use.
  static ImageResource& OwnImages();
};
