#pragma once

#include <mutex>
#include <string>

#include "phone/network/NetworkPhoneLink.h"

// The phone an end-to-end host's stand-in login took is the link's logged-in phone; replies go out
// as in the program. Without a local address of its own it answers the session's. Any thread.
class HostPhone : public NetworkPhoneLink {
 public:
  std::string ClientIp() const override { return Read(ip_); }
  std::string LocalIp() const override {
    const std::string local = Read(local_);
    return local.empty() ? NetworkPhoneLink::LocalIp() : local;
  }
  bool IsClientConnected() const override { return !ClientIp().empty(); }

  void LogIn(const std::string& ip, const std::string& local, const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_ = ip;
    local_ = local;
    guid_ = guid;
  }
  void LogOut() { LogIn("", "", ""); }
  std::string Ip() const { return Read(ip_); }
  std::string Local() const { return Read(local_); }
  std::string Guid() const { return Read(guid_); }

 private:
  std::string Read(const std::string& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }

  mutable std::mutex mutex_;
  std::string ip_;
  std::string local_;
  std::string guid_;
};
