#include "media/SDLMessageThread.h"

#include <SDL_ttf.h>

#include <future>
#include <memory>

#include "media/SDLProcessSetup.h"
#include "platform/desktop/DisplayConnections.h"
#include "platform/log/Log.h"

SDLMessageThread::~SDLMessageThread() {
  // Only reached in tests that make their own instance; the process-wide one lives on.
  if (sdlThread_.joinable()) sdlThread_.detach();
  if (callbackThread_.joinable()) callbackThread_.detach();
}

bool SDLMessageThread::Start() {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (running_) {
    return true;
  }
  if (sdlThread_.joinable()) {
    sdlThread_.join();  // an earlier start that failed
  }
  std::promise<bool> ready;
  std::future<bool> started = ready.get_future();
  sdlThread_ = std::thread(&SDLMessageThread::Run, this, &ready);
  running_ = started.get();
  if (running_ && !callbackThread_.joinable()) {
    callbackThread_ = std::thread(&SDLMessageThread::RunCallbacks, this);
  }
  return running_;
}

void SDLMessageThread::Run(std::promise<bool>* ready) {
  sdlThreadId_.store(std::this_thread::get_id());
  SDLProcessSetup::BeforeInit();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "best");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SDL drops a click that comes within 10 ms of the window's focus: the click that focuses the
  // window (a window manager's click to focus, or the pointer entering it without one) would miss
  // the close and minimise buttons.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // SDL's X11 driver opens its connection and queries its extensions here, closes it at the quit.
  int initialised = -1;
  platform::desktop::DisplayConnections::Alone([&initialised] { initialised = SDL_InitSubSystem(SDL_INIT_VIDEO); });
  if (initialised != 0) {
    CLOG(ERROR) << "SDL_Init: " << SDL_GetError();
    sdlThreadId_.store(std::thread::id());
    ready->set_value(false);
    return;
  }
  if (TTF_Init() != 0) {
    CLOG(ERROR) << "TTF_Init: " << TTF_GetError();
  }
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    wakeEvent_ = SDL_RegisterEvents(1);
    accepting_ = true;
  }
  CLOG(INFO) << "SDL video up, driver " << SDL_GetCurrentVideoDriver();
  ready->set_value(true);

  quit_ = false;
  SDL_Event event;
  while (!quit_) {
    if (SDL_WaitEvent(&event) != 1) {
      CLOG(ERROR) << "SDL_WaitEvent: " << SDL_GetError();
      break;
    }
    if (event.type == wakeEvent_) {
      RunRequests();
    } else {
      Dispatch(event);
    }
  }
  if (!windows_.empty()) {
    CLOG(WARNING) << windows_.size() << " video windows still open";
  }
  windows_.clear();
  std::lock_guard<std::mutex> lock(requestMutex_);
  accepting_ = false;
  requests_.clear();
  TTF_Quit();
  platform::desktop::DisplayConnections::Alone([] { SDL_QuitSubSystem(SDL_INIT_VIDEO); });
  sdlThreadId_.store(std::thread::id());
  CLOG(INFO) << "SDL video down";
}

void SDLMessageThread::Stop() {
  const bool asked = Call(
      [this] {
        quit_ = true;
        return true;
      },
      std::chrono::seconds(10));
  std::lock_guard<std::mutex> lock(startMutex_);
  if (running_ && !asked) {
    CLOG(ERROR) << "the SDL thread does not answer; left running";
    return;
  }
  if (sdlThread_.joinable()) {
    sdlThread_.join();
  }
  running_ = false;
}

void SDLMessageThread::RunRequests() {
  std::deque<std::function<void()>> requests;
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    requests.swap(requests_);
    wakeLost_ = false;
  }
  for (auto& request : requests) {
    request();
  }
}

void SDLMessageThread::Dispatch(const SDL_Event& event) {
  Uint32 windowId = 0;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      windowId = event.motion.windowID;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      windowId = event.button.windowID;
      break;
    case SDL_WINDOWEVENT:
      windowId = event.window.windowID;
      break;
    default:
      return;
  }
  const auto found = windows_.find(windowId);
  if (found == windows_.end()) {
    return;
  }
  const WindowHandler handler = found->second;  // the handler may remove its window
  handler(event);
}

void SDLMessageThread::Post(std::function<void()> request) {
  std::lock_guard<std::mutex> lock(requestMutex_);
  if (!accepting_) {
    return;  // SDL is down; what the request would draw or free is gone with it
  }
  // Queued requests have a wake-up on its way, unless pushing it failed: then the next one tries.
  const bool wake = requests_.empty() || wakeLost_;
  requests_.push_back(std::move(request));
  if (wake) {
    SDL_Event event{};
    event.type = wakeEvent_;
    wakeLost_ = SDL_PushEvent(&event) != 1;
    if (wakeLost_) {
      CLOG(ERROR) << "SDL_PushEvent: " << SDL_GetError();
    }
  }
}

bool SDLMessageThread::Call(std::function<bool()> request, std::chrono::milliseconds limit) {
  if (InThread()) {
    return request();
  }
  {
    std::lock_guard<std::mutex> lock(startMutex_);
    if (!running_) {
      return false;
    }
  }
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> result = answer->get_future();
  Post([answer, request = std::move(request)] { answer->set_value(request()); });
  if (result.wait_for(limit) != std::future_status::ready) {
    CLOG(ERROR) << "the SDL thread did not answer within " << limit.count() << " ms";
    return false;
  }
  try {
    return result.get();
  } catch (const std::future_error&) {  // dropped because SDL went down
    return false;
  }
}

void SDLMessageThread::PostCallback(std::function<void()> callback) {
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    callbacks_.push_back(std::move(callback));
  }
  callbackReady_.notify_one();
}

void SDLMessageThread::RunCallbacks() {
  std::unique_lock<std::mutex> lock(callbackMutex_);
  while (true) {
    callbackReady_.wait(lock, [&] { return !callbacks_.empty(); });
    std::function<void()> callback = std::move(callbacks_.front());
    callbacks_.pop_front();
    lock.unlock();
    callback();
    lock.lock();
  }
}

void SDLMessageThread::AddWindow(Uint32 windowId, WindowHandler handler) { windows_[windowId] = std::move(handler); }

void SDLMessageThread::RemoveWindow(Uint32 windowId) { windows_.erase(windowId); }
