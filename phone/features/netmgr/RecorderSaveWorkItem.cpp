#include "phone/features/netmgr/RecorderSaveWorkItem.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "phone/features/netmgr/RecordingFile.h"
#include "phone/features/netmgr/StreamUnit.h"
#include "platform/log/Log.h"
#include "platform/paths/FreeSpace.h"
#include "platform/paths/PrivateFolder.h"

namespace {

bool WriteAll(int fd, const uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool RecorderSaveWorkItem::HasRoomFor(uint64_t bytes) const {
  const uint64_t free = platform::FreeSpace::Bytes(folder_);
  return free >= keepFree_ && free - keepFree_ >= bytes;
}

void RecorderSaveWorkItem::DoWork(void*) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::filesystem::path raw;
  // No folder (none was named, or it cannot be made) leaves no place for the file.
  const int file = platform::PrivateFolder::Create(folder_) ? RecordingFile::CreateRaw(folder_, local, raw) : -1;
  if (file < 0) {
    ::close(socket_);
    events_.ended(raw, false);
    return;
  }
  events_.saving(raw);
  CLOG(INFO) << "saving recording to " << raw;

  uint64_t bytes = 0;
  for (;;) {
    std::vector<uint8_t> unit;
    uint32_t length = 0;
    const StreamUnit::ReadResult result = StreamUnit::Read(socket_, unit, length);
    if (result == StreamUnit::ReadResult::kTooLong) {
      CLOG(ERROR) << "recording unit of " << length << " bytes is longer than allowed; recording ended";
      break;
    }
    if (result == StreamUnit::ReadResult::kNoMemory) {
      CLOG(ERROR) << "Failed to allocate memory. Required size is " << length;
      break;
    }
    if (result != StreamUnit::ReadResult::kUnit) {
      break;  // the phone closed, or stayed silent past the receive time-out
    }
    if (!HasRoomFor(unit.size())) {
      CLOG(ERROR) << "recording stopped after " << bytes << " bytes: a unit of " << unit.size()
                  << " bytes would leave less than " << keepFree_ << " bytes free on the disk of " << folder_;
      break;
    }
    // A file that takes no more bytes will take none of the rest either: one line, and the end.
    if (!WriteAll(file, unit.data(), unit.size())) {
      CLOG(WARNING) << "failed to WriteFile: " << std::strerror(errno) << "; recording stopped after " << bytes
                    << " bytes";
      break;
    }
    bytes += unit.size();
  }
  events_.connectionEnded();
  ::fsync(file);
  ::close(file);
  ::close(socket_);
  CLOG(INFO) << "recording received: " << bytes << " bytes";
  events_.ended(raw, true);
}
