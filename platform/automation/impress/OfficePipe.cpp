#include "platform/automation/impress/OfficePipe.h"

#include <glog/logging.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform::automation {

namespace {

constexpr char kSocketName[] = "office";
constexpr int kFolderTries = 8;

std::string RandomName() {
  std::random_device random;
  char text[33];
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(random()));
  return std::string("corvane_impress_") + text;
}

// The office's own prefix of a pipe's socket: the folder, the uid and the separator.
std::string SocketPrefix() { return OfficePipe::SocketFolder() + "/OSL_PIPE_" + std::to_string(::getuid()) + "_"; }

}  // namespace

std::unique_ptr<OfficePipe> OfficePipe::Draw() {
  for (int i = 0; i < kFolderTries; ++i) {
    const std::string folderName = RandomName();
    const std::string folder = SocketPrefix() + folderName;
    // A new folder (never one that was there) of this user's, open to nobody else.
    if (::mkdir(folder.c_str(), 0700) == 0) {
      return std::unique_ptr<OfficePipe>(new OfficePipe(folderName + "/" + kSocketName, folder));
    }
    if (errno != EEXIST) {
      LOG(WARNING) << "OfficePipe::Draw: no folder for the office's pipe in " << SocketFolder() << ": "
                   << std::strerror(errno);
      break;
    }
  }
  return std::make_unique<OfficePipe>(RandomName());
}

OfficePipe::OfficePipe(std::string name) : name_(std::move(name)) {}

OfficePipe::OfficePipe(std::string name, std::string folder) : name_(std::move(name)), folder_(std::move(folder)) {}

OfficePipe::~OfficePipe() {
  if (folder_.empty()) return;
  // The office's socket, if it still listens, is reached by nobody once its name is gone.
  ::unlink((folder_ + "/" + kSocketName).c_str());
  if (::rmdir(folder_.c_str()) != 0) {
    LOG(WARNING) << "OfficePipe: the pipe's folder " << folder_ << " stays: " << std::strerror(errno);
  }
}

std::string OfficePipe::SocketFolder() { return ::access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp"; }

}  // namespace platform::automation
