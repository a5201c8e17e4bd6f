#include "update/service/endpoints/UptodateSocketClient.h"

#include "libs/socket/ClientSocket.h"
#include "libs/socket/SocketPackage.h"
#include "platform/log/Log.h"

using SocketNamespace::SocketBufferPtr;

UptodateSocketClient::UptodateSocketClient(std::string configFilePath)
    : UptodateClientBase(std::move(configFilePath)), client(std::make_unique<SocketNamespace::ClientSocket>()) {}

UptodateSocketClient::~UptodateSocketClient() {
  if (client->Impl()) {
    client->Impl()->Disconnect();
  }
  client.reset();
}

bool UptodateSocketClient::Init() {
  if (upperIp.empty() || upperPort <= 0 || upperPort > 65535) {
    CLOG(ERROR) << "ip or usPort is invalid. the ip is :" << upperIp << " and port is : " << upperPort;
    return false;
  }
  if (state == 0) {
    client->SetOptions({0x10000000, true, 60, 5});
    client->SetOnConnected([this] { OnConnected(); });
    client->SetOnDisconnected([this] { OnDisconnected(); });
    client->SetOnSending([](const SocketBufferPtr&) { return true; });
    client->SetOnReceived([this](const SocketBufferPtr& package) {
      OnReceived(std::string(reinterpret_cast<const char*>(package->Data()), static_cast<size_t>(package->Length())));
    });
  } else if (state == 1) {
    client->Impl()->Disconnect();
  } else {
    return true;
  }
  client->Impl()->AsyncConnect(upperIp, static_cast<uint16_t>(upperPort));
  return true;
}

bool UptodateSocketClient::SendBytes(const char* data, size_t length, const std::string& commandId) {
  SocketNamespace::SocketPackage package;
  if (!client->Impl() || !package.PackMessage(commandId, data, length)) {
    return false;
  }
  return client->Impl()->AsyncSendRawData(package.Data(), package.Length());
}

void UptodateSocketClient::OnConnected() { state = 1; }

void UptodateSocketClient::OnDisconnected() { state = 2; }

void UptodateSocketClient::OnReceived(const std::string& package) { OnRecieiveMessage(package); }
