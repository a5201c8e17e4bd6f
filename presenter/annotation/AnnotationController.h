#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/desktop/DesktopBackend.h"
#include "platform/geometry/Rect.h"
#include "presenter/annotation/PenBacklog.h"
#include "presenter/annotation/UndoBacklog.h"

class PhoneLink;
class ScreenAnnotation;

// The one entry point to screen annotation for every thread. It owns the ScreenAnnotation window,
// has the widget factory make it on the GUI thread when annotation starts, and drives it only
// through its signals (queued from other threads); the window's mouse signals come back to it. It
// maps the phone's pen points (0..65535 on each axis) to screen device pixels, over the primary
// screen or the running slide show, and the PC mouse's strokes back to the phone. What it knows of
// the slide show and the whiteboard program is handed in (UseSources). Reached through
// Singleton<AnnotationController>::Instance.
// The locked operations serialise on a recursive mutex and emit under it, so their signals reach
// the window in call order. Start waits for the GUI thread to make the window while it holds the
// mutex (however long the GUI thread takes, until the program ends), so a locked call made on the
// GUI thread while another thread holds it is logged and dropped. The phone's pen events go through a
// PenBacklog, so that a flood of them never buries the GUI thread.
class AnnotationController : public QObject {
  Q_OBJECT

 public:
  // What the controller asks when annotation starts; one left empty answers "no show" and page 0.
  // Start-up binds the slide-show processor and the whiteboard program link; a test its own.
  struct Sources {
    std::function<bool()> isSlideShowing;
    // The slide show's window in screen device pixels.
    std::function<RECT()> slideShowRect;
    std::function<int()> currentSlide;
    // True with the page of a version-5 whiteboard program.
    std::function<bool(int& page)> whiteboardPage;
  };

  AnnotationController() = default;
  explicit AnnotationController(Sources sources);

  // The link the PC mouse's strokes and the close notice go through; before it, none (dropped).
  void UsePhone(PhoneLink& phone) { phone_ = &phone; }
  // Asked from the next start on.
  void UseSources(Sources sources);

  bool StartAnnotation(bool retain);
  // `color` is 0x00BBGGRR.
  bool StartAnnotationWithPen(uint32_t color, int penWidth, bool retain);
  void StopAnnotation();
  void CloseAnnotation();
  void SetPage(int page);
  void BringTop();
  // x and y on a scale of 0 to 65535; kind 1 maps onto the slide show's area, else the primary
  // screen.
  void PenDown(int x, int y, int kind);
  void PenMove(int x, int y, int kind);
  void PenUp(int x, int y, int kind);
  void SetPenColor(uint32_t color);
  // Kept to 3..200.
  void SetPenWidth(int width);
  void ClearWriting();
  void EnableWriting(bool enable);
  // Negative steps undo. Steps beyond UndoBacklog's that wait for the window are dropped.
  void UndoRedo(int step);
  void ShowAnnotation();
  void HideAnnotation();
  void ShowCloseButton();
  void HideCloseButton();

  // From the window's mouse handlers (GUI thread): screen device pixels to the phone's pen bytes.
  void SendPenDownToPhone(int x, int y);
  void SendPenMoveToPhone(int x, int y);
  void SendPenUpToPhone(int x, int y);
  // The window was closed on the PC: the phone hears "off", then the end notice.
  void ReportAnnotationClosed();

  // The mappings, with the slide-show state and the screen's size of the last start. A slide-show
  // area of no size maps as the screen; phone values are kept to 0..65535.
  QPoint PhoneToScreen(int x, int y, bool slideShowMapping) const;
  QPoint ScreenToPhone(int x, int y) const;

 signals:
  void initScreenAnnotation(QRect rect, int page);
  void setPen(uint color, int width);
  void setPenColor(uint color);
  void setPenWidth(uint width);
  void annotationDown(int x, int y);
  void annotationUp(int x, int y);
  void annotationMove(int x, int y);
  void clearWritting();
  void enableWritting(bool enable);
  void bringTop();
  void clearAnnotationPages();
  void setPage(int page);
  void transparentBackground();
  void undoredo(int step);
  void setCloseButtonVisible(bool visible);
  void hideAnnotation();
  void showAnnotation();

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;

  // The mutex, or an unlocked guard (with a log line) on the GUI thread while another thread holds it.
  Lock Acquire(const char* operation);
  void ConnectAnnotationWindow(ScreenAnnotation* window);
  // With the mutex held: the window's pen slot gets the point when the backlog lets `event` go on.
  void SendPenToWindow(PenBacklog::Event event, int x, int y, int kind);
  void QuerySlideShow();
  int StartPage();
  void SendPen(uint8_t command, int x, int y);
  PhoneLink& Phone() const;
  // The primary screen's size as the last start found it; asked of the desktop before any start.
  platform::desktop::ScreenSize ScreenSize() const;

  Sources sources_;
  std::atomic<PhoneLink*> phone_{nullptr};
  std::recursive_mutex mutex_;
  ScreenAnnotation* window_ = nullptr;
  // Written under the mutex at a start, read by the mappings from any thread.
  std::atomic<bool> slideShow_{false};
  std::atomic<bool> retain_{false};
  std::atomic<int32_t> areaLeft_{0};
  std::atomic<int32_t> areaTop_{0};
  std::atomic<int32_t> areaRight_{0};
  std::atomic<int32_t> areaBottom_{0};
  // The primary screen's size at the last start: asking the desktop for every pen point would cost
  // a connection to the display each time.
  std::atomic<int32_t> screenWidth_{0};
  std::atomic<int32_t> screenHeight_{0};
  PenBacklog penBacklog_;
  UndoBacklog undoBacklog_;
};
