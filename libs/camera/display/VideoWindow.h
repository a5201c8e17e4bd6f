#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The video window: an X11 child window of the host's owner window that shows the newest preview
// frame scaled to its size, and hands its input to a message window when it has one. The window
// and its X connection live on a thread of their own. The host's calls (under CameraLock) return
// once that thread has carried them out, or after a few seconds without an answer; Show comes
// from the streaming thread and only hands the frame over.
class VideoWindow {
 public:
  // A window not yet placed anywhere, on the display DISPLAY names; null without a display.
  static std::unique_ptr<VideoWindow> Open();
  ~VideoWindow();
  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;

  // Makes the window, invisible, a child of `owner` (0: of none) and answers the size of the
  // owner's client area. False when `owner` is no window.
  bool SetOwner(uint32_t owner, int32_t& clientWidth, int32_t& clientHeight);
  // The window's rectangle in its owner's client area.
  bool SetPosition(int32_t x, int32_t y, int32_t width, int32_t height);
  bool SetVisible(bool visible);
  // The window that the video window's mouse and key input is sent on to, with coordinates in the
  // video window (0: to none, and the input goes to the owner as to any child's parent).
  bool SetMessageDrain(uint32_t window);
  // Streaming thread: the newest frame, bottom-up rows of BGR24 pixels.
  void Show(const uint8_t* frame, uint32_t width, uint32_t height);

 private:
  struct Session;
  struct Request;

  explicit VideoWindow(std::unique_ptr<Session> session);

  // The window's thread: carries out the host's requests, takes new frames and paints.
  void Run();
  bool Carry(const Request& request);
  void ReadEvents();
  // Hands the thread a request and waits for its answer.
  bool Ask(const Request& request);
  void Wake();

  std::unique_ptr<Session> session_;
  std::mutex lock_;
  std::condition_variable answered_;
  std::thread thread_;
};
