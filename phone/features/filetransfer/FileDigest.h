#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The MD5 of a file that its writer fills in order from the start. A thread of its own reads back
// each stretch as soon as the writer reports it written, so a resumed file's stored part is read
// once and the writer never waits for the digest. Advance, Complete and Cancel may come from any
// thread; the thread keeps the object alive until it ends.
class FileDigest : public std::enable_shared_from_this<FileDigest> {
 public:
  // Receives the 32 lower-case hexadecimal digits, or "" when the file could not be read.
  using Done = std::function<void(const std::string& md5)>;

  // Starts digesting `path`, whose first `written` bytes are in place already. Throws
  // std::system_error when no thread can be started.
  static std::shared_ptr<FileDigest> Start(const std::filesystem::path& path, uint64_t written);
  ~FileDigest();
  FileDigest(const FileDigest&) = delete;
  FileDigest& operator=(const FileDigest&) = delete;

  // The first `written` bytes are in place now.
  void Advance(uint64_t written);
  // Calls `done` on the digest's thread with the digest of the first `size` bytes, once they are
  // all read; the caller has written them and writes no more.
  void Complete(uint64_t size, Done done);
  // Stops reading; `done` is not called.
  void Cancel();

 private:
  explicit FileDigest(const std::filesystem::path& path, uint64_t written);
  void Run();
  // Waits until there is more to read (true) or the digest ends (false); sets `until` and,
  // when the file is whole, `done`.
  bool WaitForWork(uint64_t hashed, uint64_t& until, Done& done);

  const std::filesystem::path path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t written_;
  bool complete_ = false;
  Done done_;
  std::atomic<bool> cancelled_{false};
  std::thread thread_;
};
