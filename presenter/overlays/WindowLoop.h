#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// The message loop of one window thread: the thread's own X connection and a queue of tasks that
// other threads hand in (a mutex and an eventfd), polled together with the connection. X events go
// to the handler registered for their window. Made, run and closed on its thread; Post and Send
// from any thread.
class WindowLoop {
 public:
  // How long Send waits for a busy loop at most.
  static constexpr std::chrono::milliseconds kSendLimit{3000};

  // A loop on a new connection to DISPLAY, owned by the calling thread; empty when the display
  // cannot be opened.
  static std::shared_ptr<WindowLoop> Open();
  ~WindowLoop();
  WindowLoop(const WindowLoop&) = delete;
  WindowLoop& operator=(const WindowLoop&) = delete;

  Display* GetDisplay() const { return display_; }
  bool IsLoopThread() const { return std::this_thread::get_id() == thread_; }

  // Runs `task` on the loop's thread; false (and the task dropped) when the loop has ended.
  bool Post(std::function<void()> task);
  // Runs `task` on the loop's thread and waits for it, at most kSendLimit; on the loop's own thread
  // it runs at once. False when the loop has ended or the task did not finish in time.
  bool Send(std::function<void()> task);

  // Removing a window also stops its timers.
  void AddWindow(Window window, std::function<void(XEvent&)> handler);
  void RemoveWindow(Window window);

  // Calls `tick` every `period` on the loop's thread until KillTimer; a timer set again with the same
  // window and id starts over. Loop thread only.
  void SetTimer(Window window, unsigned id, std::chrono::milliseconds period, std::function<void()> tick);
  void KillTimer(Window window, unsigned id);

  // Runs tasks and events until Quit; on the loop's thread.
  void Run();
  void Quit() { quit_ = true; }
  // Refuses further tasks and releases every sender still waiting; the loop's thread, at its end.
  void Close();

 private:
  struct SendState;
  struct Item {
    std::function<void()> task;
    std::shared_ptr<SendState> state;
  };
  struct Timer {
    std::chrono::milliseconds period;
    std::chrono::steady_clock::time_point due;
    std::function<void()> tick;
  };

  WindowLoop(Display* display, int wake);
  // False, with one log line for the loop's whole end, once the loop has ended.
  bool Enqueue(Item item);
  void RunTasks();
  void Route(XEvent& event);
  void RunTimers();
  // How long the loop may sleep before the next timer is due; -1 without timers.
  int PollTimeout() const;

  Display* const display_;
  const int wake_;
  const std::thread::id thread_;
  std::mutex lock_;
  std::deque<Item> items_;
  bool closed_ = false;
  bool dropSaid_ = false;
  bool quit_ = false;
  std::map<Window, std::function<void(XEvent&)>> windows_;
  std::map<std::pair<Window, unsigned>, Timer> timers_;
};
