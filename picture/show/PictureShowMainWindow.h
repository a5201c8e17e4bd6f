#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "picture/show/PictureShowControl.h"
#include "picture/show/PictureShowLayout.h"
#include "picture/viewer/PictureInfo.h"
#include "presenter/overlays/WindowTemplate.h"

class PictureShowClass;
class PictureShowFullWindow;

// The picture show's main window: full screen and above the others, its photo slots and buttons as
// child windows with their control ids, the full view of one photo, and the 50 ms medal animation,
// all on the window's own thread, the template thread. Open, Close and the operations called from
// the packet worker run there as sent tasks, within the window loop's send limit.
class PictureShowMainWindow : public WindowTemplate {
 public:
  static constexpr char kClassName[] = "Corvane_picture_main";
  static constexpr unsigned kCommand = 0x0111;  // wparam: control id, notification in the high 16 bits
  static constexpr unsigned kFirstSlotId = 24600;
  static constexpr unsigned kCloseId = 24501;
  static constexpr unsigned kMinimiseId = 24502;
  static constexpr unsigned kAnimationTimer = 1;
  // A medal plays its 25 frames three times, one step a tick, and rests on its last frame.
  static constexpr int kFramesPerMedal = 25;
  static constexpr int kMedalSteps = 75;

  PictureShowMainWindow(PictureShowClass& show, QString mainTitle, QString fullTitle);
  ~PictureShowMainWindow() override;

  // Makes the window over the primary screen with the slots of `layout`; false when there is no
  // window. Packet worker.
  bool Open(PictureShowLayout::Layout layout);
  // Closes the full view and the window; returns when the template thread has ended.
  void Close();
  int MaxPictures() const { return maxPictures_.load(); }
  int PictureCount() const { return pictureCount_.load(); }

  // Sent to the template thread from the packet worker.
  bool AddPicture(const QImage& photo, const std::filesystem::path& path, int position);
  void SetMedal(int position, int medal);
  bool OpenFullPicture(int position);
  void CloseFullPicture();
  void ClearAnnotation();
  void SetPenColor(uint32_t colorRef);

 protected:
  const char* GetWindowClassName() const override { return kClassName; }
  std::optional<uint32_t> GetBackgroundBrush() const override { return 0xFF000000u; }
  unsigned GetExStyle() const override { return kExStyleTopmost; }
  unsigned GetStyle() const override { return kStylePopup | kStyleVisible; }
  intptr_t WindowProc(XWindowId window, unsigned message, uintptr_t wparam, intptr_t lparam) override;

 private:
  // Runs `task` on the template thread; its answer, or false when the thread did not run it.
  bool Ask(std::function<bool()> task);
  PictureShowControl::Command CommandToThisWindow();

  // Template thread.
  void LayOut(PictureShowLayout::Layout layout);
  void Paint();
  void OnMainCommand(unsigned id, unsigned notification);
  void OnMainClose();
  void ResetPictureControls();
  PictureInfo* GetPictureInfoWithID(unsigned id);
  bool AddPictureIntoPicControl(const QImage& photo, const std::filesystem::path& path, int position);
  void FitPictureControl(PictureInfo& slot);
  // Makes the control picture from the full picture and shows it.
  void RefreshSlot(PictureInfo& slot);
  void ComposeMedalFrames(PictureInfo& slot);
  void DrawPictureControl(PictureInfo& slot, bool withMedal);
  void OnAnimationTimer();
  bool OpenFullOnThread(unsigned id);
  void OnFullClose(bool byButton);
  void OnSaveAnnotationIntoPictureControl();
  void ClearOnThread();

  PictureShowClass& show_;
  const QString mainTitle_;
  const QString fullTitle_;
  std::atomic<int> maxPictures_{0};
  std::atomic<int> pictureCount_{0};
  QImage backdrop_;
  std::vector<std::unique_ptr<PictureInfo>> slots_;
  std::unique_ptr<PictureShowControl> closeButton_;
  std::unique_ptr<PictureShowControl> minimiseButton_;
  std::unique_ptr<PictureShowFullWindow> full_;
  unsigned fullId_ = 0;
};
