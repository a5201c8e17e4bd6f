#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// A restartable thread: Start runs Run on a new thread, Stop clears the running flag and joins.
// Start, Stop and GetNativeHandle may be called from any thread except the object's own thread
// (Stop there would join itself). Derived classes stop the thread in their own destructor, while
// the members that Run uses still exist.
class Thread {
 public:
  using NativeHandle = std::thread::native_handle_type;

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  virtual ~Thread();

  // Starts a new thread unless one runs; a thread whose Run has returned is joined first.
  virtual void Start();
  // Clears the running flag and, when a thread exists, calls OnStop and joins the thread.
  virtual void Stop();
  // Called by Stop before joining, so a derived class can wake its Run.
  virtual void OnStop();
  // The handle of the current thread object; -1 when there is none.
  virtual NativeHandle GetNativeHandle();

 protected:
  virtual void Run() = 0;

  std::atomic<bool> running_{false};

 private:
  std::mutex mutex_;
  std::unique_ptr<std::thread> thread_;
};
