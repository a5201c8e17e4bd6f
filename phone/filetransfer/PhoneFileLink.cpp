#include "phone/filetransfer/PhoneFileLink.h"

#include <mutex>

#include "core/notify/Singleton.h"
#include "phone/client/ClientController.h"
#include "phone/network/NetworkController.h"
#include "phone/server/ClientTcpCommandServer.h"

namespace {

std::mutex sourceMutex;
PhoneFileLink::ClientIpSource clientIpSource;
PhoneFileLink::JsonSender jsonSender;

}  // namespace

std::string PhoneFileLink::ClientIp() {
  ClientIpSource source;
  {
    std::lock_guard<std::mutex> lock(sourceMutex);
    source = clientIpSource;
  }
  return source ? source() : Singleton<ClientController>::Instance()->GetClientIp();
}

bool PhoneFileLink::IsLoggedInPhone(const std::string& peerIp) {
  const std::string client = ClientIp();
  return !client.empty() && client == peerIp;
}

bool PhoneFileLink::SendJson(const std::string& destination, const std::string& json, const std::string& local) {
  JsonSender sender;
  {
    std::lock_guard<std::mutex> lock(sourceMutex);
    sender = jsonSender;
  }
  if (sender) {
    return sender(destination, json, local);
  }
  return Singleton<NetworkController>::Instance()->SendTcpJsonCommand(destination, ClientTcpCommandServer::kPort,
                                                                      json, local);
}

void PhoneFileLink::SetClientIpSource(ClientIpSource source) {
  std::lock_guard<std::mutex> lock(sourceMutex);
  clientIpSource = std::move(source);
}

void PhoneFileLink::SetJsonSender(JsonSender sender) {
  std::lock_guard<std::mutex> lock(sourceMutex);
  jsonSender = std::move(sender);
}
