#pragma once

class PPTEventMonitor;

// What CreateContext hands out; callers treat it as opaque.
struct SlidaraContext {
  PPTEventMonitor* monitor = nullptr;  // made by the first export that needs it
  int savedSlideWidth = -1;            // -1: nothing saved (see SwitchSlideRect)
  int savedSlideHeight = 1;
};
