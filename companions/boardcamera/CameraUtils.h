#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

#include "companions/boardcamera/CameraTiming.h"

class QTimer;

// The main program's one driver of the board camera: binds the camera library, picks the board
// camera, keeps its preview running (stopped after a while unattended) and takes photos from the
// preview's frames, plain or corrected by the board-eye corrector. Made on the GUI thread, whose
// event loop runs the auto-stop timer; the calls may come from any thread. One lock covers device
// choice, opening, preview control, properties and custom data; a photo is waited for outside it.
class CameraUtils : public QObject {
  Q_OBJECT

 public:
  CameraUtils();
  // The camera library at `libraryPath` (absolute) and the given waits.
  CameraUtils(const std::string& libraryPath, CameraTiming timing);
  ~CameraUtils() override;

  bool IsDeviceSelected();
  void RefreshDevice();
  bool StartPreview();
  // `window` is the X11 window the preview is shown in.
  bool StartPreviewInWindow(uint32_t window);
  bool ReopenDevice();
  bool TakePhoto(const std::wstring& path);
  // `folder` and `name` are not used: the photo goes to `path`.
  bool TakePhotoAndCorrect(const std::wstring& folder, const std::wstring& name, const std::wstring& path);
  bool IsTakePhotoFlagSet();
  bool GetSharpness(int* value, int* flags);
  bool SetSharpness(int value, int flags);
  bool SetBoardColor(int hue);
  // The text stored in the camera's memory, with the block's trailing zero bytes.
  bool ReadCustomData(std::string* text);
  bool WriteCustomData(const std::string& text);

 private slots:
  void OnPreviewTimeout();

 private:
  friend class TakePhotoFlagGuard;
  class Impl;

  void RestartAutoStop();
  void StopAutoStop();
  bool SetVideoProperty(int property, int value, int flags, const char* failure);

  const CameraTiming timing_;
  const int defaultSharpness_ = 10;
  std::unique_ptr<Impl> impl_;
  QTimer* autoStop_;
};
