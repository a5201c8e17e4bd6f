#pragma once

// The picture-show pen driven by the phone (bytes 0xF1-0xF3). Not built yet: every operation logs "not available".
// Reached through Singleton<PictureShowClass>::Instance; any thread.
class PictureShowClass {
 public:
  void TouchDownForAnnotation(int x, int y);
  void TouchMoveForAnnotation(int x, int y);
  void TouchUpForAnnotation(int x, int y);
};
