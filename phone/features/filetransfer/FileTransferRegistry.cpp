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

bool FileTransferRegistry::HasRoom(bool datagram) {
  std::lock_guard<std::mutex> lock(mutex_);
  TakeOutWaitingLocked(Clock::now());
  return CountLocked(datagram) < (datagram ? kDatagramTransfers : kConnectionTransfers);
}

bool FileTransferRegistry::Add(const std::string& key, const std::shared_ptr<FileTransfer>& transfer, bool datagram) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transfers_.count(key) != 0 ||
      CountLocked(datagram) >= (datagram ? kDatagramTransfers : kConnectionTransfers)) {
    return false;
  }
  transfers_.emplace(key, Entry{transfer, datagram});
  sweep_.Start();
  return true;
}

std::shared_ptr<FileTransfer> FileTransferRegistry::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = transfers_.find(key);
  return it == transfers_.end() ? nullptr : it->second.transfer;
}

void FileTransferRegistry::Remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  transfers_.erase(key);
  SweepWhileOpenLocked();
}

void FileTransferRegistry::Remove(const std::string& key, const std::shared_ptr<FileTransfer>& transfer) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = transfers_.find(key);
  if (it != transfers_.end() && it->second.transfer == transfer) {
    transfers_.erase(it);
  }
  SweepWhileOpenLocked();
}

void FileTransferRegistry::CloseAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& entry : transfers_) {
    entry.second.transfer->Close();
  }
  transfers_.clear();
  SweepWhileOpenLocked();
}

void FileTransferRegistry::TakeOutWaiting(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(mutex_);
  TakeOutWaitingLocked(now);
}

std::size_t FileTransferRegistry::Count(bool datagram) {
  std::lock_guard<std::mutex> lock(mutex_);
  return CountLocked(datagram);
}

void FileTransferRegistry::TakeOutWaitingLocked(Clock::time_point now) {
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if (it->second.transfer->TakeOutIfWaitingSince(now - kWaitLimit)) {
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  SweepWhileOpenLocked();
}

std::size_t FileTransferRegistry::CountLocked(bool datagram) const {
  std::size_t count = 0;
  for (const auto& entry : transfers_) {
    count += entry.second.datagram == datagram ? 1 : 0;
  }
  return count;
}

void FileTransferRegistry::SweepWhileOpenLocked() {
  if (transfers_.empty()) {
    sweep_.Stop();
  }
}
