#pragma once

#include <QImage>

#include <chrono>
#include <string>
#include <vector>

#include "picture/decoder/PictureFit.h"
#include "picture/decoding/DecodeOutcome.h"

struct DecoderReply;

// One run of the decoding helper: the shared memory it leaves the pixels in (a memfd of the size
// the kind's largest picture takes, sealed against growing, so that nothing written into it holds
// memory beyond that), the pipe of its reply and the pipe of its standard error, of which the first
// kMaxErrorBytes are kept and logged; its start, with the picture file as its standard input and
// no other descriptor of ours; the wait for it, which kills it when it passes its wall-clock bound
// or when `stop` becomes readable; and what it left: the pixels, once the reply has been checked
// against the kind's bound and the memory sealed against any change, or why there are none. The wait also ends, killing the helper, when `giveUp` (-1: none) becomes
// readable: nobody waits for the picture any more. The thread that made it.
class DecoderProcess {
 public:
  static constexpr std::size_t kMaxErrorBytes = 4096;

  struct Limits {
    // The helper's address space beyond what it maps before it decodes.
    int64_t memoryBytes;
    int processorSeconds;
    std::chrono::milliseconds wallClock;
  };

  explicit DecoderProcess(PictureFit::Kind kind);
  ~DecoderProcess();
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  DecodeOutcome Run(const std::string& program, int file, const QString& suffix, const Limits& limits, int stop,
                    int giveUp = -1);

 private:
  // The shared memory and the reply's pipe; false (and why) when they cannot be made.
  bool MakeChannels(std::string& why);
  // Reads what the helper has written to `descriptor` (closed once every writer has), keeping at
  // most `bound` bytes of it in `kept`.
  static void ReadOut(int& descriptor, std::string& kept, std::size_t bound);
  // Logs what the helper wrote to its standard error, on one line.
  void LogErrors() const;
  // The pixels the reply names, mapped read-only from the sealed memory; null (and why) when the
  // reply or the memory does not hold up.
  QImage TakePixels(const DecoderReply& reply, std::string& why) const;

  PictureFit::Kind kind_;
  int memory_ = -1;
  int replyRead_ = -1;
  int replyWrite_ = -1;
  int errorRead_ = -1;
  int errorWrite_ = -1;
  std::string reply_;
  std::string errors_;
};
