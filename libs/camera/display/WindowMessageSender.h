#pragma once

#include <cstdint>
#include <mutex>

typedef struct _XDisplay Display;

// Sends the library's window messages to a host window as X11 client messages: type
// "RQTCAM_WINDOW_MESSAGE", format 32, data {message, wParam, lParam}. Holds an X connection of its
// own, opened when it is made; Send may come from any thread.
class WindowMessageSender {
 public:
  // The message that announces a pending graph event.
  static constexpr long kGraphEvent = 0x0801;

  explicit WindowMessageSender(uint32_t window);
  ~WindowMessageSender();
  WindowMessageSender(const WindowMessageSender&) = delete;
  WindowMessageSender& operator=(const WindowMessageSender&) = delete;

  // False when there is no display or the window is gone.
  bool Send(long message, long wParam, long lParam);

 private:
  const uint32_t window_;
  std::mutex lock_;
  Display* display_ = nullptr;
};
