#pragma once

#include <QImage>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

class ImageResource;
class PictureShowEventBaseClass;
class PictureShowMainWindow;

// The picture show: up to four photos on a full-screen window, one of them opened in a full view
// where the teacher or the phone draws. The windows live on a thread of their own (see
// PictureShowMainWindow); the phone's pen bytes become pointer input smoothed along Bezier curves,
// injected only inside an open full view.
// Reached through Singleton<PictureShowClass>::Instance; any thread.
class PictureShowClass {
 public:
  // A rectangle in absolute pointer units (0 to 65535 across the primary screen), edges included.
  struct PointerArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
  };
  struct Point {
    int x = 0;
    int y = 0;
  };

  static constexpr int kCurveSteps = 25;

  // Pictures from `images`; null takes the program's cache.
  explicit PictureShowClass(ImageResource* images = nullptr);
  ~PictureShowClass();
  PictureShowClass(const PictureShowClass&) = delete;
  PictureShowClass& operator=(const PictureShowClass&) = delete;

  // False for a template that is not in the table, or when no window could be made.
  bool CreateTemplate(const std::string& layout, const std::u16string& mainTitle, const std::u16string& fullTitle);
  // `photo`, decoded from `path` (ReadPhoto), into slot `position`; false without a show, for a
  // null photo and for a slot the show lacks or when all its slots are taken.
  bool AddPictureIntoPicControl(const QImage& photo, const std::filesystem::path& path, int position);
  bool RequestFullPicture(int position);
  void CloseAllWindows();
  void CloseFullPicture();
  void SetMedal(int position, int medal);
  void ClearAnnotation();
  void SetPenColor(uint32_t color);
  // Told what the teacher does on the PC's windows; null tells nobody.
  void SetEventReceiver(PictureShowEventBaseClass* receiver) { events_.store(receiver); }
  PictureShowEventBaseClass* EventReceiver() const { return events_.load(); }
  ImageResource& Images() const;
  // The photo in a paintable format; null when the file cannot be decoded, or once `giveUp` (-1:
  // never) is readable. Any name, any locale; any thread but the GUI thread (it waits for the
  // decoding).
  static QImage ReadPhoto(const std::filesystem::path& path, int giveUp = -1);

  // The full view's place while it is open: the phone's pen acts only there.
  void FullViewOpened(const PointerArea& area);
  void FullViewClosed();

  void TouchDownForAnnotation(int x, int y);
  void TouchMoveForAnnotation(int x, int y);
  void TouchUpForAnnotation(int x, int y);

  // The local pen's strokes are reported while this holds; the phone's pen clears it.
  bool IsLocalPen() const { return localPen_.load(); }
  // After the full view's left button went up.
  void LocalPenReleased() { localPen_.store(true); }

 private:
  // The point clamped into the open full view; false while none is open.
  bool ClampToFullView(int& x, int& y);
  void SmoothMoveTo(Point next);
  void MoveAlongCurve(Point p0, Point p1, Point p2, Point p3);

  // The window of the running show; null, or one whose window has closed, when none runs.
  std::shared_ptr<PictureShowMainWindow> Main();
  std::shared_ptr<PictureShowMainWindow> MainWithWindow(const char* what);

  ImageResource* const images_;
  std::mutex windowsMutex_;  // main_ only; never held while a window is waited for
  std::shared_ptr<PictureShowMainWindow> main_;
  std::mutex penMutex_;  // the full view's area and the phone's curve state
  bool fullViewOpen_ = false;
  PointerArea fullView_;
  Point lastRaw_;
  Point curveEnd_;
  std::atomic<bool> localPen_{true};
  std::atomic<PictureShowEventBaseClass*> events_{nullptr};
};
