#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The update cycles started for single applications' requests. Each runs on a thread of its own
// that nobody waits for while the service runs; at shut-down the service waits for them, bounded,
// so that none is still writing a package or a configuration file when the service reports that
// it has stopped. A thread whose cycle ended is joined at the next start or wait, so that its
// thread-local state (the TLS library's per-thread random generators among it) is gone before the
// service ends; one still running when this object goes is left to run. Any thread.
class DownloadThreads {
 public:
  using Cycle = std::function<void(const std::string& configFile)>;

  // `cycle` runs each started download: the service's UpdateCycle::DownloadProgram, or a test's.
  explicit DownloadThreads(Cycle cycle);
  ~DownloadThreads();
  DownloadThreads(const DownloadThreads&) = delete;
  DownloadThreads& operator=(const DownloadThreads&) = delete;

  // Starts the cycle of `configFile`; the started thread's id as text, empty (logged) when no thread
  // can be started.
  std::string Start(const std::string& configFile);
  // Waits until every started cycle has ended and its thread with it, at most `limit`; true when
  // none runs any more.
  bool WaitAll(std::chrono::milliseconds limit);
  int Running();

 private:
  // Shared with the threads, which may outlive this object when a wait gave up.
  struct Count {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    // Threads whose cycle ended, not yet joined.
    std::vector<std::thread::id> done;
  };

  // Joins the threads whose cycle ended.
  void JoinEnded();

  const Cycle cycle_;
  const std::shared_ptr<Count> count_ = std::make_shared<Count>();
  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
};
