#pragma once

// Whether the video window could draw on this display: a hidden window of one pixel with a
// renderer of any driver, software included, made on the SDL thread and dropped again. SDL's
// offscreen and dummy drivers draw where nobody sees it and do not count. Any thread.
class SDLRenderProbe {
 public:
  static bool CanRender();
};
