#include "picture/viewer/PictureCompanions.h"

#include <utility>

namespace {

PictureCompanions& BoundCompanions() {
  static PictureCompanions companions;
  return companions;
}

}  // namespace

void PictureCompanions::Bind(PictureCompanions companions) { BoundCompanions() = std::move(companions); }

const PictureCompanions& PictureCompanions::Bound() { return BoundCompanions(); }
