#include "media/SDLMediaDisplayImpl.h"

#include <SDL_image.h>
#include <unistd.h>

#include <chrono>

#include "media/SDLMediaEnvironment.h"
#include "media/SDLMessageThread.h"
#include "platform/log/Log.h"

namespace {

constexpr char kWindowTitle[] = "Corvane_VideoShow";
constexpr char kPreferredRenderer[] = "opengl";
constexpr char kFallbackFont[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr int kFontPoints = 60;
constexpr int kButtonWidth = 78;
constexpr int kButtonHeight = 66;
constexpr int kIconSize = 32;
constexpr int kMargin = 6;
constexpr auto kRequestLimit = std::chrono::seconds(10);

SDL_Rect ToSdl(const FrameLayout::Rect& rect) { return SDL_Rect{rect.x, rect.y, rect.w, rect.h}; }

const char* LanguageFolder(int languageType) {
  switch (languageType) {
    case 1:
      return "zh";
    case 2:
      return "tw";
    default:
      return "en";
  }
}

}  // namespace

SDLMediaDisplayImpl::SDLMediaDisplayImpl(SDLMessageThread* thread) : thread_(thread) {}

SDLMediaDisplayImpl::~SDLMediaDisplayImpl() {
  if (font_ == nullptr) {
    return;
  }
  TTF_Font* font = font_;
  if (thread_->InThread()) {
    TTF_CloseFont(font);
  } else {
    thread_->Post([font] { TTF_CloseFont(font); });
  }
}

template <class Member>
std::function<void()> SDLMediaDisplayImpl::OnSdlThread(Member member) {
  return [weak = weak_from_this(), member] {
    if (auto self = weak.lock()) {
      ((*self).*member)();
    }
  };
}

void SDLMediaDisplayImpl::SetCloseCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  closeCallback_ = std::move(callback);
}

void SDLMediaDisplayImpl::SetShownCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  shownCallback_ = std::move(callback);
}

bool SDLMediaDisplayImpl::OpenWindow() {
  if (!thread_->Start()) {
    CLOG(ERROR) << "SDL is not available; no video window";
    return false;
  }
  auto self = shared_from_this();
  if (thread_->Call([self] { return self->CreateSDLWindow(); }, kRequestLimit)) {
    return true;
  }
  // A creation that came too late must not leave a window nobody owns.
  thread_->Post([self] { self->CloseSDLWindow(); });
  return false;
}

void SDLMediaDisplayImpl::Close() {
  auto self = shared_from_this();
  open_.store(false);
  thread_->Call(
      [self] {
        self->CloseSDLWindow();
        return true;
      },
      kRequestLimit);
}

void SDLMediaDisplayImpl::DisplayYUVFrame(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch,
                                          const uint8_t* v, int vPitch, int width, int height) {
  if (textMode_.load()) {
    return;
  }
  if (const char* refusal = YUVFrameSlot::Refusal(y, yPitch, u, uPitch, v, vPitch, width, height)) {
    const uint64_t refused = refusedFrames_.fetch_add(1) + 1;
    if (refused % 100 == 1) {
      CLOG(WARNING) << "frame " << width << "x" << height << " dropped: " << refusal << " (" << refused
                    << " so far)";
    }
    return;
  }
  if (!open_.load()) {
    return;
  }
  if (slot_.Put(y, yPitch, u, uPitch, v, vPitch, width, height)) {
    thread_->Post(OnSdlThread(&SDLMediaDisplayImpl::DrawPendingFrame));
  }
}

void SDLMediaDisplayImpl::ShowText(const std::string& text) {
  textMode_.store(true);
  if (!open_.load()) {
    return;
  }
  thread_->Post([weak = weak_from_this(), text] {
    if (auto self = weak.lock()) {
      self->RenderText(text);
    }
  });
}

bool SDLMediaDisplayImpl::CreateSDLWindow() {
  if (window_ != nullptr) {
    CLOG(INFO) << "the video window is open already";
    return true;
  }
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    CLOG(ERROR) << "SDL_GetDesktopDisplayMode: " << SDL_GetError();
    return false;
  }
  const std::string folder = SDLMediaEnvironment::ProgramDirectory();
  if (font_ == nullptr) {
    std::string fontPath = folder + "/Font/msyh.ttf";
    if (::access(fontPath.c_str(), R_OK) != 0) {
      fontPath = kFallbackFont;
    }
    font_ = TTF_OpenFont(fontPath.c_str(), kFontPoints);
    if (font_ == nullptr) {
      CLOG(ERROR) << "TTF_OpenFont " << fontPath << ": " << TTF_GetError();
    }
  }
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, mode.w, mode.h,
                             SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    CLOG(ERROR) << "SDL_CreateWindow: " << SDL_GetError();
    return false;
  }
  if (SDL_Surface* icon = IMG_Load((folder + "/logo.png").c_str())) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  renderer_ = CreateRenderer();
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  CreateButtons();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  shown_.store(false);
  slot_.Clear();
  thread_->AddWindow(SDL_GetWindowID(window_), [weak = weak_from_this()](const SDL_Event& event) {
    if (auto self = weak.lock()) {
      self->HandleEvent(event);
    }
  });
  open_.store(true);
  CLOG(INFO) << "video window open, " << mode.w << "x" << mode.h;
  return true;
}

SDL_Renderer* SDLMediaDisplayImpl::CreateRenderer() {
  // A driver named in SDL's own hint (SDL_RENDER_DRIVER) wins over ours.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  int index = -1;
  for (int i = 0; (named == nullptr || *named == '\0') && i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, kPreferredRenderer) == 0) {
      index = i;
      break;
    }
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window_, index, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) {
    CLOG(WARNING) << "SDL_CreateRenderer: " << SDL_GetError() << "; trying the software renderer";
    renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer == nullptr) {
    CLOG(ERROR) << "SDL_CreateRenderer: " << SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  CLOG(INFO) << "renderer " << info.name;
  return renderer;
}

void SDLMediaDisplayImpl::CreateButtons() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const bool highResolution = SDLMediaEnvironment::DevicePixelRatio() >= 2.0;
  const int scale = highResolution ? 2 : 1;
  const int buttonWidth = kButtonWidth * scale;
  const int buttonHeight = kButtonHeight * scale;
  const std::string suffix = highResolution ? "@2x.png" : ".png";
  const std::string images = SDLMediaEnvironment::ProgramDirectory() + "/resources/images/";
  const std::string text = images + "text/" + LanguageFolder(SDLMediaEnvironment::LanguageType()) + "/";
  const auto pictures = [&](const std::string& icon, const std::string& label) {
    return SDLButton::Images{images + "media_player_background" + suffix,
                             images + "media_player_background_clicked" + suffix,
                             images + icon + suffix,
                             images + icon + "_clicked" + suffix,
                             text + label + suffix,
                             text + label + "_clicked" + suffix};
  };
  const int top = height - buttonHeight - kMargin;
  const auto redraw = OnSdlThread(&SDLMediaDisplayImpl::Render);
  buttons_.clear();
  buttons_.push_back(std::make_shared<SDLButton>(renderer_, SDL_Rect{kMargin, top, buttonWidth, buttonHeight},
                                                 kIconSize * scale, pictures("media_player_close", "close"),
                                                 OnSdlThread(&SDLMediaDisplayImpl::OnCloseButton), redraw));
  buttons_.push_back(std::make_shared<SDLButton>(
      renderer_, SDL_Rect{buttonWidth + kMargin, top, buttonWidth, buttonHeight}, kIconSize * scale,
      pictures("media_player_minimize", "minimize"),
      [weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->window_ != nullptr) {
          SDL_MinimizeWindow(self->window_);
        }
      },
      redraw));
}

void SDLMediaDisplayImpl::CloseSDLWindow() {
  open_.store(false);
  if (window_ == nullptr) {
    return;
  }
  thread_->RemoveWindow(SDL_GetWindowID(window_));
  // A button may be running the click that closes us; it stays alive, without its pictures.
  for (const auto& button : buttons_) {
    button->ReleaseTextures();
  }
  buttons_.clear();
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  rotation_.store(0);
  frameWidth_ = 0;
  frameHeight_ = 0;
  shown_.store(false);
  slot_.Clear();
  CLOG(INFO) << "video window closed";
}

void SDLMediaDisplayImpl::DrawPendingFrame() {
  std::unique_ptr<YUVFrameSlot::Frame> frame = slot_.Take();
  if (frame == nullptr || renderer_ == nullptr || textMode_.load()) {
    slot_.Recycle(std::move(frame));
    return;
  }
  if (frame->width != frameWidth_ || frame->height != frameHeight_) {
    frameWidth_ = frame->width;
    frameHeight_ = frame->height;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    upright_ = FrameLayout::Upright(width, height, frameWidth_, frameHeight_);
    turned_ = FrameLayout::Turned(width, height, frameWidth_, frameHeight_);
    if (texture_ != nullptr) {
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
    }
  }
  if (texture_ == nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, frameWidth_,
                                 frameHeight_);
    if (texture_ == nullptr) {
      CLOG(ERROR) << "SDL_CreateTexture: " << SDL_GetError();
      frameWidth_ = 0;
      frameHeight_ = 0;
      slot_.Recycle(std::move(frame));
      return;
    }
  }
  if (SDL_UpdateYUVTexture(texture_, nullptr, frame->y.data(), frame->width, frame->u.data(), frame->ChromaWidth(),
                           frame->v.data(), frame->ChromaWidth()) != 0) {
    CLOG(ERROR) << "SDL_UpdateYUVTexture: " << SDL_GetError();
  }
  slot_.Recycle(std::move(frame));
  Render();
}

void SDLMediaDisplayImpl::RenderText(const std::string& text) {
  if (renderer_ == nullptr || font_ == nullptr || text.empty()) {
    return;
  }
  SDL_Surface* surface = TTF_RenderUTF8_Solid(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) {
    CLOG(ERROR) << "TTF_RenderUTF8_Solid: " << TTF_GetError();
    return;
  }
  slot_.Clear();
  frameWidth_ = 0;
  frameHeight_ = 0;
  if (texture_ != nullptr) {
    SDL_DestroyTexture(texture_);
  }
  texture_ = SDL_CreateTextureFromSurface(renderer_, surface);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  upright_ = {(width - surface->w) / 2, (height - surface->h) / 2, surface->w, surface->h};
  turned_ = upright_;
  SDL_FreeSurface(surface);
  Render();
}

void SDLMediaDisplayImpl::Render() {
  if (texture_ == nullptr || renderer_ == nullptr || window_ == nullptr ||
      (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) {
    return;
  }
  const int rotation = rotation_.load();
  const SDL_Rect destination = ToSdl(rotation == 90 || rotation == 270 ? turned_ : upright_);
  bool wasShown = false;
  if (shown_.compare_exchange_strong(wasShown, true)) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    thread_->Post(OnSdlThread(&SDLMediaDisplayImpl::Render));  // draws again once the window is mapped
    std::function<void()> shown;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      shown = shownCallback_;
    }
    if (shown) {
      thread_->PostCallback(std::move(shown));
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (SDL_RenderClear(renderer_) != 0) {
    CLOG(ERROR) << "RenderClear " << SDL_GetError();
  }
  if (SDL_RenderCopyEx(renderer_, texture_, nullptr, &destination, rotation, nullptr, SDL_FLIP_NONE) != 0) {
    CLOG(ERROR) << "RenderCopy " << SDL_GetError();
  }
  for (const auto& button : buttons_) {
    button->Draw();
  }
  SDL_RenderPresent(renderer_);
}

void SDLMediaDisplayImpl::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      Render();
    }
    return;
  }
  const std::vector<std::shared_ptr<SDLButton>> buttons = buttons_;  // a click may close the window
  for (const auto& button : buttons) {
    button->HandleEvent(event);
  }
}

void SDLMediaDisplayImpl::OnCloseButton() {
  CLOG(INFO) << "closed by its close button";
  CloseSDLWindow();
  std::function<void()> closed;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    closed = closeCallback_;
  }
  if (closed) {
    thread_->PostCallback(std::move(closed));
  }
}
