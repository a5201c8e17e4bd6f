#pragma once

#include <functional>

#include "picture/show/PictureShowEventBaseClass.h"

// Tells the phone what happened on the PC's picture show and posts the local pen's strokes
// (x in the low 16 bits, y in the high 16 bits of the posted 32-bit value).
// Lives as long as the program; called on the template thread.
class PicutreShowEventClass : public PictureShowEventBaseClass {
 public:
  // Sends a notice: its cmd, and the position where it has one.
  using Notice = std::function<void(int cmd, int position)>;

  explicit PicutreShowEventClass(Notice notice);

  void OnPictureShowClosed() override;
  void OnFullPictureClosed() override;
  void OnFullPictureOpened(int position) override;
  void OnPenMove(const int* x, const int* y) override;
  void OnPenDown(const int* x, const int* y) override;
  void OnPenUp(const int* x, const int* y) override;

 private:
  Notice notice_;
};
