#include "phone/features/filetransfer/FileTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "phone/features/filetransfer/FileDigest.h"
#include "phone/features/filetransfer/FileHelpers.h"
#include "platform/log/Log.h"
#include "platform/paths/FreeSpace.h"
#include "platform/paths/PrivateFolder.h"
#include "platform/paths/SafePath.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kReadWriteCreate = 0x42;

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
      uuid_(uuid),
      file_(std::make_shared<vesk::File>()) {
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
  safePaths_ = !name.empty() && platform::SafePath::IsPlainName(fileName_) &&
               platform::SafePath::Join(saveFolder_, fileName_ + ".tmp", tempPath_) &&
               platform::SafePath::Join(saveFolder_, fileName_ + ".config", progressPath_) &&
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
  if (progress.Open(progressPath_.string(), kReadWriteCreate | 0x200) != 0) {
    return false;
  }
  return progress.Write(bytes, sizeof bytes) == sizeof bytes;
}

bool FileTransfer::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!safePaths_) {
    return false;
  }
  if (vesk::FileExists(tempPath_.string()) == 0) {
    ReadProgress();
  }
  if (vesk::CheckPathExists(saveFolder_.string()) != 0 && !platform::PrivateFolder::Create(saveFolder_)) {
    CLOG(ERROR) << "can't create saveDirectory" << " error:" << errno;
  }
  // The temporary file is pre-sized sparsely: a size the disk cannot hold would only fill it.
  const uint64_t stillToCome = received_ <= size_ ? size_ - received_ : size_;
  if (stillToCome > platform::FreeSpace::Bytes(saveFolder_)) {
    CLOG(ERROR) << "refused " << size_ << " bytes: more than the free space of " << saveFolder_.string();
    return false;
  }
  if (file_->Open(tempPath_.string(), kReadWriteCreate) != 0) {
    CLOG(ERROR) << "create file fail:" << tempPath_.string() << " error:" << vesk::GetLastErrorCode();
    return false;
  }
  if (file_->GetSize() == size_) {
    if (received_ > size_) {
      received_ = 0;  // a progress file from another file of this name
    }
    if (received_ != 0) {
      file_->Seek(static_cast<int64_t>(received_), 0);
    }
    return StartDigest();
  }
  if (file_->SetSize(size_)) {
    received_ = 0;
    return StartDigest();
  }
  CLOG(ERROR) << "set filesize fail:" << tempPath_.string() << "," << size_ << " error:" << vesk::GetLastErrorCode();
  return false;
}

bool FileTransfer::StartDigest() {
  try {
    digest_ = FileDigest::Start(tempPath_, received_);
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "no digest thread for " << uuid_ << ": " << error.what();
    file_->Close();
    return false;
  }
  return true;
}

bool FileTransfer::Write(const uint8_t* bytes, std::size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!file_->IsOpen()) {
    return false;
  }
  // Nothing past the announced size is written: the phone could otherwise fill the disk.
  const uint64_t room = received_ < size_ ? size_ - received_ : 0;
  const std::size_t accepted = static_cast<std::size_t>(std::min<uint64_t>(count, room));
  if (accepted < count) {
    CLOG(ERROR) << "received " << received_ + count << " bytes, file size is " << size_ << "; the rest is dropped";
  }
  const std::size_t written = accepted > 0 ? file_->Write(bytes, accepted) : 0;
  received_ += written;
  digest_->Advance(received_);
  return written == count;
}

void FileTransfer::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (received_ > size_) {
    CLOG(ERROR) << "received " << received_ << " bytes, file size is " << size_;
    received_ = 0;
  }
  if (!file_->IsOpen()) {
    return;
  }
  file_->Close();
  CLOG(INFO) << "write close" << uuid_;
  if (received_ == size_) {
    vesk::RemoveFile(progressPath_.string());
    digest_->Complete(size_, [self = shared_from_this()](const std::string& digest) { self->Finish(digest); });
    return;
  }
  digest_->Cancel();
  if (WriteProgress()) {
    CLOG(INFO) << "write config succ " << uuid_;
  } else {
    CLOG(ERROR) << "write config fail " << uuid_;
  }
  if (reports_.progress) {
    reports_.progress(received_);
  }
}

void FileTransfer::Finish(const std::string& digest) {
  int result = 2;
  if (digest == md5_) {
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
  if (reports_.result) {
    reports_.result(finalFileName_, result);
  }
}

bool FileTransfer::IsComplete() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_ == size_;
}

bool FileTransfer::TakeWriter(uint64_t connection) {
  uint64_t writer = 0;
  return writer_.compare_exchange_strong(writer, connection) || writer == connection;
}

void FileTransfer::LeaveWriter(uint64_t connection) {
  uint64_t writer = connection;
  writer_.compare_exchange_strong(writer, 0);
}

bool FileTransfer::IsOpen() {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_->IsOpen();
}

uint64_t FileTransfer::GetReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool FileTransfer::TargetExists() const { return safePaths_ && vesk::FileExists(finalPath_.string()) == 0; }
