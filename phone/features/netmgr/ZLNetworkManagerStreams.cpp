// The Android phone's video stream (TCP 7994) and the recording receiver.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/features/netmgr/RecorderSaveWorkItem.h"
#include "phone/features/netmgr/RecorderWorkItem.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/features/workqueue/CWorkQueue.h"
#include "platform/log/Log.h"
#include "platform/net/ListeningSocket.h"
#include "platform/paths/SafePath.h"
#include "platform/process/Process.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStreamWorkers = 20;
constexpr long kListenerCloseWaitMs = 2000;
constexpr const char* kSystemFfmpeg = "/usr/bin/ffmpeg";

// Accepts one connection; -1 when accepting failed. A failure that is not the listener's end
// waits a little, so an accept loop never spins.
int AcceptOne(int listener, Ipv4Address& peerIp) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  const int socket = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (socket < 0) {
    if (errno != EINTR && errno != ECONNABORTED && errno != EINVAL) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }
  peerIp = Ipv4Address(ntohl(peer.sin_addr.s_addr));
  return socket;
}

// ffmpeg beside the program when it ships one, else the system's.
std::string FfmpegPath() {
  const fs::path beside = fs::path(CommonUtils::GetModuleDirectory()) / "ffmpeg";
  std::error_code error;
  return fs::is_regular_file(beside, error) ? beside.string() : std::string(kSystemFfmpeg);
}

}  // namespace

int ZLNetworkManager::StartVideoStreamServer(uint16_t port) {
  std::string error;
  const int listener = platform::ListeningSocket::Open(INADDR_ANY, port, 15, error);
  if (listener < 0) {
    CLOG(ERROR) << "video stream server cannot listen on " << error;
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(videoStreamMutex_);
    ++videoStreamAcceptors_;
    ++videoStreamListening_;
  }
  videoStreamListener_.Set(listener);
  videoStreamPort_ = port;
  videoStreamRunning_ = true;
  CLOG(INFO) << "video stream server on port " << port;
  try {
    std::thread([this, listener] { AcceptVideoStream(listener); }).detach();
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "cannot start the video stream thread: " << error.what();
    videoStreamRunning_ = false;
    videoStreamListener_.Release(listener);
    videoStreamPort_ = 0;
    std::lock_guard<std::mutex> lock(videoStreamMutex_);
    --videoStreamAcceptors_;
    --videoStreamListening_;
    return -1;
  }
  return 0;
}

void ZLNetworkManager::StopVideoStreamServer() {
  videoStreamRunning_ = false;
  videoStreamListener_.Stop();
  videoStreamPort_ = 0;
  // The port is free again once the accepting thread has closed its socket: wait for that, so a
  // start right after a stop can bind.
  std::unique_lock<std::mutex> lock(videoStreamMutex_);
  videoStreamEnded_.wait_for(lock, std::chrono::milliseconds(kListenerCloseWaitMs),
                             [this] { return videoStreamListening_ == 0; });
}

void ZLNetworkManager::SetStreamSink(RecorderWorkItem::StreamSink sink) {
  std::lock_guard<std::mutex> lock(videoStreamMutex_);
  streamSink_ = std::move(sink);
}

bool ZLNetworkManager::WaitVideoStreamServerEnded(long timeoutMs) {
  std::unique_lock<std::mutex> lock(videoStreamMutex_);
  return videoStreamEnded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [this] { return videoStreamAcceptors_ == 0; });
}

void ZLNetworkManager::AcceptVideoStream(int listener) {
  CWorkQueue queue;
  queue.Create(kStreamWorkers);
  while (videoStreamRunning_ && videoStreamListener_.Holds(listener)) {
    Ipv4Address peerIp;
    const int socket = AcceptOne(listener, peerIp);
    if (socket < 0) {
      continue;
    }
    std::unique_ptr<ConnectionGate::Ticket> ticket = Admit(videoStreamGate_, socket, peerIp, idleLimit_);
    if (!ticket) {
      continue;
    }
    CLOG(INFO) << "video stream from " << peerIp;
    RecorderWorkItem::StreamSink sink;
    {
      std::lock_guard<std::mutex> lock(videoStreamMutex_);
      sink = streamSink_;
    }
    queue.InsertWorkItem(new RecorderWorkItem(socket, std::move(sink), std::move(ticket)));
  }
  videoStreamListener_.Release(listener);
  {
    std::lock_guard<std::mutex> lock(videoStreamMutex_);
    --videoStreamListening_;
  }
  videoStreamEnded_.notify_all();
  queue.Destroy();
  {
    std::lock_guard<std::mutex> lock(videoStreamMutex_);
    --videoStreamAcceptors_;
  }
  videoStreamEnded_.notify_all();
  CLOG(INFO) << "video stream server ended";
}

int ZLNetworkManager::StartRecordingReceiver(Ipv4Address phoneIp, Ipv4Address localIp) {
  uint16_t port = 0;
  int listener = -1;
  std::string error;
  // A firewall that opens ports, not programs, lets the phone reach only the ports it names.
  for (uint16_t wanted = kRecordingPortFirst; listener < 0 && wanted <= kRecordingPortLast; ++wanted) {
    port = wanted;
    listener = platform::ListeningSocket::Open(INADDR_ANY, port, 15, error);
  }
  if (listener < 0) {
    port = 0;
    listener = platform::ListeningSocket::Open(INADDR_ANY, port, 15, error);
  }
  if (listener < 0) {
    CLOG(ERROR) << "recording receiver cannot listen on " << error;
    return -1;
  }
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(recordingMutex_);
    generation = ++recordingGeneration_;
    recordingSaved_ = false;
    recordingOk_ = false;
    currentRecordingPath_.clear();
  }
  recordingListener_.Stop();  // an earlier receiver that never got its recording
  recordingListener_.Set(listener);
  CLOG(INFO) << "recording receiver on port " << port << " for " << phoneIp;
  Json::Value announcement;
  announcement["act"] = 7;
  announcement["cmd"] = 24;
  announcement["port"] = port;
  const std::string text = StyledJson(announcement);
  try {
    std::thread([this, listener, phoneIp, localIp, text, generation] {
      // Listening is in place before the phone hears of the port.
      PhoneFileLink::SendJson(phoneIp, text, localIp);
      AcceptRecording(listener, phoneIp, generation);
    }).detach();
  } catch (const std::system_error& error) {
    CLOG(ERROR) << "cannot start the recording thread: " << error.what();
    recordingListener_.Release(listener);
    return -1;
  }
  return 0;
}

void ZLNetworkManager::AcceptRecording(int listener, Ipv4Address phoneIp, uint64_t generation) {
  RecorderSaveWorkItem::Events events;
  events.saving = [this, generation](const fs::path& raw) { SetCurrentRecording(generation, raw); };
  events.connectionEnded = [this] { CloseRecordingListener(); };
  events.ended = [this, generation](const fs::path& raw, bool received) {
    RecordingEnded(generation, raw, received);
  };
  CWorkQueue queue;
  queue.Create(kStreamWorkers);
  while (recordingListener_.Holds(listener)) {
    Ipv4Address peerIp;
    const int socket = AcceptOne(listener, peerIp);
    if (socket < 0) {
      continue;
    }
    std::unique_ptr<ConnectionGate::Ticket> ticket =
        Admit(recordingGate_, socket, peerIp, std::chrono::milliseconds(kRecordingReceiveTimeoutMs), phoneIp);
    if (!ticket) {
      continue;
    }
    queue.InsertWorkItem(new RecorderSaveWorkItem(events, socket, RecordFolder(), std::move(ticket)));
  }
  recordingListener_.Release(listener);
  queue.Destroy();
  CLOG(INFO) << "recording receiver ended";
}

void ZLNetworkManager::SetCurrentRecording(uint64_t generation, const fs::path& raw) {
  std::lock_guard<std::mutex> lock(recordingMutex_);
  if (generation == recordingGeneration_) {
    currentRecordingPath_ = raw;
  }
}

void ZLNetworkManager::RecordingEnded(uint64_t generation, const fs::path& raw, bool received) {
  fs::path kept;
  bool ok = false;
  if (received) {
    fs::path output = raw;
    output.replace_extension(".mp4");
    if (RemuxRecording(raw, output) == 0) {
      std::error_code error;
      fs::remove(raw, error);
      kept = output;
      ok = true;
    } else {
      // The raw stream is all there is of the lesson's recording: keep it.
      CLOG(ERROR) << "remux failed; the raw recording stays at " << raw;
      kept = raw;
    }
  }
  std::function<void(const std::string&)> savedCallback;
  {
    std::lock_guard<std::mutex> lock(recordingMutex_);
    if (generation != recordingGeneration_) {
      return;
    }
    currentRecordingPath_ = kept;
    recordingOk_ = ok;
    recordingSaved_ = true;
    recordingSavedChanged_.notify_all();
    savedCallback = recordingSavedCallback_;
  }
  if (savedCallback) {
    savedCallback(kept.u8string());
  }
}

void ZLNetworkManager::SetRecordingSavedCallback(std::function<void(const std::string&)> callback) {
  std::lock_guard<std::mutex> lock(recordingMutex_);
  recordingSavedCallback_ = std::move(callback);
}

void ZLNetworkManager::SetRecordFolderSource(std::function<fs::path()> source) {
  std::lock_guard<std::mutex> lock(recordingMutex_);
  recordFolderSource_ = std::move(source);
}

fs::path ZLNetworkManager::RecordFolder() {
  std::function<fs::path()> source;
  {
    std::lock_guard<std::mutex> lock(recordingMutex_);
    source = recordFolderSource_;
  }
  if (!source) {
    CLOG(ERROR) << "no recordings folder was given";
    return fs::path();
  }
  return source();
}

int ZLNetworkManager::RemuxRecording(const fs::path& raw, const fs::path& output) {
  const std::string tool = FfmpegPath();
  const std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-r",   "15",
                                              "-i",           raw.string(), "-vcodec", "copy", output.string()};
  pid_t pid = 0;
  if (!platform::Process::Start(tool, arguments, pid)) {
    CLOG(ERROR) << "cannot start " << tool;
    return -1;
  }
  int exitCode = 0;
  const platform::Process::WaitResult result = platform::Process::Wait(pid, kRemuxTimeoutMs, exitCode);
  if (result == platform::Process::WaitResult::kTimedOut) {
    CLOG(ERROR) << tool << " took longer than " << kRemuxTimeoutMs << " ms; stopped";
    platform::Process::Kill(static_cast<uint32_t>(pid), SIGKILL);
    platform::Process::Wait(pid, -1, exitCode);
    std::error_code error;
    fs::remove(output, error);
    return -1;
  }
  std::error_code error;
  if (result != platform::Process::WaitResult::kExited || exitCode != 0 || !fs::is_regular_file(output, error)) {
    CLOG(ERROR) << tool << " failed with exit code " << exitCode;
    fs::remove(output, error);
    return -1;
  }
  CLOG(INFO) << "recording remuxed to " << output;
  return 0;
}

bool ZLNetworkManager::StopRecordingReceiver(const std::string& finalName) {
  fs::path current;
  {
    // The listener closes only after the wait: a phone that has sent its recording and closed
    // may still sit in the accept queue, and closing first would lose the recording.
    std::unique_lock<std::mutex> lock(recordingMutex_);
    const bool saved = recordingSavedChanged_.wait_for(lock, std::chrono::milliseconds(recordingSaveWaitMs_.load()),
                                                       [this] { return recordingSaved_; });
    recordingListener_.Stop();
    // A name that is no exact UTF-8 could not be listed for the phone again.
    if (!platform::SafePath::IsPlainName(finalName) || platform::TextCodec::Utf8ToPath(finalName).empty()) {
      CLOG(ERROR) << "refused the recording name, not a plain file name";
      return false;
    }
    if (!saved) {
      CLOG(ERROR) << "no recording was saved";
      return false;
    }
    if (!recordingOk_) {
      CLOG(ERROR) << "the recording could not be made into MP4";
      return false;
    }
    current = currentRecordingPath_;
  }
  fs::path target;
  if (!platform::SafePath::Join(RecordFolder(), finalName, target)) {
    CLOG(ERROR) << "refused the recording name";
    return false;
  }
  std::error_code error;
  if (fs::exists(target, error)) {
    CLOG(ERROR) << "a recording named " << target << " exists already";
    return false;
  }
  fs::rename(current, target, error);
  if (error) {
    CLOG(ERROR) << "cannot move " << current << " to " << target << ": " << error.message();
    return false;
  }
  std::lock_guard<std::mutex> lock(recordingMutex_);
  if (currentRecordingPath_ == current) {
    // Moved once: a later stop must not move this recording again under another name.
    currentRecordingPath_ = target;
    recordingOk_ = false;
  }
  CLOG(INFO) << "recording saved as " << target;
  return true;
}
