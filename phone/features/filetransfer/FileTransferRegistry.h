#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class FileTransfer;

// The open act 12 transfers by their 32-character key. Process-wide (GetInstance, never
// destroyed); every operation holds the registry's lock, and CloseAll takes each transfer's lock
// inside it (always registry, then transfer). Any thread.
class FileTransferRegistry {
 public:
  static FileTransferRegistry* GetInstance();

  // Inserts when the key is absent; false (and the earlier entry kept) otherwise.
  bool Add(const std::string& key, const std::shared_ptr<FileTransfer>& transfer);
  std::shared_ptr<FileTransfer> Find(const std::string& key);
  void Remove(const std::string& key);
  // Removes the entry only while it is `transfer`, so that a transfer closed on one thread never
  // takes out the one that a new request registered under the same key on another.
  void Remove(const std::string& key, const std::shared_ptr<FileTransfer>& transfer);
  // Closes every transfer (each keeps its progress) and empties the map: at login and stop-all.
  void CloseAll();

 private:
  FileTransferRegistry() = default;

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<FileTransfer>> transfers_;
};
