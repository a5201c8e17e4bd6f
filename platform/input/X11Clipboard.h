#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace platform::input {

// Owns the X11 CLIPBOARD selection with a text and serves it to whoever pastes, as the clipboard
// of Windows keeps a text after the writer is done. One thread with its own connection and a
// hidden window answers selection requests; SetText may be called from any thread and returns
// once the selection is taken (or could not be).
class X11Clipboard {
 public:
  X11Clipboard() = default;
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  // False when there is no X display or the selection could not be taken.
  bool SetText(const std::string& utf8);

 private:
  enum class Request { kNone, kTake, kStop };

  bool StartLocked();
  void Run();
  void Wake();

  std::mutex mutex_;
  std::condition_variable done_;
  std::thread thread_;
  int wakeFd_ = -1;
  bool started_ = false;
  bool failed_ = false;
  Request request_ = Request::kNone;
  std::string pending_;
  bool result_ = false;
  unsigned long served_ = 0;  // counts answered requests to take the selection
  unsigned long asked_ = 0;
};

}  // namespace platform::input
