#pragma once

class CameraUtils;

// Clears the camera's take-photo flag when it goes out of scope, if the flag was set when it was
// made and a camera is still chosen.
class TakePhotoFlagGuard {
 public:
  TakePhotoFlagGuard(CameraUtils& camera, bool flagSet);
  ~TakePhotoFlagGuard();
  TakePhotoFlagGuard(const TakePhotoFlagGuard&) = delete;
  TakePhotoFlagGuard& operator=(const TakePhotoFlagGuard&) = delete;

 private:
  CameraUtils& camera_;
  const bool flagSet_;
};
