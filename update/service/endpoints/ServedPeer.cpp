#include "update/service/endpoints/ServedPeer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/net/LoopbackPeer.h"

bool ServedPeer::IsServedUser(uid_t uid) {
  if (uid == 0 || uid == ::geteuid()) {
    return true;
  }
  struct stat folder {};
  const std::string runtime = "/run/user/" + std::to_string(uid);
  return ::lstat(runtime.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == uid;
}

bool ServedPeer::TcpPeerUser(const sockaddr_in& peer, const sockaddr_in& local, uid_t& uid) {
  return peer.sin_family == AF_INET && local.sin_family == AF_INET &&
         platform::LoopbackPeer::TcpOwner(peer.sin_addr.s_addr, ntohs(peer.sin_port), local.sin_addr.s_addr,
                                          ntohs(local.sin_port), uid);
}

bool ServedPeer::SocketPeerUser(int fd, uid_t& uid) {
  sockaddr_in peer{};
  sockaddr_in local{};
  socklen_t peerLength = sizeof peer;
  socklen_t localLength = sizeof local;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0) {
    return false;
  }
  return TcpPeerUser(peer, local, uid);
}
