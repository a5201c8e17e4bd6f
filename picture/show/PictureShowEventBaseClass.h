#pragma once

// What the picture-show windows report about the teacher's doings on the PC. Called on the
// template thread.
class PictureShowEventBaseClass {
 public:
  virtual ~PictureShowEventBaseClass() = default;

  virtual void OnPictureShowClosed() = 0;
  virtual void OnFullPictureClosed() = 0;
  virtual void OnFullPictureOpened(int position) = 0;
  // The local pen on the full view, in absolute pointer units.
  virtual void OnPenMove(const int* x, const int* y) = 0;
  virtual void OnPenDown(const int* x, const int* y) = 0;
  virtual void OnPenUp(const int* x, const int* y) = 0;
};
