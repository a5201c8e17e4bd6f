#include "core/ipc/IPCClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "core/utils/CommonUtils.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/pipe/NamedPipe.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::NamedPipe;

constexpr std::size_t kMaxLogTypeLength = 260;
// The smallest chunk that holds any header and an integer message.
constexpr std::uint32_t kMinChunkSize = 16;

std::atomic<int> g_messageTimeoutMs{IPCClient::kMessageTimeoutMs};

// The per-user configuration folder: APPDATA, "Tavix", the executable's stem.
std::string ConfigurationFolder() {
  std::string stem = platform::KnownFolders::ExecutablePath();
  const std::size_t slash = stem.find_last_of('/');
  if (slash != std::string::npos) {
    stem.erase(0, slash + 1);
  }
  const std::size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    stem.erase(dot);
  }
  return platform::KnownFolders::RoamingAppData() + "/Tavix/" + stem;
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

const char* Describe(NamedPipe::IoResult result) {
  switch (result) {
    case NamedPipe::IoResult::kDone:
      return "done";
    case NamedPipe::IoResult::kClosed:
      return "peer closed the pipe";
    case NamedPipe::IoResult::kTimedOut:
      return "timed out";
    case NamedPipe::IoResult::kFailed:
      break;
  }
  return "failed";
}

std::uint32_t LoadUint32(const char* bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreUint32(std::uint32_t value, char* bytes) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  }
}

}  // namespace

void IPCClient::SetMessageTimeoutForTesting(int ms) { g_messageTimeoutMs.store(ms); }

IPCClient::IPCClient(std::uint32_t chunkSize) : chunkSize_(std::max(chunkSize, kMinChunkSize)) {
  message_.buffer.assign(chunkSize_, '\0');
  LoadLogSettings();
}

IPCClient::~IPCClient() {
  for (auto& entry : openPipes_) {
    NamedPipe::Close(entry.second);
  }
}

void IPCClient::LoadLogSettings() {
  const std::string folder = ConfigurationFolder();
  std::string type;
  if (!platform::IniFile::ReadString(folder + "/ZOVEro.ini", "Log", "Type", type)) {
    type = "NoLog";
  }
  if (type.size() > kMaxLogTypeLength) {
    type.resize(kMaxLogTypeLength);
  }
  logType_ = CommonUtils::Utf8ToWide(type);
  log_ = CreateLogByType(logType_, folder);
}

int IPCClient::Connect(const std::wstring& pipeName) {
  if (pipeName.empty()) {
    return kEmptyName;
  }
  const std::wstring fullName = pipePrefix_ + pipeName;
  const auto known = openPipes_.find(fullName);
  if (known != openPipes_.end() && known->second >= 0) {
    return kAlreadyOpen;
  }
  const int pipe = NamedPipe::Open(CommonUtils::WideToUtf8(fullName), kBusyWaitMs);
  if (pipe < 0) {
    return kOpenFailed;
  }
  currentPipe_ = pipe;
  currentPipeName_ = fullName;
  openPipes_[fullName] = pipe;
  return kSuccess;
}

int IPCClient::WriteInt(std::int32_t value) {
  char bytes[4];
  StoreUint32(static_cast<std::uint32_t>(value), bytes);
  return Write(IPCMessage::kIntType, bytes, sizeof(bytes));
}

int IPCClient::WriteBytes(const void* bytes, std::size_t length) {
  if (length > kMaxMessageLength - IPCMessage::kHeaderLength) {
    CLOG(ERROR) << "message of " << length << " bytes is too long";
    return kWriteFailed;
  }
  if (length + IPCMessage::kHeaderLength + 1 > chunkSize_) {
    message_.buffer.assign(length + IPCMessage::kHeaderLength + 1, '\0');
  }
  return Write(IPCMessage::kBytesType, bytes, length);
}

int IPCClient::Write(std::uint32_t type, const void* content, std::size_t length) {
  const int pipe = currentPipe_.load();
  if (pipe < 0) {
    return kWriteFailed;
  }
  // The buffer keeps the content at its start, as after a read; the frame goes out in one write.
  const auto total = static_cast<std::uint32_t>(length + IPCMessage::kHeaderLength);
  std::fill(message_.buffer.begin(), message_.buffer.end(), '\0');
  if (length > 0) {
    std::memcpy(message_.buffer.data(), content, length);
  }
  message_.totalLength = total;
  message_.type = type;
  log_->WriteMessage(message_, Log::kWritten);

  std::vector<char> frame(total);
  StoreUint32(total, frame.data());
  StoreUint32(type, frame.data() + 4);
  std::copy_n(message_.buffer.data(), length, frame.data() + IPCMessage::kHeaderLength);
  const NamedPipe::IoResult result = NamedPipe::WriteAll(pipe, frame.data(), total, g_messageTimeoutMs.load());
  if (result != NamedPipe::IoResult::kDone) {
    CLOG(WARNING) << "write of " << total << " bytes: " << Describe(result);
    return kWriteFailed;
  }
  return kSuccess;
}

int IPCClient::ReadMessage() {
  const int pipe = currentPipe_.load();
  std::fill(message_.buffer.begin(), message_.buffer.end(), '\0');
  if (pipe < 0) {
    return kReadFailed;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_messageTimeoutMs.load());
  char header[IPCMessage::kHeaderLength];
  NamedPipe::IoResult result = NamedPipe::ReadExact(pipe, header, sizeof(header), RemainingMs(deadline));
  if (result != NamedPipe::IoResult::kDone) {
    CLOG(WARNING) << "message header: " << Describe(result);
    return kReadFailed;
  }
  const std::uint32_t total = LoadUint32(header);
  const std::uint32_t type = LoadUint32(header + 4);
  // The length comes from the peer: bound it before anything is allocated for it.
  if (total < IPCMessage::kHeaderLength || total > kMaxMessageLength) {
    CLOG(ERROR) << "message length " << total << " out of range";
    return kReadFailed;
  }

  const bool fits = total <= chunkSize_;
  std::vector<char> longBuffer;
  if (!fits) {
    longBuffer.assign(static_cast<std::size_t>(total) + 1, '\0');
  }
  char* target = fits ? message_.buffer.data() : longBuffer.data();
  // Content arrives in reads of at most one chunk each.
  const std::uint32_t contentLength = total - IPCMessage::kHeaderLength;
  for (std::uint32_t done = 0; done < contentLength;) {
    const std::uint32_t piece = std::min(chunkSize_, contentLength - done);
    result = NamedPipe::ReadExact(pipe, target + done, piece, RemainingMs(deadline));
    if (result != NamedPipe::IoResult::kDone) {
      CLOG(WARNING) << "message content at " << done << " of " << contentLength << ": " << Describe(result);
      return kReadFailed;
    }
    done += piece;
  }

  message_.totalLength = total;
  message_.type = type;
  if (fits) {
    log_->WriteMessage(message_, Log::kRead);
  } else {
    message_.buffer = std::move(longBuffer);
  }
  return kSuccess;
}

int IPCClient::Close() {
  const int pipe = currentPipe_.exchange(-1);
  NamedPipe::Close(pipe);
  openPipes_.erase(currentPipeName_);
  currentPipeName_.clear();
  return kSuccess;
}

int IPCClient::ClosePipe(const std::wstring& fullName) {
  const auto known = openPipes_.find(fullName);
  if (known == openPipes_.end() || known->second < 0) {
    return kNotOpen;
  }
  NamedPipe::Close(known->second);
  // The descriptor number may be handed out again: the current pipe must not keep it.
  if (currentPipe_.load() == known->second) {
    currentPipe_ = -1;
  }
  known->second = -1;
  return kSuccess;
}
