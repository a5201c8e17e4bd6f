#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/FrameLayout.h"
#include "media/SDLButton.h"
#include "media/YUVFrameSlot.h"

class SDLMessageThread;

// The inside of the video window. The public calls may come from any thread; everything SDL is
// done on the SDL thread (SDLMessageThread), which reaches this object through weak references,
// so that it may go while requests are still queued.
class SDLMediaDisplayImpl : public std::enable_shared_from_this<SDLMediaDisplayImpl> {
 public:
  explicit SDLMediaDisplayImpl(SDLMessageThread* thread);
  ~SDLMediaDisplayImpl();

  void SetCloseCallback(std::function<void()> callback);
  void SetShownCallback(std::function<void()> callback);
  bool OpenWindow();
  void Close();
  void DisplayYUVFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch,
                       int width, int height);
  void ShowText(const std::string& text);
  bool LeaveTextMode() { return textMode_.exchange(false); }
  bool IsShown() const { return shown_.load(); }
  void SetRotation(int degrees) { rotation_.store(degrees); }
  uint64_t SkippedFrames() const { return slot_.Skipped(); }

 private:
  // SDL thread only, from here on.
  bool CreateSDLWindow();
  SDL_Renderer* CreateRenderer();
  void CreateButtons();
  void CloseSDLWindow();
  void DrawPendingFrame();
  void RenderText(const std::string& text);
  void Render();
  void HandleEvent(const SDL_Event& event);
  void OnCloseButton();
  template <class Member>
  std::function<void()> OnSdlThread(Member member);

  SDLMessageThread* const thread_;
  std::atomic<bool> open_{false};
  std::atomic<bool> shown_{false};
  std::atomic<bool> textMode_{false};
  std::atomic<int> rotation_{0};
  std::atomic<uint64_t> refusedFrames_{0};
  YUVFrameSlot slot_;

  std::mutex callbackMutex_;
  std::function<void()> closeCallback_;
  std::function<void()> shownCallback_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  TTF_Font* font_ = nullptr;
  std::vector<std::shared_ptr<SDLButton>> buttons_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  FrameLayout::Rect upright_;
  FrameLayout::Rect turned_;
};
