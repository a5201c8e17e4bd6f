#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "phone/features/filetransfer/File.h"

class FileDigest;
class TransferFileClaim;

// One file the phone sends over TCP 7995 after an accepted act 12 request. Its bytes go to a
// temporary file named after what the request says of the file: "<stem>_<md5><ext>.<size>.tmp" in
// the save folder, its progress to the same name with ".config" (8 bytes, little-endian count)
// while it is incomplete, and the finished file is named "<stem>_<md5><ext>" when its MD5 matches.
// The phone's request for the same file again finds the half-sent one; a request that differs in
// name, digest or size never reaches it, and while this transfer holds the file
// (TransferFileClaim) no other transfer opens it. A transfer that waits for its connection holds
// no descriptor and no thread: the file is opened, and its digest started, when a connection
// takes it to write (TakeWriter), and only that connection writes it.
// Shared between the registry and its callers (always made with std::make_shared: the MD5 check
// after the last byte runs on the transfer's digest thread and keeps the transfer until it is
// done); its calls take the transfer's lock, so they may come from the packet worker, the file
// server's threads, the registry's sweep and the client controller.
class FileTransfer : public std::enable_shared_from_this<FileTransfer> {
 public:
  using Clock = std::chrono::steady_clock;

  FileTransfer(const std::filesystem::path& saveFolder, const std::string& fileName, uint64_t size,
               const std::string& deviceUUID, const std::string& transmitID, const std::string& md5,
               const std::string& uuid);
  ~FileTransfer();

  // How the transfer tells its owner where it stopped when it closes incomplete (the bytes stored),
  // and how it ended when it closes complete (1 stored, 2 not stored). Without them nothing is told.
  struct Reports {
    std::function<void(uint64_t received)> progress;
    std::function<void(const std::string& finalFileName, int result)> result;
  };

  // Before Init.
  void SetReports(Reports reports) { reports_ = std::move(reports); }

  // False when the names the phone gave cannot make paths inside the save folder; such a
  // transfer must not be used.
  bool HasSafePaths() const { return safePaths_; }

  // Takes the temporary file (false when another transfer holds it), makes it the announced size
  // or finds the stored part of an earlier attempt, and closes it again.
  bool Init();
  // Writes at the current position when `connection` writes the transfer; false, with nothing
  // written, when it does not (another took it over) or the transfer is closed.
  bool Write(uint64_t connection, const uint8_t* bytes, std::size_t count);
  // Closes the file: a complete one is checked and stored, an incomplete one keeps its progress
  // (nothing stored: nothing is kept) and the phone is told where it stands. At most once.
  void Close();
  // Close, when `connection` still writes the transfer: its connection ended. True when it closed.
  bool EndWriting(uint64_t connection);
  // Closes the transfer without telling anyone when no connection has written it since before
  // `deadline`: what it stored is kept for a later request, a file it made and wrote nothing into
  // is removed. True when it was closed so.
  bool TakeOutIfWaitingSince(Clock::time_point deadline);
  bool IsComplete();
  // False once closed: a closed transfer takes no more bytes.
  bool IsOpen();
  uint64_t GetReceived();
  bool TargetExists() const;

  const std::string& GetFinalFileName() const { return finalFileName_; }

  // One connection writes a transfer at a time, so that another one from the phone's address (whose
  // key the upload command carries in clear) can neither write into it nor end it. `connection` is
  // a connection's number, never 0; numbers grow with each new connection. True when the transfer
  // is free or already `connection`'s: it is then `connection`'s until it closes, the connection
  // gives it up, or the phone asks for the transfer again (HandOver), after which only a
  // connection newer than the one that wrote it may take it. Opens the file for the first writer.
  bool TakeWriter(uint64_t connection);
  void LeaveWriter(uint64_t connection);
  void HandOver();

  // Every one of  < > : " / \ | ? *  becomes "_".
  static std::string SanitizeFileName(const std::string& name);

 private:
  void BuildPaths();
  void ReadProgress();
  bool WriteProgress();
  // Opens the file at the stored count and follows it with the digest; false when it cannot.
  bool OpenForWriting();
  // Follows the temporary file from the bytes already in place; false when it cannot.
  bool StartDigest();
  // Keeps the progress of an incomplete file, or removes one that holds nothing stored.
  void KeepProgress();
  void CloseLocked(std::unique_lock<std::mutex>& lock);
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
  // The temporary file, open only while a connection writes it.
  vesk::File file_;
  // Follows the bytes into the temporary file from the first writer on, so that the check after
  // the last byte never reads the whole file again; only this transfer writes the file, and only
  // forward, so what it read is what lies in the file when it is stored.
  std::shared_ptr<FileDigest> digest_;
  // Held from Init until the file is stored, removed or left for a later request.
  std::unique_ptr<TransferFileClaim> claim_;
  uint64_t received_ = 0;
  bool safePaths_ = false;
  bool closed_ = false;
  Reports reports_;
  // The connection that writes the transfer (0: none), the newest one it was taken from, and since
  // when it has had none.
  uint64_t writer_ = 0;
  uint64_t handedOver_ = 0;
  Clock::time_point waitingSince_ = Clock::now();
  std::mutex mutex_;
};
