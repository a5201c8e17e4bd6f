#pragma once

#include <QImage>
#include <QRect>

#include <functional>

#include "presenter/overlays/WindowTemplate.h"

// A child window of a picture-show window that shows one picture and tells its owner of presses:
// a photo's slot, or a button. A second press within kDoubleClickMs is a double-click. Made,
// changed and destroyed on its parent's window thread.
class PictureShowControl : public WindowTemplate {
 public:
  static constexpr char kClassName[] = "Corvane_picture_control";
  static constexpr unsigned kClicked = 0;
  static constexpr unsigned kDoubleClicked = 1;
  static constexpr unsigned long kDoubleClickMs = 500;

  // Told the control's id and kClicked or kDoubleClicked on the window thread.
  using Command = std::function<void(unsigned id, unsigned notification)>;

  explicit PictureShowControl(Command command);
  ~PictureShowControl() override;

  // A child of `parent` at `rect`; false when it could not be made.
  bool Make(WindowTemplate* parent, unsigned id, const QRect& rect, bool visible);
  void SetImage(const QImage& picture);
  void Place(const QRect& rect);
  void Destroy() { FinishWindow(0); }
  unsigned Id() const { return id_; }

 protected:
  const char* GetWindowClassName() const override { return kClassName; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return std::nullopt; }
  unsigned GetExStyle() const override { return 0; }
  unsigned GetStyle() const override { return kStyleChild; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;

 private:
  void Press(unsigned long time);

  const Command command_;
  unsigned id_ = 0;
  QImage picture_;
  bool pressedBefore_ = false;
  unsigned long lastPress_ = 0;
};
