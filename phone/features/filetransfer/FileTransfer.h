#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "phone/features/filetransfer/File.h"

class FileDigest;

// One file the phone sends over TCP 7995 after an accepted act 12 request: data goes to
// "<name>.tmp" in the save folder, progress to "<name>.config" (8 bytes, little-endian count) while
// it is incomplete, and the finished file is named "<stem>_<md5><ext>" when its MD5 matches.
// Shared between the registry and its callers (always made with std::make_shared: the MD5 check
// after the last byte runs on the transfer's digest thread and keeps the transfer until it is
// done); Init, Write and Close take the transfer's lock, so they may come from the packet worker,
// the file server's thread and the client controller.
class FileTransfer : public std::enable_shared_from_this<FileTransfer> {
 public:
  FileTransfer(const std::filesystem::path& saveFolder, const std::string& fileName, uint64_t size,
               const std::string& deviceUUID, const std::string& transmitID, const std::string& md5,
               const std::string& uuid);
  ~FileTransfer();

  // How the transfer tells its owner where it stopped when it closes incomplete (the bytes stored),
  // and how it ended when it closes complete (1 stored, 2 not stored). Called under the
  // transfer's lock; without them nothing is told.
  struct Reports {
    std::function<void(uint64_t received)> progress;
    std::function<void(const std::string& finalFileName, int result)> result;
  };

  // Before the first Write.
  void SetReports(Reports reports) { reports_ = std::move(reports); }

  // False when the names the phone gave cannot make paths inside the save folder; such a
  // transfer must not be used.
  bool HasSafePaths() const { return safePaths_; }

  bool Init();
  // Writes at the current position; false when the bytes could not all be written.
  bool Write(const uint8_t* bytes, std::size_t count);
  void Close();
  bool IsComplete();
  // False once closed: a closed transfer takes no more bytes.
  bool IsOpen();
  uint64_t GetReceived();
  bool TargetExists() const;

  const std::string& GetFinalFileName() const { return finalFileName_; }

  // One connection writes a transfer at a time, so that another one from the phone's address (whose
  // key the upload command carries in clear) can neither write into it nor end it. `connection` is
  // a connection's number, never 0. True when the transfer is free or already `connection`'s: it
  // is then `connection`'s until it closes, the connection gives it up, or the phone asks for the
  // transfer again (HandOver), after which the next connection to send for it takes it.
  bool TakeWriter(uint64_t connection);
  // True when `connection` writes the transfer.
  bool IsWriter(uint64_t connection) const { return writer_.load() == connection; }
  void LeaveWriter(uint64_t connection);
  void HandOver() { writer_.store(0); }

  // Every one of  < > : " / \ | ? *  becomes "_".
  static std::string SanitizeFileName(const std::string& name);

 private:
  void BuildPaths();
  void ReadProgress();
  bool WriteProgress();
  // Follows the temporary file from the bytes already in place; false when it cannot.
  bool StartDigest();
  void Finish(const std::string& digest);

  std::string fileName_;
  std::filesystem::path saveFolder_;
  std::filesystem::path tempPath_;
  std::string finalFileName_;
  std::filesystem::path finalPath_;
  std::filesystem::path progressPath_;
  uint64_t size_;
  std::string deviceUUID_;
  std::string transmitID_;
  std::string md5_;
  std::string uuid_;
  std::shared_ptr<vesk::File> file_;
  // Follows the bytes into the temporary file from Init on, so that the check after the last
  // byte never reads the whole file again.
  std::shared_ptr<FileDigest> digest_;
  uint64_t received_ = 0;
  bool safePaths_ = false;
  Reports reports_;
  std::atomic<uint64_t> writer_{0};
  std::mutex mutex_;
};
