#include "phone/filetransfer/PhoneFileLink.h"

#include <atomic>

#include "phone/network/NetworkPhoneLink.h"

namespace {

std::atomic<PhoneLink*> link{nullptr};

PhoneLink& Link() {
  PhoneLink* used = link.load();
  return used != nullptr ? *used : *NetworkPhoneLink::Instance();
}

}  // namespace

std::string PhoneFileLink::ClientIp() { return Link().ClientIp(); }

bool PhoneFileLink::IsLoggedInPhone(const std::string& peerIp) { return Link().IsLoggedInPhone(peerIp); }

bool PhoneFileLink::SendJson(const std::string& destination, const std::string& json, const std::string& local) {
  return Link().SendJson(destination, json, local);
}

void PhoneFileLink::Use(PhoneLink* used) { link = used; }
