#pragma once

#include <QObject>
#include <memory>
#include <mutex>

#include "phone/link/dispatch/PhoneFeature.h"
#include "presenter/overlays/LaserPenTailWindowController.h"
#include "presenter/overlays/LatestCall.h"

class ImageResource;
class LaserPenWindow;

// The laser pen: pen types 1 to 3 (and any other but 4) show a cursor picture in a native window
// on its own thread; pen type 4 shows the trail window on the GUI thread, driven through queued
// signals; its opening and closing are emitted on the GUI thread, for the latest of them still
// waiting only (LatestCall). Positions are pixels of the primary screen. Reached through
// Singleton<LaserPenController>::Instance; any thread, one call at a time under its lock.
class LaserPenController : public QObject, public PhoneFeature {
  Q_OBJECT

 public:
  // The program's image cache.
  LaserPenController();
  explicit LaserPenController(ImageResource* images);
  ~LaserPenController() override;

  const char* Name() const override { return "laser pen"; }
  // Act 10 cmds 0 (open), 1 (cursor) and 2 (close), with "cursor".
  Claims Takes() const override;
  void OnJsonCommand(const ZLJsonPacket& packet) override;
  void OnPhoneGone() override;

  void OpenLaserPen(int cursor);
  void SetCursor(int cursor);
  void CloseLaserPen();
  void ShowLaserPen(bool show, int x, int y);
  void MoveLaserPen(int x, int y);

  LaserPenTailWindowController& TailController() { return tailController_; }

 signals:
  void CreateLaserPenTailWindow();
  void CloseLaserPenTailWindow();
  void ShowLaserPenTailWindow(int x, int y);
  void HideLaserPenTailWindow();
  void SetLaserPenPos(int x, int y);

 private:
  ImageResource* Images();

  std::recursive_mutex lock_;
  ImageResource* images_;
  std::unique_ptr<LaserPenWindow> window_;
  LaserPenTailWindowController tailController_;
  LatestCall tailOpenOrClose_{&tailController_};
};
