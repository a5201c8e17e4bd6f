#include "core/startup/ElevatedService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/settings/SettingsPaths.h"
#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"
#include "platform/shellexec/ShellExecute.h"

bool ElevatedService::LaunchCorvaneService() {
  if (CommonUtils::FindProcessIdByName(kProgramName) != 0) {
    CLOG(INFO) << "Service is alive";
    return true;
  }
  const std::string path = CommonUtils::WideToUtf8(ResolveExeRelativePath(CommonUtils::Utf8ToWide(kProgramName)));
  if (!platform::ShellExecuteExW({"runas", path, {path}})) {
    CLOG(ERROR) << "Start Service Fail";
    return false;
  }
  return true;
}

void ElevatedService::SendExitNotice(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const unsigned char notice[] = {0x00, 0xFF};
  ::sendto(fd, notice, sizeof notice, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
}
