#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

// The board camera in everyday use: follows the camera's arrival and removal, polls its photo
// button every 500 ms while a camera is there, and turns a press into a corrected, enhanced photo
// in the picture folder that it hands to the blackboard picture viewer. One instance
// (Singleton<BlackboardController>), made on the GUI thread, where its timers, camera calls and
// viewer calls run. RequestInsertCheck and RequestRemoveCheck may come from any thread.
class BlackboardController : public QObject {
  Q_OBJECT

 public:
  // What the controller asks of the blackboard picture viewer; start-up binds it. An unbound call
  // counts as a failure.
  struct PictureViewer {
    std::function<bool(const std::wstring& path)> insertPicture;
    std::function<bool()> showLoading;
    std::function<void(int percent)> setProgress;
    // The blackboard picture window while it exists, else null.
    std::function<QWidget*()> pictureWindow;
  };

  BlackboardController();
  ~BlackboardController() override;

  // GUI thread, before the first photo.
  void SetPictureViewer(PictureViewer viewer);

  bool IsCameraAvailable();
  // The board camera's product name, the title of its message boxes.
  static QString WindowTitle();
  // The current local time as yyyy_MM_dd_hh_mm_ss_zzz.
  static std::wstring CreateTimeName();
  // The current local time and a random UUID, for names that must not meet.
  static std::wstring CreateUniqueName();

  // A device arrival or removal was reported (true), or a check's wait ended (false).
  void RequestInsertCheck(bool request);
  void RequestRemoveCheck(bool request);

  // Where the finished board photos go: the client receive folder with "Boardora" appended.
  const std::wstring& PictureFolder() const;
  // Where the corrected photos wait for their enhancement.
  const std::wstring& WorkFolder() const;

 private slots:
  void StartInsertCheckTimer();
  void StartRemoveCheckTimer();
  void OnCameraInsertCheckTimeout();
  void OnCameraRemoveCheckTimeout();
  void OnTimeout();
  void UpdateCheckingTimer();
  void CheckCameraInsertEvent();
  void CheckCameraRemoveEvent();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};
