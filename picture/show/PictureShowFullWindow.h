#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

#include "picture/show/PictureShowControl.h"
#include "picture/show/PictureShowInk.h"
#include "presenter/overlays/WindowTemplate.h"

class PictureShowClass;
class PictureShowEventBaseClass;
union _XEvent;

// The picture show's full view: one photo over the whole main window, with a close button and the
// ink the teacher or the phone draws on it. The local pen's strokes (not the phone's) are reported
// to the picture show's event receiver. A child of the main window, on its template thread; every
// call there.
class PictureShowFullWindow : public WindowTemplate {
 public:
  static constexpr char kClassName[] = "Corvane_picture_Full";
  static constexpr unsigned kCloseId = 24500;

  // `command` is told of the close button.
  PictureShowFullWindow(PictureShowClass& show, QString title, PictureShowControl::Command command);
  ~PictureShowFullWindow() override;

  // Covers `parent` and shows `photo`; false when the window could not be made.
  bool Open(WindowTemplate* parent, const QSize& size, const QImage& photo);
  // Shows `photo` in place of the one shown, with the ink kept.
  void ShowPhoto(const QImage& photo);
  void Close();

  PictureShowInk& Ink() { return *ink_; }
  // Where the photo lies: its fit in the photo area, and the area's top-left corner in the view.
  QRect Fit() const { return fit_; }
  QPoint AreaOrigin() const;
  // Draws the parts of the view that the ink changed.
  void Repaint(const QRect& rect);

 protected:
  const char* GetWindowClassName() const override { return kClassName; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return std::nullopt; }
  unsigned GetExStyle() const override { return kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup | kStyleVisible; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;

 private:
  using PenEvent = void (PictureShowEventBaseClass::*)(const int* x, const int* y);

  void Pointer(const _XEvent& event);
  void ReportLocalPen(PenEvent event, const QPoint& point);

  PictureShowClass& show_;
  const QString title_;
  const PictureShowControl::Command command_;
  std::unique_ptr<PictureShowInk> ink_;
  std::unique_ptr<PictureShowControl> closeButton_;
  QImage base_;   // the background, the photo and the title
  QImage frame_;  // the base with the ink over it: what the window shows
  QRect fit_;
};
