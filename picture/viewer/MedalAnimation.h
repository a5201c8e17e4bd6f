#pragma once

#include <QSize>

class ImageResource;
struct CImageProxy;

// The frame cursor of a praise medal shown in a picture's corner: a sequence of the image cache
// (3 gold, 4 silver, 5 bronze, 0-2 the coloured animations, -1 none) played three times, resting
// on its last frame. The cache's frames are shared with other threads: their lock is held while
// their size is read. GUI thread.
class MedalAnimation {
 public:
  // `small`: the small variant of each sequence.
  MedalAnimation(bool small, ImageResource& cache);

  // Starts the sequence of `type` from its first frame; -1 stops showing one. The frame size stays
  // that of the last medal when the type becomes -1.
  void SetMedal(int type);
  // Moves to the next frame; false once the sequence has played three times (at once when it has
  // no frames).
  bool NextFrame();
  // The frame to draw; null without a medal.
  CImageProxy* CurrentFrame() const;
  unsigned FrameIndex() const;

  int Type() const { return type_; }
  bool HasMedal() const { return type_ != -1; }
  QSize FrameSize() const { return frameSize_; }

 private:
  CImageProxy* Frame(int type, unsigned index) const;

  static constexpr unsigned kPlays = 3;

  const bool small_;
  ImageResource& cache_;
  int type_ = -1;
  unsigned frameCount_ = 0;
  unsigned counter_ = 0;
  QSize frameSize_;
};
