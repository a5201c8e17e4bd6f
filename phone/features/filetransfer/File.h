#pragma once

#include <cstdint>
#include <string>

namespace vesk {

// A file descriptor with the path it was opened with; closed when invalid. Offsets and sizes are
// 64-bit throughout, so files over 4 GiB work. Results: 0 success, negative codes for failure.
// Owned by one thread at a time (the transfer's lock serialises its users).
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // `flags` are the POSIX open flags (0 read, 1 write, 2 read and write, 0x40 create, 0x80
  // exclusive, 0x200 truncate, 0x400 append). Empty path: closes, -2. Open failure: -3.
  int Open(const std::string& path, int flags);
  // -4 when closing fails.
  int Close();
  // Bytes read (up to `count`), 0 on failure or at the end.
  std::size_t Read(void* buffer, std::size_t count);
  // Bytes written; writes until all are out or an error stops it.
  std::size_t Write(const void* buffer, std::size_t count);
  // Writes at `offset` without moving the position; bytes written, as Write counts them.
  std::size_t WriteAt(uint64_t offset, const void* buffer, std::size_t count);
  // Moves the position from the start (origin 0 or any other value), the current position (1) or
  // the end (2); 0, or -1 when it cannot move.
  int Seek(int64_t offset, int origin);
  // Sets the length, moves to the start; true when the length is now `size`.
  bool SetSize(uint64_t size);
  // The length, 0 on failure.
  uint64_t GetSize() const;
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vesk
