#include "phone/netmgr/RecorderSaveWorkItem.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "media/ZLRecorderActionProcessor.h"
#include "phone/netmgr/RecordingFile.h"
#include "phone/netmgr/StreamUnit.h"
#include "phone/netmgr/ZLNetworkManager.h"
#include "platform/log/Log.h"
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

void RecorderSaveWorkItem::DoWork(void*) {
  std::wstring directory;
  Singleton<ZLRecorderActionProcessor>::Instance()->GetRecordDirectory(directory);
  const std::filesystem::path folder = std::filesystem::u8path(CommonUtils::WideToUtf8(directory));
  platform::PrivateFolder::Create(folder);

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::filesystem::path raw;
  const int file = RecordingFile::CreateRaw(folder, local, raw);
  if (file < 0) {
    ::close(socket_);
    manager_->RecordingEnded(generation_, raw, false);
    return;
  }
  manager_->SetCurrentRecording(generation_, raw);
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
    if (!WriteAll(file, unit.data(), unit.size())) {
      CLOG(WARNING) << "failed to WriteFile";
      continue;
    }
    bytes += unit.size();
  }
  manager_->CloseRecordingListener();
  ::fsync(file);
  ::close(file);
  ::close(socket_);
  CLOG(INFO) << "recording received: " << bytes << " bytes";
  manager_->RecordingEnded(generation_, raw, true);
}
