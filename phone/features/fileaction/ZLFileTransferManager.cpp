#include "phone/features/fileaction/ZLFileTransferManager.h"

#include <json/json.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

#include "core/net/WriteAllWithin.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "phone/features/fileaction/FileDataHeader.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/features/fileaction/ProgressText.h"
#include "phone/features/filetransfer/FileHelpers.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "platform/log/Log.h"
#include "platform/paths/FreeSpace.h"

bool ZLFileTransferManager::StartReceive(const std::string& header, Ipv4Address phoneIp, Ipv4Address localIp) {
  phoneIp_ = phoneIp;
  localIp_ = localIp;
  const Json::Value value = FileDataHeader::Read(header);
  fileName_ = MemberText(value, "filename");
  const int64_t size = MemberInt64(value, "filesize");
  size_ = size > 0 ? static_cast<uint64_t>(size) : 0;
  transmitID_ = MemberText(value, "transmitID");
  deviceUUID_ = MemberText(value, "deviceUUID");
  if (size < 0 || !PhoneFilePath::ReceivedFile(deviceUUID_, fileName_, filePath_)) {
    CLOG(WARNING) << "refused reception of " << fileName_ << " from " << deviceUUID_;
    return false;
  }
  // The file was pre-sized by the request; growing it further must fit the disk.
  std::error_code error;
  const uint64_t existing = std::filesystem::file_size(filePath_, error);
  if (!error && size_ > existing && size_ - existing > platform::FreeSpace::Bytes(filePath_.parent_path())) {
    CLOG(WARNING) << "refused reception of " << size_ << " bytes: more than the free space";
    return false;
  }
  progressPath_ = filePath_.string() + ".tmp";
  received_ = ProgressText::Read(progressPath_);
  if (received_ > size_) {
    received_ = 0;  // a progress text of another file, as the request answers it
  }
  return true;
}

bool ZLFileTransferManager::WriteChunk(const uint8_t* bytes, std::size_t count) {
  if (completed_) {
    return false;  // nothing is written past the announced size, and completion is told once
  }
  if (count > size_ - received_) {
    CLOG(WARNING) << "dropped " << count - (size_ - received_) << " bytes past the announced size " << size_;
    count = static_cast<std::size_t>(size_ - received_);
  }
  if (count > 0) {
    // Kept open for the connection: the file is prepared by act 5 cmd 1 and never created here.
    if (!file_.IsOpen() && file_.Open(filePath_.string(), 2) != 0) {
      CLOG(ERROR) << "cannot open " << filePath_.string() << " error:" << vesk::GetLastErrorCode();
      return false;
    }
    if (file_.WriteAt(received_, bytes, count) != count) {
      CLOG(ERROR) << "cannot write " << count << " bytes at " << received_ << " of " << filePath_.string();
      return false;
    }
  }
  received_ += count;
  if (received_ < size_) {
    WriteProgress();
    return true;
  }
  file_.Close();
  progress_.Close();
  vesk::RemoveFile(progressPath_.string());
  SendCompletion();
  completed_ = true;
  return true;
}

void ZLFileTransferManager::WriteProgress() {
  if (!progress_.IsOpen()) {
    // A file deleted before its first piece gets no progress file. Deleting it later removes the
    // progress file too, and the texts go to the removed one.
    std::error_code error;
    if (!std::filesystem::exists(filePath_, error)) {
      return;
    }
    if (progress_.Open(progressPath_.string(), 0x42) != 0) {
      CLOG(WARNING) << "cannot write " << progressPath_.string();
      return;
    }
    // Cleared once: the count only grows while the connection lasts, so later texts cover
    // earlier ones.
    progress_.SetSize(0);
  }
  const std::string text = std::to_string(received_);
  progress_.WriteAt(0, text.data(), text.size());
}

void ZLFileTransferManager::SendCompletion() {
  Json::Value message;
  message["act"] = 5;
  message["cmd"] = 4;
  message["resulttype"] = 1;
  message["transmitID"] = transmitID_;
  PhoneFileLink::SendJson(phoneIp_, StyledJson(message), localIp_);
}

void ZLFileTransferManager::DoPostFile(const std::string& header, int socket, std::chrono::milliseconds wait) {
  const Json::Value value = FileDataHeader::Read(header);
  const int64_t start = MemberInt64(value, "startposition");
  size_ = start > 0 ? static_cast<uint64_t>(start) : 0;
  transmitID_ = MemberText(value, "transmitID");
  deviceUUID_ = MemberText(value, "deviceUUID");
  if (start < 0) {
    CLOG(WARNING) << "negative start position " << start;
    return;
  }
  std::filesystem::path path;
  if (!PhoneFilePath::Resolve(deviceUUID_, MemberText(value, "filename"), MemberText(value, "userinfo"), path)) {
    return;
  }
  vesk::File file;
  if (file.Open(path.string(), 0) != 0) {
    CLOG(WARNING) << "can't open " << path.string();
    return;
  }
  if (file.Seek(start, 0) != 0) {
    return;
  }
  std::vector<char> block(kBlockSize);
  for (;;) {
    const std::size_t n = file.Read(block.data(), block.size());
    if (n == 0 || !WriteAllWithin(socket, block.data(), n, wait)) {
      return;
    }
  }
}
