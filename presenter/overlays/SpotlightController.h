#pragma once

#include <QMetaType>
#include <QObject>
#include <functional>

#include "presenter/overlays/LatestCall.h"
#include "presenter/overlays/SpotlightWindowController.h"

// The spotlight's entry point: every operation emits a signal that reaches the window controller on
// the GUI thread, queued when it comes from another thread, in emission order; opening and closing
// are emitted on the GUI thread, for the latest of them still waiting only (LatestCall). Reached
// through Singleton<SpotlightController>::Instance; any thread.
class SpotlightController : public QObject {
  Q_OBJECT

 public:
  SpotlightController();
  ~SpotlightController() override;

  // Makes and shows a new spotlight, unless a close asked for after it comes first; `onClose` runs
  // on the GUI thread when the user closes it on the PC. Always true.
  bool OpenSpotlight(SpotlightCloseCallback onClose);
  void CloseSpotlight();
  void MoveSpotlight(int dx, int dy);
  void ScaleSpotlight(float factor);
  void BringSpotlightToTop();

  SpotlightWindowController& WindowController() { return windowController_; }

 signals:
  void CreateSpotlightWindow(SpotlightCloseCallback onClose);
  void CloseSpotlightWindow();
  void ShowSpotlightWindow();
  void SpotlightMoved(int x, int y);
  void SetSpotlightScale(float scale);
  void BringSpotlightTop();

 private:
  SpotlightWindowController windowController_;
  LatestCall openOrClose_{&windowController_};
};
