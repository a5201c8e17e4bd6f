#include "media/SDLButton.h"

#include <SDL_image.h>

#include "platform/log/Log.h"

namespace {

// The top-left w x h of the picture as a texture; transparent where the picture is missing.
SDL_Texture* LoadTextureRegion(SDL_Renderer* renderer, int w, int h, const std::string& path) {
  if (renderer == nullptr || w <= 0 || h <= 0) {
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  if (surface == nullptr) {
    return nullptr;
  }
  SDL_FillRect(surface, nullptr, 0);
  if (SDL_Surface* image = IMG_Load(path.c_str())) {
    SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
    SDL_Rect region{0, 0, w, h};
    SDL_BlitSurface(image, &region, surface, nullptr);
    SDL_FreeSurface(image);
  } else {
    CLOG(WARNING) << "no picture " << path << ": " << IMG_GetError();
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture != nullptr) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  }
  return texture;
}

// The natural size of a picture, 0 x 0 when it cannot be read.
SDL_Point PictureSize(const std::string& path) {
  SDL_Point size{0, 0};
  if (SDL_Surface* image = IMG_Load(path.c_str())) {
    size = {image->w, image->h};
    SDL_FreeSurface(image);
  }
  return size;
}

}  // namespace

SDLButton::SDLButton(SDL_Renderer* renderer, const SDL_Rect& rect, int iconSize, const Images& images,
                     std::function<void()> onClick, std::function<void()> onRedraw)
    : renderer_(renderer), rect_(rect), onClick_(std::move(onClick)), onRedraw_(std::move(onRedraw)) {
  const int centreX = rect_.x + rect_.w / 2;
  iconRect_ = {centreX - iconSize / 2, rect_.y + 8, iconSize, iconSize};
  const SDL_Point label = renderer_ != nullptr ? PictureSize(images.label) : SDL_Point{0, 0};
  const int bottom = rect_.y + rect_.h - 1;
  labelRect_ = {centreX - label.x / 2, bottom - label.y - 8, label.x, label.y};

  textures_[kBackground] = LoadTextureRegion(renderer_, rect_.w, rect_.h, images.background);
  textures_[kBackgroundPressed] = LoadTextureRegion(renderer_, rect_.w, rect_.h, images.backgroundPressed);
  textures_[kIcon] = LoadTextureRegion(renderer_, iconSize, iconSize, images.icon);
  textures_[kIconPressed] = LoadTextureRegion(renderer_, iconSize, iconSize, images.iconPressed);
  textures_[kLabel] = LoadTextureRegion(renderer_, label.x, label.y, images.label);
  textures_[kLabelPressed] = LoadTextureRegion(renderer_, label.x, label.y, images.labelPressed);
}

SDLButton::~SDLButton() { ReleaseTextures(); }

void SDLButton::ReleaseTextures() {
  for (SDL_Texture*& texture : textures_) {
    if (texture != nullptr) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
  }
}

// Edges count as inside, the right and bottom ones included.
bool SDLButton::Inside(int x, int y) const {
  return x >= rect_.x && x <= rect_.x + rect_.w && y >= rect_.y && y <= rect_.y + rect_.h;
}

void SDLButton::HandleEvent(const SDL_Event& event) {
  const int before = state_.load();
  int after = before;
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const bool inside = Inside(event.motion.x, event.motion.y);
      if (before == kPressed) {
        after = inside ? kPressed : kNormal;
      } else {
        after = inside ? kHover : kNormal;
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (Inside(event.button.x, event.button.y)) {
        after = kPressed;
      }
      break;
    case SDL_MOUSEBUTTONUP:
      after = Inside(event.button.x, event.button.y) ? kHover : kNormal;
      break;
    default:
      return;
  }
  state_.store(after);
  if (before == kPressed && after == kHover && event.type == SDL_MOUSEBUTTONUP && onClick_) {
    onClick_();
    return;
  }
  if (after != before && onRedraw_) {
    onRedraw_();
  }
}

void SDLButton::Draw() const {
  if (renderer_ == nullptr) {
    return;
  }
  const bool pressed = state_.load() == kPressed;
  const auto draw = [&](Texture normal, Texture down, const SDL_Rect& where) {
    if (SDL_Texture* texture = textures_[pressed ? down : normal]) {
      SDL_RenderCopy(renderer_, texture, nullptr, &where);
    }
  };
  draw(kBackground, kBackgroundPressed, rect_);
  draw(kIcon, kIconPressed, iconRect_);
  draw(kLabel, kLabelPressed, labelRect_);
}
