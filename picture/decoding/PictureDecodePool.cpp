#include "picture/decoding/PictureDecodePool.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "picture/decoder/DecoderSandbox.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"

const DecoderProcess::Limits PictureDecodePool::kLimits{int64_t{1} << 30, 15, std::chrono::seconds(45)};

PictureDecodePool::PictureDecodePool(std::string program, DecoderProcess::Limits limits, int maxRunning)
    : program_(std::move(program)),
      limits_(limits),
      maxRunning_(maxRunning),
      stop_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PictureDecodePool::~PictureDecodePool() {
  Stop();
  if (stop_ >= 0) {
    ::close(stop_);
  }
}

PictureDecodePool& PictureDecodePool::Shared() {
  static auto* pool = [] {
    if (!DecoderSandbox::KernelLimitsFiles()) {
      CLOG(WARNING) << "the kernel has no Landlock: a picture's decoding helper can read every file this user can"
                    << " (its system call filter still lets it write, make or change none)";
    }
    return new PictureDecodePool(kProgramName, kLimits, kMaxRunning);
  }();
  return *pool;
}

DecodeOutcome PictureDecodePool::Decode(int file, const QString& suffix, PictureFit::Kind kind, int giveUp) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || running_ < maxRunning_; });
    if (stopped_ || stop_ < 0) {
      DecodeOutcome outcome;
      outcome.detail = "the decoding stops";
      return outcome;
    }
    ++running_;
  }
  const std::string program =
      program_.find('/') == std::string::npos ? platform::KnownFolders::SiblingProgram(program_) : program_;
  DecodeOutcome outcome = DecoderProcess(kind).Run(program, file, suffix, limits_, stop_, giveUp);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
  }
  changed_.notify_all();
  return outcome;
}

void PictureDecodePool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  // Readable from now on, for the runs under way and any that begins.
  const uint64_t once = 1;
  [[maybe_unused]] const ssize_t written = stop_ >= 0 ? ::write(stop_, &once, sizeof(once)) : 0;
  changed_.notify_all();
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return running_ == 0; });
}
