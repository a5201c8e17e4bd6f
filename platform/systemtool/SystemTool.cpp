#include "platform/systemtool/SystemTool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/net/CommandOutput.h"

namespace platform {
namespace {

constexpr char kSystemFolders[] = "/usr/sbin:/usr/bin:/sbin:/bin";
constexpr size_t kMaxOutputBytes = 1 << 20;
constexpr long kRunLimitMs = 90000;

std::string SearchFolders() {
  const char* folders = std::getenv("CORVANE_SYSTEM_TOOLS");
  if (folders != nullptr && *folders != '\0') {
    return folders;
  }
  return std::getenv("CORVANE_SYSTEM_ROOT") != nullptr ? std::string() : kSystemFolders;
}

}  // namespace

std::string SystemTool::Find(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) {
    return std::string();
  }
  std::istringstream folders(SearchFolders());
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty() || folder.front() != '/') {
      continue;
    }
    const std::string path = folder + "/" + name;
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && ::access(path.c_str(), X_OK) == 0) {
      return path;
    }
  }
  return std::string();
}

int SystemTool::Run(const std::string& name, const std::vector<std::string>& arguments, std::string& output) {
  output.clear();
  const std::string path = Find(name);
  if (path.empty()) {
    CLOG(INFO) << name << " is not installed";
    return -1;
  }
  const int exitCode = CommandOutput::Run(path, arguments, kMaxOutputBytes, kRunLimitMs, output);
  std::string command = path;
  for (const std::string& argument : arguments) {
    command += " " + argument;
  }
  CLOG(INFO) << command << ": exit code " << exitCode;
  return exitCode;
}

int SystemTool::Run(const std::string& name, const std::vector<std::string>& arguments) {
  std::string output;
  return Run(name, arguments, output);
}

}  // namespace platform
