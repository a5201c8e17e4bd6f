#include "core/ipc/SimpleLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "core/ipc/IPCMessageDump.h"
#include "platform/paths/KnownFolders.h"

SimpleLog::SimpleLog(const std::string& folder) {
  const std::string executable = platform::KnownFolders::ExecutablePath();
  const std::size_t slash = executable.find_last_of('/');
  executableName_ = slash == std::string::npos ? executable : executable.substr(slash + 1);

  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &local);
  filePath_ = folder + "/ZOVEro_Debug_" + executableName_ + "_" + stamp + ".log";
}

void SimpleLog::WriteMessage(const IPCMessage& message, int direction) {
  const std::string text =
      std::string(direction == kRead ? "\nRead " : "\nWrote ") + FormatIPCMessageDump(message) + "\n";
  // Private to the user, and never through a link someone else placed there.
  const int file = ::open(filePath_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) {
    return;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(file, text.data() + done, text.size() - done);
    if (written <= 0) {
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  ::close(file);
}
