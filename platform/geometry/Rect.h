#pragma once

#include <cstdint>

// A rectangle in physical pixels as Windows lays it out: right and bottom lie just outside it.
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Whether the rectangle holds no pixel, as the Windows call of that name answers.
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
