#include "phone/features/filetransfer/FileTransferRegistry.h"

#include "phone/features/filetransfer/FileTransfer.h"

FileTransferRegistry* FileTransferRegistry::GetInstance() {
  static std::mutex mutex;
  static FileTransferRegistry* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new FileTransferRegistry();
  }
  return instance;
}

bool FileTransferRegistry::Add(const std::string& key, const std::shared_ptr<FileTransfer>& transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  return transfers_.emplace(key, transfer).second;
}

std::shared_ptr<FileTransfer> FileTransferRegistry::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = transfers_.find(key);
  return it == transfers_.end() ? nullptr : it->second;
}

void FileTransferRegistry::Remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  transfers_.erase(key);
}

void FileTransferRegistry::Remove(const std::string& key, const std::shared_ptr<FileTransfer>& transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = transfers_.find(key);
  if (it != transfers_.end() && it->second == transfer) {
    transfers_.erase(it);
  }
}

void FileTransferRegistry::CloseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : transfers_) {
    entry.second->Close();
  }
  transfers_.clear();
}
