#include "picture/viewer/MedalAnimation.h"

#include <mutex>

#include "presenter/ImageResource.h"

MedalAnimation::MedalAnimation(bool small, ImageResource& cache) : small_(small), cache_(cache) {}

CImageProxy* MedalAnimation::Frame(int type, unsigned index) const {
  return small_ ? cache_.GetSmallImage(type, static_cast<int>(index)) : cache_.GetImage(type, static_cast<int>(index));
}

void MedalAnimation::SetMedal(int type) {
  if (type != -1) {
    if (CImageProxy* first = Frame(type, 0)) {
      std::lock_guard<std::mutex> lock(first->lock);
      frameSize_ = first->image.size();
    }
  }
  type_ = type;
  const int count = cache_.GetImageCount(type);
  frameCount_ = count > 0 ? static_cast<unsigned>(count) : 0;
  counter_ = 0;
}

bool MedalAnimation::NextFrame() {
  if (frameCount_ == 0 || counter_ >= kPlays * frameCount_ - 1) {
    return false;
  }
  ++counter_;
  return true;
}

unsigned MedalAnimation::FrameIndex() const { return frameCount_ == 0 ? 0 : counter_ % frameCount_; }

CImageProxy* MedalAnimation::CurrentFrame() const { return HasMedal() ? Frame(type_, FrameIndex()) : nullptr; }
