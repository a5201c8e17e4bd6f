#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "update/client/UpdateRequestResult.h"

// What a context of the update client library does with the update service's answers: one call
// (a request or a confirm) waits at a time; the answer handlers run on the transport's thread and
// end it. A call ends only for an answer that arrives while it waits (also before its wait began):
// every call takes a new generation number, and an answer ends the generation that waits, so an
// answer left over from an earlier, cancelled or timed-out call never ends a later one. The caller's
// buffers are written only while their call waits, under the context's lock.
//
// Threads: RequestUpdataInfo and DoUpdate on the caller's thread, CancelUpdate from any thread,
// HandleMessage and ConnectionLost on the transport's thread.
class UpdateClientImp {
 public:
  virtual ~UpdateClientImp() = default;

  // Connects to the service at ip:port for the application; false when it could not.
  virtual bool Init(const std::string& appKey, const std::string& ip, int port) = 0;
  virtual bool Close() = 0;
  // Frames and sends one package; false when it cannot go out (no connection).
  virtual bool SendData(const char* data, size_t length, const char* command) = 0;

  // 1 when the service reports an update (its details written to `result`), else 0.
  int RequestUpdataInfo(const char* data, size_t length, const UpdateRequestResult& result);
  // 1 when the service confirms the installation, else 0.
  int DoUpdate();
  // True when the last RequestUpdataInfo got the service's answer (an update or none); false when
  // it could not be sent, no answer came in time, it was cancelled or the connection was lost.
  bool RequestAnswered();
  // Ends the waiting call, which then returns 0.
  void CancelUpdate();
  void HandleMessage(const std::string& command, const std::string& payload);

 protected:
  // The connection is gone: the waiting call ends with 0.
  void ConnectionLost();

  std::string appKey_;

 private:
  enum class Waiting { kNone, kRequest, kConfirm };

  int Call(Waiting kind, const std::string& data, const char* command, std::chrono::seconds limit,
           const UpdateRequestResult& result);
  // Under mutex_.
  void HandleUpdateRep(const std::string& payload);
  void HandleUpdateConfirm(const std::string& payload);
  void WriteResult(const std::string& path, int fileType, const std::string& version);
  void EndWait(int outcome);

  std::mutex mutex_;
  std::condition_variable replied_;
  uint64_t generation_ = 0;   // of the latest call
  uint64_t ended_ = 0;        // the generation whose wait an answer, a cancel or a lost link ended
  Waiting waiting_ = Waiting::kNone;
  int outcome_ = 0;           // what the ended call returns
  UpdateRequestResult result_;  // the waiting request's buffers; empty otherwise
  int updateExists_ = 0;      // of the last update answer
  bool requestAnswered_ = false;  // the last request ended by the service's answer
  int confirmResult_ = 0;     // of the last confirm answer
};
