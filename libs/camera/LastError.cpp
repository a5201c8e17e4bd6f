#include "libs/camera/LastError.h"

namespace {

uint16_t gLastError = 0;

}  // namespace

void LastError::Set(uint16_t code) { gLastError = code; }

int LastError::Fail(uint16_t code) {
  gLastError = code;
  return 0;
}

uint16_t LastError::Get() { return gLastError; }
