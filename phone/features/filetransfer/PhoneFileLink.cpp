#include "phone/features/filetransfer/PhoneFileLink.h"

#include <atomic>

#include "phone/link/network/NoPhoneLink.h"

namespace {

std::atomic<PhoneLink*> usedLink{nullptr};

PhoneLink& Link() {
  PhoneLink* used = usedLink.load();
  return used != nullptr ? *used : NoPhoneLink::Instance();
}

}  // namespace

Ipv4Address PhoneFileLink::ClientIp() { return Link().ClientIp(); }

bool PhoneFileLink::IsLoggedInPhone(Ipv4Address peerIp) { return Link().IsLoggedInPhone(peerIp); }

bool PhoneFileLink::SendJson(Ipv4Address destination, const std::string& json, Ipv4Address local) {
  return Link().SendJson(destination, json, local);
}

void PhoneFileLink::Use(PhoneLink* used) { usedLink = used; }
