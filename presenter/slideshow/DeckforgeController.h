#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/notify/NotifyEvent.h"

// The client of the slide-export program Deckforge on 127.0.0.1:37611: frames of a little-endian
// length (counting the id and the payload), a message id and a JSON payload. It introduces itself
// once per process (201/202), asks for the export folder (203/204) and for the export of a slide
// (205/206), each answer awaited up to two seconds. The program is used only when its socket
// belongs to this user or root; a frame announcing more than 1 MiB, or too short for its id,
// closes the connection.
// Made on first use by Instance and never destroyed. Requests from any thread; the reads run on
// the client's I/O thread.
class DeckforgeController {
 public:
  static constexpr uint16_t kPort = 37611;
  static constexpr uint32_t kMaxFrameLength = 1024 * 1024;
  static constexpr long kAnswerWaitMs = 2000;

  static DeckforgeController* Instance();
  // From now on the process's client is a new one that talks to `port` and introduces itself
  // afresh, whatever an earlier client went through.
  static void UsePortForTesting(uint16_t port);
  // Tests whose fake program answers, but maybe slowly on a busy machine, wait longer for it; the
  // program keeps kAnswerWaitMs.
  static void SetAnswerWaitForTesting(long ms);

  // A client of the program on 127.0.0.1:`port`.
  explicit DeckforgeController(uint16_t port);
  ~DeckforgeController();
  DeckforgeController(const DeckforgeController&) = delete;
  DeckforgeController& operator=(const DeckforgeController&) = delete;

  // Starts the I/O threads (ending those of an earlier start) and makes the handshake.
  void Start(int threadCount);
  bool IsStarted() const { return started_; }
  bool IsHandShaked() const { return handShaked_; }

  void HandShake();
  // The folder the program exports into; empty when it does not answer with one.
  std::string RequestExportPath();
  // True when the program reports the export of `range` slides from `index` done.
  bool RequestExportThumbnails(uint32_t index, uint32_t range);

  static std::vector<uint8_t> MakeFrame(uint32_t id, const std::string& payload);
  bool SyncSendText(const std::vector<uint8_t>& frame);

 private:
  // The I/O service, its threads and the socket to the program.
  struct Impl;

  // Registers a waiter for `answerId`, sends the frame and waits; the answer's value, or empty.
  std::any Request(uint32_t answerId, uint32_t requestId, const std::string& payload);
  bool Connect();
  void Close();
  void ReadLength();
  void ReadBody();
  void ProcessReceiveData(uint32_t id, const std::string& payload);
  void AddReplyWaiter(uint32_t id, const std::shared_ptr<NotifyEvent>& event);
  void RemoveReplyWaiters(uint32_t id);
  std::vector<std::shared_ptr<NotifyEvent>> TakeReplyWaiters(uint32_t id);
  void SetExportPath(const std::string& path);

  const uint16_t port_;
  std::unique_ptr<Impl> impl_;
  std::atomic<bool> started_{false};
  std::atomic<bool> handShaked_{false};
  uint8_t lengthField_[4] = {};
  std::vector<uint8_t> body_;
  std::mutex pathMutex_;
  std::string exportPath_;
  std::mutex waitersMutex_;
  std::multimap<uint32_t, std::shared_ptr<NotifyEvent>> waiters_;
  std::recursive_mutex sendMutex_;
};
