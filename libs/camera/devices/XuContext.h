#pragma once

#include <cstdint>

#include "libs/camera/CameraBackend.h"

// Where a camera's vendor extension unit sits and what the chip behind it is; kept per open
// device, copied for each operation.
struct XuContext {
  uint32_t node = 0;
  // Control selector of the next transfer.
  uint32_t control = 0;
  // After locating: the kind of control found (1 or 3); after the family read: the chip family;
  // after identification: the chip variant.
  uint32_t variant = 0;
  CameraBackend::UnitGuid guid{};
};
