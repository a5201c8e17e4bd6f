#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>

#include "picture/decoder/PictureFit.h"
#include "picture/decoding/DecodeOutcome.h"
#include "picture/decoding/DecoderProcess.h"

// Decodes the pictures that come from outside in short-lived helper processes, the program
// CorvaneDecoder beside this one, so that what a hostile picture costs is bounded and ends: each
// helper has an address-space and a processor-time limit of its own and is killed when it passes
// its wall-clock bound (DecoderProcess). At most kMaxRunning helpers run at once, a caller beyond
// waits for one to end; there is no other lock, so a picture being decoded holds up no other.
// Any thread; Decode blocks, so not the GUI thread's.
class PictureDecodePool {
 public:
  static constexpr char kProgramName[] = "CorvaneDecoder";
  static constexpr int kMaxRunning = 3;
  // A 50 megapixel photo, progressive or of 16 bits a channel, decodes well within them.
  static const DecoderProcess::Limits kLimits;

  // `program`: the helper's path, or a bare name for the program of that name beside the running
  // one, looked up at each run (an update may have moved the running program's folder).
  PictureDecodePool(std::string program, DecoderProcess::Limits limits, int maxRunning);
  ~PictureDecodePool();
  PictureDecodePool(const PictureDecodePool&) = delete;
  PictureDecodePool& operator=(const PictureDecodePool&) = delete;

  // The program's pool, with its helper beside it; made on first use and never destroyed.
  static PictureDecodePool& Shared();

  // Decodes the picture file open as `file` (its name's suffix for the formats without a
  // signature) at the size `kind` gives; its helper is killed once `giveUp` (-1: none) is readable.
  DecodeOutcome Decode(int file, const QString& suffix, PictureFit::Kind kind, int giveUp = -1);
  // Kills the helpers that run and waits until their callers have them back; later decodes are
  // not run. Safe at any time and more than once.
  void Stop();

 private:
  const std::string program_;
  const DecoderProcess::Limits limits_;
  const int maxRunning_;
  // Readable once the pool stops: every run waits on it beside its helper.
  const int stop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  bool stopped_ = false;
};
