#pragma once

#include <QImage>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "companions/ProgramLibrary.h"
#include "platform/boardeye/BoardEye.h"

// What both trimmer generations share: the library module kept loaded, the trimmer's handle and
// entry points, the picture, and the nine values the last trim gave. GUI thread.
class BoardEyeTrimmerCore {
 public:
  // Binds the entry points and loads the JPEG picture as RGB888 (red and blue swapped when
  // `swapped`); `init` receives initTrimmer.
  template <typename InitFn>
  BoardEyeTrimmerCore(std::shared_ptr<ProgramLibrary> module, const std::wstring& picturePath, bool swapped,
                      InitFn* init)
      : module_(std::move(module)), swapped_(swapped) {
    bound_ = module_ != nullptr && module_->Bind("createTrimmer", &create_) && module_->Bind("initTrimmer", init) &&
             module_->Bind("trim", &trim_) && module_->Bind("undistort", &undistort_);
    LoadPicture(picturePath);
  }

  // Whether the picture loaded and the entry points are there; then a trimmer is made.
  bool Ready() const { return ready_; }
  int Handle() const { return handle_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The picture's rows without padding.
  const unsigned char* Pixels() const { return pixels_.data(); }
  // Logs "init trimmer failed: " with the code when the init call failed.
  void Initialised(int code);
  QImage Undistort(int width, int height) const;
  QImage Trim(const std::array<double, 8>& points);
  const std::array<double, 9>& LastTrim() const { return lastTrim_; }

 private:
  void LoadPicture(const std::wstring& path);

  std::shared_ptr<ProgramLibrary> module_;
  const bool swapped_;
  bool bound_ = false;
  bool ready_ = false;
  BoardEyeCreateFn create_ = nullptr;
  BoardEyeTrimFn trim_ = nullptr;
  BoardEyeUndistortFn undistort_ = nullptr;
  int handle_ = -1;
  int width_ = 0;
  int height_ = 0;
  std::vector<unsigned char> pixels_;
  std::array<double, 9> lastTrim_{};
};
