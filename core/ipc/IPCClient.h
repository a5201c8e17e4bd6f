#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/ipc/IPCMessage.h"
#include "core/ipc/Log.h"

// Client of message pipes: opens a pipe by name, writes framed messages (an integer or bytes) and
// reads framed messages of any length up to kMaxMessageLength.
//
// One message buffer serves reads and writes and no lock is taken: one thread at a time may use a
// client. Only IsCurrentPipeValid may be asked from another thread.
class IPCClient {
 public:
  static constexpr int kSuccess = 0;
  static constexpr int kOpenFailed = 6;
  static constexpr int kAlreadyOpen = 7;
  static constexpr int kNotOpen = 8;
  static constexpr int kWriteFailed = 9;
  static constexpr int kReadFailed = 10;
  static constexpr int kEmptyName = 13;

  // The largest frame accepted from a peer or written, header included.
  static constexpr std::uint32_t kMaxMessageLength = 16u * 1024u * 1024u;
  // How long a busy pipe is waited for, and how long one message may take to read or write.
  static constexpr int kBusyWaitMs = 10000;
  static constexpr int kMessageTimeoutMs = 20000;
  // Tests shorten the message time-out of every client; the program keeps kMessageTimeoutMs.
  static void SetMessageTimeoutForTesting(int ms);

  // `chunkSize` is the most bytes one read asks for.
  explicit IPCClient(std::uint32_t chunkSize);
  virtual ~IPCClient();
  IPCClient(const IPCClient&) = delete;
  IPCClient& operator=(const IPCClient&) = delete;

  // Chooses the debug log from key "Type" of section "Log" in "ZOVEro.ini" of the configuration
  // folder.
  void LoadLogSettings();
  int Connect(const std::wstring& pipeName);
  int WriteInt(std::int32_t value);
  int WriteBytes(const void* bytes, std::size_t length);
  int ReadMessage();
  int Close();
  int ClosePipe(const std::wstring& fullName);

  // The message last read or written.
  const IPCMessage& Message() const { return message_; }

 protected:
  bool IsCurrentPipeValid() const { return currentPipe_.load() >= 0; }

 private:
  int Write(std::uint32_t type, const void* content, std::size_t length);

  std::wstring logType_ = L"NoLog";
  const std::wstring pipePrefix_ = L"\\\\.\\pipe\\";
  std::unique_ptr<Log> log_;
  std::uint32_t chunkSize_;
  std::atomic<int> currentPipe_{-1};
  std::wstring currentPipeName_;
  IPCMessage message_;
  std::map<std::wstring, int> openPipes_;
};
