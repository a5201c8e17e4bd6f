#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/magnification/ScreenZoom.h"

// Our own full-screen magnifier for X servers whose desktop offers none: an override-redirect
// window over the whole screen with an empty input shape, so that clicks reach the windows below
// at the place the pointer really is, that shows the other top-level windows enlarged (ZoomPainter)
// and paints again, at most 60 times a second, when Damage reports that one of them changed. It
// stays on top of windows that are raised later. The window and its X connection live on a thread
// of their own; Show and Hide return once that thread has done what they asked.
class ZoomWindow : public ScreenZoom {
 public:
  // A zoom window on the display DISPLAY names; null, with the reason in `whyNot`, when there is
  // no display or it lacks Composite (0.2), XRender, Damage or Shape input.
  static std::unique_ptr<ZoomWindow> Open(std::string& whyNot);
  ~ZoomWindow() override;

  bool Show(double factor, int x, int y) override;
  void Hide() override;

 private:
  struct Session;

  explicit ZoomWindow(std::unique_ptr<Session> session);

  // The window's thread: takes each new view, follows the windows below and paints.
  void Run();
  void SetMapped(bool mapped);
  // Notes damage and changes of the windows on the screen.
  void ReadEvents();
  // Watches the damage of every top-level window and keeps the zoom on top of them.
  void TrackWindows();
  // Hands the thread a new view (factor 1: hidden) and waits, at most a few seconds, until it has
  // shown it; whether it did.
  bool Ask(double factor, int x, int y);

  std::unique_ptr<Session> session_;
  std::mutex lock_;
  std::condition_variable answered_;
  std::thread thread_;
};
