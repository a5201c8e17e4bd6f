#include "phone/features/filetransfer/FileTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "phone/features/filetransfer/FileDigest.h"
#include "phone/features/filetransfer/FileHelpers.h"
#include "phone/features/filetransfer/TransferFileClaim.h"
#include "platform/log/Log.h"
#include "platform/paths/FreeSpace.h"
#include "platform/paths/PrivateFolder.h"
#include "platform/paths/SafePath.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kReadWrite = 0x2;
constexpr int kCreate = 0x40;
constexpr int kExclusive = 0x80;
constexpr int kTruncate = 0x200;

}  // namespace

FileTransfer::FileTransfer(const fs::path& saveFolder, const std::string& fileName, uint64_t size,
                           const std::string& deviceUUID, const std::string& transmitID, const std::string& md5,
                           const std::string& uuid)
    : fileName_(SanitizeFileName(fileName)),
      saveFolder_(saveFolder),
      size_(size),
      deviceUUID_(deviceUUID),
      transmitID_(transmitID),
      md5_(md5),
      uuid_(uuid) {
  BuildPaths();
}

FileTransfer::~FileTransfer() {
  if (digest_) {
    digest_->Cancel();
  }
}

std::string FileTransfer::SanitizeFileName(const std::string& name) {
  std::string sanitized = name;
  for (char& c : sanitized) {
    if (std::strchr(R"(<>:"/\|?*)", c) != nullptr && c != '\0') {
      c = '_';
    }
  }
  return sanitized;
}

void FileTransfer::BuildPaths() {
  const fs::path name = platform::TextCodec::Utf8ToPath(fileName_);
  finalFileName_ = name.stem().native() + "_" + md5_ + name.extension().native();
  // The phone names the file and its digest: both must stay single names inside the folder, and
  // the name must be exact UTF-8 to be reported back as it was given.
  const std::string partName = finalFileName_ + "." + std::to_string(size_);
  safePaths_ = !name.empty() && platform::SafePath::IsPlainName(fileName_) &&
               platform::SafePath::Join(saveFolder_, partName + ".tmp", tempPath_) &&
               platform::SafePath::Join(saveFolder_, partName + ".config", progressPath_) &&
               platform::SafePath::Join(saveFolder_, finalFileName_, finalPath_);
  if (!safePaths_) {
    CLOG(ERROR) << "refused file name " << fileName_ << " with md5 " << md5_;
  }
}

void FileTransfer::ReadProgress() {
  std::ifstream stream(progressPath_, std::ios::binary);
  uint8_t bytes[8];
  if (stream.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i) {
      count = (count << 8) | bytes[i];
    }
    received_ = count;
  }
}

bool FileTransfer::WriteProgress() {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<uint8_t>(received_ >> (8 * i));
  }
  vesk::File progress;
  if (progress.Open(progressPath_.string(), kReadWrite | kCreate | kTruncate) != 0) {
    return false;
  }
  return progress.Write(bytes, sizeof bytes) == sizeof bytes;
}

bool FileTransfer::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!safePaths_) {
    return false;
  }
  claim_ = TransferFileClaim::Take(tempPath_);
  if (!claim_) {
    CLOG(WARNING) << "another transfer holds " << tempPath_.string() << "; " << uuid_ << " is not prepared";
    return false;
  }
  if (vesk::CheckPathExists(saveFolder_.string()) != 0 && !platform::PrivateFolder::Create(saveFolder_)) {
    CLOG(ERROR) << "can't create saveDirectory" << " error:" << errno;
  }
  const bool resumed = vesk::FileExists(tempPath_.string()) == 0;
  if (resumed) {
    ReadProgress();
  }
  // The temporary file is pre-sized sparsely: a size the disk cannot hold would only fill it.
  const uint64_t stillToCome = received_ <= size_ ? size_ - received_ : size_;
  if (stillToCome > platform::FreeSpace::Bytes(saveFolder_)) {
    CLOG(ERROR) << "refused " << size_ << " bytes: more than the free space of " << saveFolder_.string();
    claim_.reset();
    return false;
  }
  // A new file is made here and nowhere else, so that it is this transfer's from its first byte.
  vesk::File file;
  if (file.Open(tempPath_.string(), resumed ? kReadWrite : kReadWrite | kCreate | kExclusive) != 0) {
    CLOG(ERROR) << "create file fail:" << tempPath_.string() << " error:" << vesk::GetLastErrorCode();
    claim_.reset();
    return false;
  }
  if (file.GetSize() == size_) {
    if (received_ > size_) {
      received_ = 0;
    }
  } else if (file.SetSize(size_)) {
    received_ = 0;
  } else {
    CLOG(ERROR) << "set filesize fail:" << tempPath_.string() << "," << size_ << " error:" << vesk::GetLastErrorCode();
    if (!resumed) {
      vesk::RemoveFile(tempPath_.string());
    }
    claim_.reset();
    return false;
  }
  waitingSince_ = Clock::now();
  return true;
}

bool FileTransfer::OpenForWriting() {
  if (!file_.IsOpen()) {
    if (file_.Open(tempPath_.string(), kReadWrite) != 0) {
      CLOG(ERROR) << "cannot open " << tempPath_.string() << " error:" << vesk::GetLastErrorCode();
      return false;
    }
    if (file_.Seek(static_cast<int64_t>(received_), 0) != 0) {
      CLOG(ERROR) << "cannot seek " << tempPath_.string() << " to " << received_;
      file_.Close();
      return false;
    }
  }
  if (!digest_ && !StartDigest()) {
    file_.Close();
    return false;
  }
  return true;
}

bool FileTransfer::StartDigest() {
  try {
    digest_ = FileDigest::Start(tempPath_, received_);
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "no digest thread for " << uuid_ << ": " << error.what();
    return false;
  }
  return true;
}

bool FileTransfer::Write(uint64_t connection, const uint8_t* bytes, std::size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || writer_ != connection || !file_.IsOpen()) {
    return false;
  }
  // Nothing past the announced size is written: the phone could otherwise fill the disk.
  const uint64_t room = received_ < size_ ? size_ - received_ : 0;
  const std::size_t accepted = static_cast<std::size_t>(std::min<uint64_t>(count, room));
  if (accepted < count) {
    CLOG(ERROR) << "received " << received_ + count << " bytes, file size is " << size_ << "; the rest is dropped";
  }
  const std::size_t written = accepted > 0 ? file_.Write(bytes, accepted) : 0;
  if (written < accepted) {
    CLOG(ERROR) << "wrote " << written << " of " << accepted << " bytes to " << tempPath_.string()
                << " error:" << vesk::GetLastErrorCode();
  }
  received_ += written;
  digest_->Advance(received_);
  return true;
}

void FileTransfer::Close() {
  std::unique_lock<std::mutex> lock(mutex_);
  CloseLocked(lock);
}

bool FileTransfer::EndWriting(uint64_t connection) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_ || writer_ != connection) {
    return false;
  }
  CloseLocked(lock);
  return true;
}

void FileTransfer::CloseLocked(std::unique_lock<std::mutex>& lock) {
  if (closed_) {
    return;
  }
  closed_ = true;
  writer_ = 0;
  file_.Close();
  CLOG(INFO) << "write close" << uuid_;
  if (received_ == size_ && claim_) {
    vesk::RemoveFile(progressPath_.string());
    if (!digest_ && !StartDigest()) {
      lock.unlock();
      Finish(std::string());
      return;
    }
    digest_->Complete(size_, [self = shared_from_this()](const std::string& digest) { self->Finish(digest); });
    return;
  }
  KeepProgress();
  claim_.reset();
  if (reports_.progress) {
    reports_.progress(received_);
  }
}

void FileTransfer::KeepProgress() {
  if (digest_) {
    digest_->Cancel();
  }
  if (!claim_) {
    return;  // never prepared: the files of that name are not this transfer's
  }
  if (received_ == 0) {
    // Nothing stored: the next request starts afresh either way.
    vesk::RemoveFile(tempPath_.string());
    vesk::RemoveFile(progressPath_.string());
  } else if (WriteProgress()) {
    CLOG(INFO) << "write config succ " << uuid_;
  } else {
    CLOG(ERROR) << "write config fail " << uuid_;
  }
}

bool FileTransfer::TakeOutIfWaitingSince(Clock::time_point deadline) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || writer_ != 0 || waitingSince_ > deadline) {
    return false;
  }
  closed_ = true;
  file_.Close();
  KeepProgress();
  claim_.reset();
  CLOG(INFO) << "took out transfer " << uuid_ << ": no connection wrote it, " << received_ << " bytes kept";
  return true;
}

void FileTransfer::Finish(const std::string& digest) {
  int result = 2;
  if (!digest.empty() && digest == md5_) {
    std::error_code error;
    fs::rename(tempPath_, finalPath_, error);
    if (error) {
      // Reporting success would tell the phone the file is stored when it is not.
      CLOG(ERROR) << "rename to " << finalPath_.string() << " failed: " << error.message();
    } else {
      result = 1;
    }
  } else {
    CLOG(WARNING) << "md5 mismatch " << uuid_;
    vesk::RemoveFile(tempPath_.string());
  }
  {
    // Only now may another request for this file find it: stored, or gone.
    std::lock_guard<std::mutex> lock(mutex_);
    claim_.reset();
  }
  if (reports_.result) {
    reports_.result(finalFileName_, result);
  }
}

bool FileTransfer::IsComplete() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_ == size_;
}

bool FileTransfer::TakeWriter(uint64_t connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_ || connection == 0) {
    return false;
  }
  if (writer_ == connection) {
    return true;
  }
  // A connection the transfer was handed over from, or one older than it, is not the phone's next.
  if (writer_ != 0 || connection <= handedOver_ || !OpenForWriting()) {
    return false;
  }
  writer_ = connection;
  return true;
}

void FileTransfer::LeaveWriter(uint64_t connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (writer_ == connection) {
    writer_ = 0;
    waitingSince_ = Clock::now();
  }
}

void FileTransfer::HandOver() {
  std::lock_guard<std::mutex> lock(mutex_);
  handedOver_ = std::max(handedOver_, writer_);
  writer_ = 0;
  waitingSince_ = Clock::now();
}

bool FileTransfer::IsOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !closed_;
}

uint64_t FileTransfer::GetReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool FileTransfer::TargetExists() const { return safePaths_ && vesk::FileExists(finalPath_.string()) == 0; }
