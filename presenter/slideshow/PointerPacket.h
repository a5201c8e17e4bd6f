#pragma once

#include <cstdint>

// One pointer byte packet of the phone (types 192 to 207): the laser pointer and the spotlight
// during a slide show. Multi-byte fields are big-endian. A packet shorter than its layout, or of
// a type that carries nothing, decodes to kNone.
struct PointerPacket {
  enum Action { kNone, kLaserShow, kLaserMove, kLaserHide, kSpotlightMove, kSpotlightScale };

  Action action = kNone;
  int type = 0;
  // Laser: 0..65535 across the primary screen. Spotlight: the signed move.
  int x = 0;
  int y = 0;
  float scale = 0.0f;

  // `bytes` starts with the type byte; `length` counts it.
  static PointerPacket Decode(const uint8_t* bytes, int length);
  // A phone coordinate (0..65535) to a pixel on a side of `extent` pixels, truncating.
  static int ToPixel(int coordinate, int extent);
};
