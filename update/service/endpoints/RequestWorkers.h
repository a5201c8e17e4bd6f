#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The requests of the local endpoints, off the threads that read them. Each user's requests run one
// at a time, in the order they came, on a thread of that user's while the user has any waiting;
// different users' run at the same time. A request that waits (a cloud query, an installation)
// so holds up only its own user: whatever a student queues, the teacher's and root's requests run
// at once. Both local endpoints share one, so a user has one request running in all. What waits
// of one user is bounded in count and bytes. Any thread.
class RequestWorkers {
 public:
  static constexpr size_t kWaitingPerUser = 16;
  static constexpr size_t kWaitingBytesPerUser = 2 << 20;

  RequestWorkers() = default;
  ~RequestWorkers();
  RequestWorkers(const RequestWorkers&) = delete;
  RequestWorkers& operator=(const RequestWorkers&) = delete;

  // Queues `work` (`bytes` of request) for `user`; false, with nothing queued, when the user's
  // waiting requests are at their bound or the workers have stopped.
  bool Submit(uid_t user, size_t bytes, std::function<void()> work);
  // A request of `user` runs or waits.
  bool Busy(uid_t user);
  // Drops the waiting requests and waits for the running ones; nothing is taken afterwards.
  void Stop();
  // Waits until no request runs or waits and the threads that ran them have ended; requests are
  // still taken afterwards.
  void WaitIdle();

 private:
  struct Waiting {
    size_t bytes = 0;
    std::function<void()> work;
  };
  struct Queue {
    std::deque<Waiting> waiting;
    size_t bytes = 0;
    bool running = false;
  };
  struct Worker {
    uid_t user;
    std::thread thread;
  };

  // The thread of `user`: runs its requests until none waits.
  void Run(uid_t user);
  // Joins the threads whose user has no request left; the caller holds no lock.
  void JoinEnded();

  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<uid_t, Queue> queues_;
  std::vector<Worker> workers_;
  std::vector<uid_t> ended_users_;
  bool stopped_ = false;
};
