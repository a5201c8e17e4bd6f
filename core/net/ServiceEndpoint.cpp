#include "core/net/ServiceEndpoint.h"

#include <sys/stat.h>

#include "platform/shellexec/DesktopUser.h"

std::string ServiceEndpoint::Path() { return SystemServiceListens() ? kSystemPath : UserPath(); }

std::string ServiceEndpoint::UserPath() { return platform::DesktopUser::RuntimeFolder() + "/CorvaneService.sock"; }

bool ServiceEndpoint::SystemServiceListens() {
  const std::string socket = kSystemPath;
  struct stat folder {};
  struct stat file {};
  return ::lstat(socket.substr(0, socket.rfind('/')).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
         folder.st_uid == 0 && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 && ::lstat(socket.c_str(), &file) == 0 &&
         S_ISSOCK(file.st_mode) && file.st_uid == 0;
}
