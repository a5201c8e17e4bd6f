#include "update/service/endpoints/UptodateSocketServer.h"

#include <boost/make_shared.hpp>

#include "core/analytics/UserAnalytics.h"
#include "libs/socket/SocketPackage.h"
#include "platform/log/Log.h"
#include "update/protocol/UpdateCommands.h"
#include "update/service/common/VeskUpdateSettings.h"
#include "update/service/endpoints/RefusalLog.h"
#include "update/service/endpoints/ServedPeer.h"

using SocketNamespace::PackageParts;
using SocketNamespace::ServerStreamPtr;
using SocketNamespace::SocketBuffer;
using SocketNamespace::SocketBufferPtr;
using SocketNamespace::SocketPackage;

namespace {

constexpr char kConnectSocketEvent[] = "VU_Connect_Socket";

}  // namespace

UptodateSocketServer::~UptodateSocketServer() { Stop(); }

int UptodateSocketServer::Init() {
  SocketNamespace::ServerSocketOptions options;
  // The local endpoint's own bounds are by user (OnConnected); the transport's is only a ceiling.
  options.maxConnections = forLowerServices ? kLowerConnections : 4096;
  options.maxConnectionsPerAddress = forLowerServices ? kLowerConnectionsPerAddress : 0;
  if (forLowerServices) {
    options.expectedAddresses = VeskUpdateSettings::LowerPeers();
    namedPeers = options.expectedAddresses;
  }
  options.keepAliveSeconds = forLowerServices ? kLowerIdleSeconds : static_cast<uint32_t>(limits.idle.count());
  options.packageSeconds = forLowerServices ? lowerPackageSeconds : static_cast<uint32_t>(limits.unfinished.count());
  options.maxPackageSize = kMaxMessageSize;
  options.readPauseBytes = static_cast<int64_t>(limits.unsentBound);
  // Any address on the network may be a lower service's: what their requests do is logged within
  // a bound (PushToClient), their connections' accepts and ends not at all.
  options.quietConnections = forLowerServices;
  admission = std::make_unique<PeerAdmission>(limits.perUser, limits.usersInAll);
  server = std::make_unique<SocketNamespace::ServerSocket>(options);
  server->SetOnReceived(
      [this](const ServerStreamPtr& stream, const SocketBufferPtr& package) { OnReceived(stream, package); });
  server->SetOnConnected([this](const ServerStreamPtr& stream) { OnConnected(stream); });
  server->Impl()->SetOnDisconnected([this](const ServerStreamPtr& stream) { OnDisconnected(stream); });
  server->Impl()->Start(listenAddress, listenPort);
  CLOG(INFO) << "UpdateSocketServer server listen=" << listenAddress << ":" << listenPort
             << (forLowerServices ? " for lower update services" : "");
  started = true;
  return 0;
}

void UptodateSocketServer::Stop() {
  server.reset();
  started = false;
}

bool UptodateSocketServer::PeerUser(const ServerStreamPtr& stream, uid_t& uid) {
  const auto peer = stream->RemoteEndpoint();
  const auto local = stream->LocalEndpoint();
  if (!peer.address().is_v4() || !local.address().is_v4()) {
    return false;
  }
  return ServedPeer::TcpPeerUser(*reinterpret_cast<const sockaddr_in*>(peer.data()),
                                 *reinterpret_cast<const sockaddr_in*>(local.data()), uid);
}

uid_t UptodateSocketServer::LowerLane(const ServerStreamPtr& stream) const {
  const auto peer = stream->RemoteEndpoint();
  for (size_t i = 0; i < namedPeers.size(); ++i) {
    if (peer.address().to_string() == namedPeers[i]) {
      return static_cast<uid_t>(i + 1);
    }
  }
  return 0;
}

void UptodateSocketServer::OnConnected(const ServerStreamPtr& stream) {
  if (forLowerServices) {
    return;
  }
  // On the accept thread, before the first read: the connection is ours, so the row the kernel
  // lists for its peer is that of this connection and no other.
  uid_t uid = 0;
  std::string why;
  if (!PeerUser(stream, uid)) {
    why = "its peer closed it before its user was known";
  } else if (!ServedPeer::IsServedUser(uid)) {
    why = "its connection belongs to no served user";
  } else if (admission->Admit(uid, why)) {
    stream->SetPeerUser(uid);
    CLOG(INFO) << "client Connect";
    return;
  }
  RefusalLog::Note("connection closed: " + why);
  stream->Close(why, false, false);
}

void UptodateSocketServer::OnDisconnected(const ServerStreamPtr& stream) {
  uint32_t uid = 0;
  if (!forLowerServices && stream->TakePeerUser(uid)) {
    admission->Release(uid);
  }
}

void UptodateSocketServer::OnReceived(const ServerStreamPtr& stream, const SocketBufferPtr& package) {
  // A lower service on the LAN is no local user: it counts as nobody's, never as root.
  uint32_t uid = static_cast<uint32_t>(-1);
  if (!forLowerServices && !stream->PeerUser(uid)) {
    RefusalLog::Note("package dropped: its connection has no user");
    stream->Close("no user", true);
    return;
  }
  UserAnalytics::Accumulate(kConnectSocketEvent, "");
  PackageParts parts;
  SocketPackage::Split(package->Data(), static_cast<size_t>(package->Length()), parts);
  const std::string command = parts.Command();
  const std::string payload(reinterpret_cast<const char*>(parts.payload), parts.payloadLength);
  if (forLowerServices && command != UpdateCommands::UPDATE_CMD_CLIENT_REQ) {
    RefusalLog::Note("a lower service may only ask for packages, connection closed");
    stream->Close("no lower service request", false);
    return;
  }
  const int64_t length = package->Length();
  if (workers == nullptr) {
    Handle(stream, command, payload, uid, length);
  } else if (!workers->Submit(forLowerServices ? LowerLane(stream) : uid, payload.size() + command.size(),
                              [this, stream, command, payload, uid, length] {
                                Handle(stream, command, payload, uid, length);
                              })) {
    RefusalLog::Note(forLowerServices
                         ? "connection of a lower service closed: the requests of its lane wait at their bound"
                         : "connection of user " + std::to_string(uid) + " closed: its requests wait at their bound");
    stream->Close("too many requests waiting", false);
  }
}

void UptodateSocketServer::Handle(const ServerStreamPtr& stream, const std::string& command, const std::string& payload,
                                  uint32_t uid, int64_t length) {
  std::string id;
  {
    std::lock_guard<std::mutex> lock(handledMutex);
    id = std::to_string(++nextRequest);
    handled.emplace(id, stream);
  }
  Dispatch(id, command, payload, uid, "Router receive: ",
           {"receivet data : " + std::to_string(length) + " bytes", "command : " + command.substr(0, 64),
            "body : " + std::to_string(payload.size()) + " bytes"});
  std::lock_guard<std::mutex> lock(handledMutex);
  handled.erase(id);
}

bool UptodateSocketServer::SendData(const std::string& identity, const char* data, size_t length,
                                    const std::string& command) {
  ServerStreamPtr stream;
  {
    std::lock_guard<std::mutex> lock(handledMutex);
    const auto found = handled.find(identity);
    if (found == handled.end()) {
      return true;
    }
    stream = found->second;
  }
  SocketPackage package;
  if (!package.PackMessage(command, data, length)) {
    return false;
  }
  auto buffer = boost::make_shared<SocketBuffer>();
  if (!buffer->Append(package.Data(), package.Length())) {
    return false;
  }
  stream->AsyncSend(buffer);
  return true;
}
