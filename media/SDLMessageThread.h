#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

// The one thread of the process that talks to SDL's video side: it initialises SDL, owns every
// window, renderer, texture and font, drains SDL's event queue and does every render. X11 and
// OpenGL take those calls from one thread only. Other threads hand it requests; an SDL user event
// wakes it. Owners' callbacks run on a second thread of its own, so that a callback may wait for
// a request. One per process (Singleton<SDLMessageThread>), never destroyed.
class SDLMessageThread {
 public:
  using WindowHandler = std::function<void(const SDL_Event&)>;

  SDLMessageThread() = default;
  ~SDLMessageThread();

  // Starts the thread and initialises SDL once; true when SDL's video side is up. A failed start
  // may be tried again.
  bool Start();
  // Ends the SDL thread and shuts SDL's video side down, before the connection to the X server
  // goes (at program exit, or when a test ends its X server). Every display must be closed by
  // then. A later Start begins anew.
  void Stop();
  // Runs `request` on the SDL thread and waits at most `limit` for its answer; false when it
  // answered false, was late or the thread is not running. A late request still runs later, so it
  // must hold what it uses. On the SDL thread itself it runs at once.
  bool Call(std::function<bool()> request, std::chrono::milliseconds limit);
  // Runs `request` on the SDL thread later.
  void Post(std::function<void()> request);
  // Runs `callback` on the callback thread, in order.
  void PostCallback(std::function<void()> callback);
  bool InThread() const { return std::this_thread::get_id() == sdlThreadId_.load(); }

  // SDL thread only: mouse and window events of the window go to `handler`.
  void AddWindow(Uint32 windowId, WindowHandler handler);
  void RemoveWindow(Uint32 windowId);

 private:
  void Run(std::promise<bool>* ready);
  void RunRequests();
  void Dispatch(const SDL_Event& event);
  void RunCallbacks();

  std::mutex startMutex_;
  bool running_ = false;
  std::thread sdlThread_;
  std::atomic<std::thread::id> sdlThreadId_{};
  bool quit_ = false;  // SDL thread only
  Uint32 wakeEvent_ = 0;

  // Guards the queue and the wake-up event: SDL's event queue must not go while a wake-up is pushed.
  std::mutex requestMutex_;
  std::deque<std::function<void()>> requests_;
  bool accepting_ = false;
  bool wakeLost_ = false;

  std::map<Uint32, WindowHandler> windows_;  // SDL thread only

  std::mutex callbackMutex_;
  std::condition_variable callbackReady_;
  std::deque<std::function<void()>> callbacks_;
  std::thread callbackThread_;
};
