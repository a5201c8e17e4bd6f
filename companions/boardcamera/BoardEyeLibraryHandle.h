#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "companions/ProgramLibrary.h"
#include "platform/boardeye/BoardEye.h"

class QImage;

// A corrector inside a board-eye library: the library, shared with trimmers made from it, the
// corrector's handle and its correct entry point. Correct may run on any thread.
class BoardEyeLibraryHandle {
 public:
  // Loads the library and makes a corrector in it when it has createCorrector, `initName` and
  // correct; `init` receives the init entry point.
  template <typename InitFn>
  BoardEyeLibraryHandle(const std::string& fileName, const char* initName, InitFn* init)
      : module_(std::make_shared<ProgramLibrary>(ProgramLibrary::PathOf(fileName))) {
    BoardEyeCreateFn create = nullptr;
    if (module_->IsLoaded() && module_->Bind("createCorrector", &create) && module_->Bind(initName, init) &&
        module_->Bind("correct", &correct_)) {
      handle_ = create();
    }
  }

  // Whether a corrector was made; the init call is still to come.
  bool HasCorrector() const { return handle_ >= 0 && correct_ != nullptr; }
  int Handle() const { return handle_; }
  const std::shared_ptr<ProgramLibrary>& Module() const { return module_; }
  // Corrects into a 1600 x 920 RGB888 image; logs "correct failed" on failure.
  bool Correct(const uint8_t* rgb, QImage& output) const;

 private:
  std::shared_ptr<ProgramLibrary> module_;
  BoardEyeCorrectFn correct_ = nullptr;
  int handle_ = -1;
};
