#include "libs/camera/JpegErrorJump.h"

namespace {

void JumpOut(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegErrorJump*>(codec->err)->jump, 1); }

void CountWarning(j_common_ptr codec, int level) {
  if (level < 0) ++codec->err->num_warnings;
}

}  // namespace

jpeg_error_mgr* JpegErrorJump::Install() {
  jpeg_std_error(&manager);
  manager.error_exit = JumpOut;
  manager.emit_message = CountWarning;
  return &manager;
}
