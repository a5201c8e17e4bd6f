#include "platform/shellopen/ShellOpener.h"

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"
#include "platform/process/Process.h"

namespace platform {

namespace {

constexpr const char* kOpener = "/usr/bin/xdg-open";
constexpr const char* kBusSend = "/usr/bin/dbus-send";

std::mutex recorderMutex;
ShellOpener::Recorder recorder;

ShellOpener::Recorder CurrentRecorder() {
  std::lock_guard<std::mutex> lock(recorderMutex);
  return recorder;
}

std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace

void ShellOpener::SetRecorder(Recorder r) {
  std::lock_guard<std::mutex> lock(recorderMutex);
  recorder = std::move(r);
}

int ShellOpener::StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                               Failed failed) {
  pid_t pid = 0;
  if (!Process::Start(program, arguments, pid)) {
    CLOG(WARNING) << "cannot start " << program;
    return -1;
  }
  // The opener hands the file to the desktop and ends (a browser it starts itself may hold it until
  // the browser closes); reap it without holding the caller.
  std::thread([pid, program, failed = std::move(failed)] {
    int exitCode = 0;
    Process::Wait(pid, -1, exitCode);
    if (exitCode != 0) {
      CLOG(WARNING) << program << " ended with " << exitCode;
      if (failed) {
        failed();
      }
    }
  }).detach();
  return 0;
}

int ShellOpener::Open(const std::string& path, Failed failed) {
  if (const Recorder r = CurrentRecorder()) {
    const int result = r(Verb::kOpen, path);
    if (result > 0 && failed) {
      std::thread(std::move(failed)).detach();
    }
    return result > 0 ? 0 : result;
  }
  CLOG(INFO) << "open " << path;
  return StartDetached(kOpener, {path}, std::move(failed));
}

int ShellOpener::ShowSelected(const std::string& path) {
  if (const Recorder r = CurrentRecorder()) {
    return r(Verb::kShowSelected, path);
  }
  CLOG(INFO) << "show " << path;
  if (::access(kBusSend, X_OK) == 0 &&
      StartDetached(kBusSend, {"--session", "--type=method_call", "--dest=org.freedesktop.FileManager1",
                               "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                               "array:string:" + FileUri(path), "string:"}) == 0) {
    return 0;
  }
  return StartDetached(kOpener, {std::filesystem::path(path).parent_path().string()});
}

}  // namespace platform
