#include "media/MediaPlayer.h"

#include <signal.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QString>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include "media/SystemUtils.h"
#include "platform/log/Log.h"
#include "platform/process/Process.h"
#include "platform/text/TextCodec.h"

MediaPlayer::~MediaPlayer() { Stop(); }

int MediaPlayer::Play(const std::wstring& path) {
  if (path.empty()) {
    return 0;
  }
  const std::string file = platform::TextCodec::WideToPath(path).native();
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
    CLOG(WARNING) << "no recording at " << file;
    return 0;
  }
  std::unique_lock<std::mutex> control(controlMutex_);
  StopLocked(control);
  std::string program;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    program = program_;
  }
  const std::vector<std::string> arguments = {"-autoexit", "-alwaysontop", "-window_title", kWindowTitle, file};
  const std::vector<std::string> environment = {std::string("SDL_VIDEO_X11_WMCLASS=") + kWindowClass};
  pid_t pid = 0;
  if (!platform::Process::Start(program, arguments, environment, pid)) {
    CLOG(ERROR) << "cannot start the player " << program;
    return 0;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  pid_ = pid;
  exited_ = false;
  stopping_ = false;
  watcher_ = std::thread(&MediaPlayer::Watch, this, pid);
  CLOG(INFO) << "playing " << file << " in player " << pid;
  return 0;
}

void MediaPlayer::Stop() {
  std::unique_lock<std::mutex> control(controlMutex_);
  StopLocked(control);
}

void MediaPlayer::StopLocked(std::unique_lock<std::mutex>& /*control*/) {
  std::thread watcher;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!watcher_.joinable()) {
      return;
    }
    if (!exited_) {
      // The watcher reaps only under this lock, so pid_ still names our player here.
      stopping_ = true;
      platform::Process::Kill(static_cast<uint32_t>(pid_), SIGTERM);
      if (!exitedChanged_.wait_for(lock, std::chrono::milliseconds(kStopGraceMs), [this] { return exited_; })) {
        CLOG(WARNING) << "player " << pid_ << " did not end; killed";
        platform::Process::Kill(static_cast<uint32_t>(pid_), SIGKILL);
      }
    }
    watcher = std::move(watcher_);
  }
  watcher.join();
  CLOG(INFO) << "player stopped";
}

bool MediaPlayer::IsPlaying() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !exited_;
}

void MediaPlayer::SetProgramForTesting(const std::string& program) {
  std::lock_guard<std::mutex> lock(mutex_);
  program_ = program;
}

void MediaPlayer::Watch(pid_t pid) {
  // Wait for the end without reaping, so that Stop never signals a process id already reused.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  int exitCode = 0;
  bool stopped = false;
  platform::Process::WaitResult result;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    result = platform::Process::Wait(pid, -1, exitCode);
    exited_ = true;
    stopped = stopping_;
  }
  exitedChanged_.notify_all();
  if (result != platform::Process::WaitResult::kExited) {
    CLOG(ERROR) << "lost the player " << pid;
    return;
  }
  if (exitCode == 0 || stopped) {
    CLOG(INFO) << "player " << pid << " ended";
    return;
  }
  const QString text = QCoreApplication::translate("MediaPlayer", "Playback error") +
                       QString::asprintf(" (hr=0x%X)", static_cast<unsigned>(exitCode));
  CLOG(ERROR) << "player " << pid << " failed with exit code " << exitCode;
  SystemUtils::GetInstance()->ShowWarningAsync(text.toStdWString());
}
