#pragma once

#include <QImage>
#include <QSize>

#include <string>

// How a run of the decoding helper ended, and what it gave.
struct DecodeOutcome {
  enum class Ending {
    kDecoded,
    // The helper read the file and would not decode it: its reason is the detail.
    kRefused,
    // Killed by its processor-time limit.
    kOverProcessorTime,
    // Killed for passing its wall-clock bound.
    kOverWallClock,
    // Crashed, or left no reply or pixels that could be used.
    kFailed,
    // Ended by a signal from outside (the out-of-memory killer, an administrator): another run may
    // well decode the same file.
    kEndedFromOutside,
    // Not started (no helper, no descriptors), unable to enter its sandbox, or ended because the
    // decoding stops.
    kNotRun,
  };

  Ending ending = Ending::kNotRun;
  // Paintable (RGB32 or ARGB32 premultiplied), at the size asked for; null unless decoded.
  QImage image;
  // The size the file holds the picture at, when decoded.
  QSize stored;
  std::string detail;

  // Whether decoding the same file again would end the same way: not for a bound that a busy
  // machine may pass, nor for an end from outside, nor for a run that never was.
  bool Lasting() const {
    return ending != Ending::kOverWallClock && ending != Ending::kEndedFromOutside && ending != Ending::kNotRun;
  }
};
