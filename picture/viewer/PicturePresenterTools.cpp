#include "picture/viewer/PicturePresenterTools.h"

#include <utility>

#include "presenter/ImageResource.h"

namespace {

PicturePresenterTools& BoundTools() {
  static PicturePresenterTools tools;
  return tools;
}

}  // namespace

void PicturePresenterTools::Bind(PicturePresenterTools tools) { BoundTools() = std::move(tools); }

const PicturePresenterTools& PicturePresenterTools::Bound() { return BoundTools(); }

ImageResource& PicturePresenterTools::OwnImages() {
  static ImageResource* own = new ImageResource();
  return *own;
}
