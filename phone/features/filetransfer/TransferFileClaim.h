#pragma once

#include <filesystem>
#include <memory>
#include <string>

// A transfer's hold on its temporary file. While one transfer holds a path, no other transfer of
// the program opens, sizes or writes that file: two requests that name the same file (the phone's
// and a forger's, or the phone's own twice) never share it. Released when destroyed. Any thread.
class TransferFileClaim {
 public:
  // Null when another transfer holds `path`.
  static std::unique_ptr<TransferFileClaim> Take(const std::filesystem::path& path);
  ~TransferFileClaim();
  TransferFileClaim(const TransferFileClaim&) = delete;
  TransferFileClaim& operator=(const TransferFileClaim&) = delete;

 private:
  explicit TransferFileClaim(std::string path) : path_(std::move(path)) {}

  const std::string path_;
};
