#pragma once

#include <mutex>
#include <string>

#include "phone/link/network/NetworkPhoneLink.h"

// The phone an end-to-end host's stand-in login took is the link's logged-in phone; replies go out
// as in the program. Without a local address of its own it answers the session's. Any thread.
class HostPhone : public NetworkPhoneLink {
 public:
  Ipv4Address ClientIp() const override { return Read(ip_); }
  Ipv4Address LocalIp() const override {
    const Ipv4Address local = Read(local_);
    return local.IsUnspecified() ? NetworkPhoneLink::LocalIp() : local;
  }
  bool IsClientConnected() const override { return !ClientIp().IsUnspecified(); }

  void LogIn(Ipv4Address ip, Ipv4Address local, const std::string& guid) {
    std::lock_guard<std::mutex> lock(mutex_);
    ip_ = ip;
    local_ = local;
    guid_ = guid;
  }
  void LogOut() { LogIn(Ipv4Address(), Ipv4Address(), ""); }
  Ipv4Address Ip() const { return Read(ip_); }
  Ipv4Address Local() const { return Read(local_); }
  std::string Guid() const { return Read(guid_); }

 private:
  template <class Field>
  Field Read(const Field& field) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }

  mutable std::mutex mutex_;
  Ipv4Address ip_;
  Ipv4Address local_;
  std::string guid_;
};
