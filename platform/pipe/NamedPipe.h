#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The client side of Windows named pipes, as AF_UNIX stream sockets: the pipe "\\.\pipe\<name>" is
// the socket "<name>" in a private (0700) folder below the session's runtime folder, and messages
// keep their frames on the stream. Stateless; any thread may call, one descriptor is used by one
// thread at a time.
class NamedPipe {
 public:
  enum class IoResult { kDone, kClosed, kTimedOut, kFailed };

  // The folder holding this session's pipes, made 0700 on first use; empty when it cannot be made.
  static std::string PipeFolder();
  // The socket path of a full pipe name (UTF-8); empty unless the name is the pipe prefix followed
  // by a plain file name that fits a socket address.
  static std::string SocketPath(const std::string& fullName);

  // Connects to the pipe. A pipe whose server has no free instance (its backlog is full) is waited
  // for up to `busyWaitMs`; a missing pipe fails at once, and so does a server of another user
  // (neither this user nor root). Returns the descriptor, or -1.
  static int Open(const std::string& fullName, int busyWaitMs);
  // Reads exactly `length` bytes within `timeoutMs`.
  static IoResult ReadExact(int descriptor, void* buffer, std::size_t length, int timeoutMs);
  // Writes all `length` bytes within `timeoutMs`; a peer that went away is kClosed, not a signal.
  static IoResult WriteAll(int descriptor, const void* data, std::size_t length, int timeoutMs);
  static void Close(int descriptor);
};

}  // namespace platform
