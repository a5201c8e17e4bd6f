#pragma once

#include <json/value.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform::automation {

// The helper process that serves the presentation object model from a running office over UNO
// (impress_bridge.py, run by the system's python3, which carries the UNO binding): requests go to
// its stdin as JSON lines; answers and application events come back on its stdout, read by a
// thread of its own. Request may be called from any thread; the reader thread calls the event
// handler. A helper that dies, loses its office or leaves a request unanswered past the bound is
// ended, and every later request fails as stale.
class ImpressBridge {
 public:
  using EventHandler = std::function<void(int32_t dispid)>;

  struct Options {
    std::string python = "/usr/bin/python3";
    std::string script;          // the helper's absolute path
    std::string pipe;            // the office's UNO pipe name
    int connectWaitSeconds = 0;  // how long the helper keeps trying to reach the office
  };

  // Why no helper serves: none could start or reach an office in time, or another user listens on
  // the pipe (the helper refuses to speak to it).
  enum class Failure { kNoOffice, kPipeTaken };

  // Null, with the reason logged and given in `failure`, when the helper does not start or does
  // not reach the office. Waits for the helper no longer than the time it was given and one try.
  static std::shared_ptr<ImpressBridge> Start(const Options& options, EventHandler onEvent, Failure& failure);

  ~ImpressBridge();
  ImpressBridge(const ImpressBridge&) = delete;
  ImpressBridge& operator=(const ImpressBridge&) = delete;

  // The answer's "value"; raises AutomationError: the helper's fault as a dispatch error, a gone
  // helper or office as stale.
  Json::Value Request(const Json::Value& request);
  bool Alive() const { return alive_; }

 private:
  ImpressBridge(pid_t pid, int input, int output, EventHandler onEvent);

  void Read();
  // Takes one line from the helper: an answer, an event, or the greeting.
  void Take(const std::string& line);
  void End();

  pid_t pid_;
  int input_;
  int output_;
  EventHandler onEvent_;
  std::atomic<bool> alive_{true};
  std::mutex writeMutex_;
  std::mutex mutex_;
  std::condition_variable answered_;
  int greeting_ = 0;  // 1 ready, -1 failed, -2 refused another user's pipe
  int64_t nextId_ = 1;
  std::map<int64_t, Json::Value> answers_;
  std::thread reader_;
};

}  // namespace platform::automation
