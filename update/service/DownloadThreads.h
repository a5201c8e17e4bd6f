#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// The update cycles started for single applications' requests. Each runs on a thread of its own
// that nobody waits for while the service runs; at shut-down the service waits for them, bounded,
// so that none is still writing a package or a configuration file when the service reports that
// it has stopped. Any thread.
class DownloadThreads {
 public:
  using Cycle = std::function<void(const std::string& configFile)>;

  // `cycle` runs each started download; UpdateCycle::DownloadProgram unless a test gives another.
  explicit DownloadThreads(Cycle cycle = Cycle());
  DownloadThreads(const DownloadThreads&) = delete;
  DownloadThreads& operator=(const DownloadThreads&) = delete;

  // Starts the cycle of `configFile`; the started thread's id as text.
  std::string Start(const std::string& configFile);
  // Waits until every started cycle has ended, at most `limit`; true when none runs any more.
  bool WaitAll(std::chrono::milliseconds limit);
  int Running();

 private:
  // Shared with the threads, which may outlive this object when a wait gave up.
  struct Count {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
  };

  const Cycle cycle_;
  const std::shared_ptr<Count> count_ = std::make_shared<Count>();
};
