#pragma once

// jpeglib.h needs FILE and size_t declared before it.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// The error manager of the library's libjpeg calls: libjpeg's error exit must not return, so it
// jumps back to the setjmp of the call, which then gives up; warnings are counted, not printed.
struct JpegErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  // A warning said the data ended early or is damaged: libjpeg filled in rows of its own. Other
  // warnings (stray bytes between the picture and a marker, say) leave the picture whole.
  bool damaged = false;

  // The manager for a compress or decompress struct's `err`.
  jpeg_error_mgr* Install();
};
