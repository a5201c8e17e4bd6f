#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <string>

// An image button of the video window: background, icon and label, each in a normal and a
// pressed picture. Made, used and destroyed on the SDL thread, before its renderer goes.
class SDLButton {
 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2 };

  // Picture files (absolute paths); a missing one leaves that part transparent.
  struct Images {
    std::string background;
    std::string backgroundPressed;
    std::string icon;
    std::string iconPressed;
    std::string label;
    std::string labelPressed;
  };

  // A null renderer makes a button without pictures (it still reacts to events).
  SDLButton(SDL_Renderer* renderer, const SDL_Rect& rect, int iconSize, const Images& images,
            std::function<void()> onClick, std::function<void()> onRedraw);
  ~SDLButton();

  SDLButton(const SDLButton&) = delete;
  SDLButton& operator=(const SDLButton&) = delete;

  // Mouse motion, button down and button up change the state; a press and release inside runs
  // the click handler, any other change of state the redraw handler.
  void HandleEvent(const SDL_Event& event);
  void Draw() const;
  // Frees the pictures while their renderer still exists; the button then draws nothing.
  void ReleaseTextures();

  int state() const { return state_.load(); }
  const SDL_Rect& rect() const { return rect_; }
  const SDL_Rect& iconRect() const { return iconRect_; }
  const SDL_Rect& labelRect() const { return labelRect_; }

 private:
  enum Texture { kBackground, kBackgroundPressed, kIcon, kIconPressed, kLabel, kLabelPressed, kTextures };

  bool Inside(int x, int y) const;

  SDL_Renderer* renderer_;
  SDL_Rect rect_;
  SDL_Rect iconRect_{};
  SDL_Rect labelRect_{};
  SDL_Texture* textures_[kTextures] = {};
  std::function<void()> onClick_;
  std::function<void()> onRedraw_;
  std::atomic<int> state_{kNormal};
};
