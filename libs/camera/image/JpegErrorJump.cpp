#include "libs/camera/image/JpegErrorJump.h"

#include <jerror.h>

namespace {

void JumpOut(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegErrorJump*>(codec->err)->jump, 1); }

bool IsDamage(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

void CountWarning(j_common_ptr codec, int level) {
  if (level >= 0) return;
  ++codec->err->num_warnings;
  if (IsDamage(codec->err->msg_code)) reinterpret_cast<JpegErrorJump*>(codec->err)->damaged = true;
}

}  // namespace

jpeg_error_mgr* JpegErrorJump::Install() {
  jpeg_std_error(&manager);
  manager.error_exit = JumpOut;
  manager.emit_message = CountWarning;
  return &manager;
}
