#include "companions/local/LocalTcpCommandServer.h"

#include <json/json.h>

#include <netinet/in.h>

#include <cctype>
#include <memory>
#include <utility>

#include "companions/local/LocalCommandPacket.h"
#include "companions/local/LocalPacketQueue.h"
#include "companions/local/LocalTcpCommandSession.h"
#include "core/utils/JsonText.h"
#include "platform/log/Log.h"
#include "platform/net/LoopbackPeer.h"

namespace {

bool NamesAPassword(const std::string& name) {
  std::string lower;
  for (char c : name) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower.find("password") != std::string::npos;
}

// The status carries the connection and hotspot passwords; the log gets "(set)" or "(empty)".
std::string TextForLog(const std::string& data) {
  Json::Value value;
  if (!ParseJsonText(data, value) || !value.isObject()) {
    return "(" + std::to_string(data.size()) + " bytes)";
  }
  for (const std::string& name : value.getMemberNames()) {
    if (NamesAPassword(name)) {
      const Json::Value& member = value[name];
      value[name] = member.isString() && member.asString().empty() ? "(empty)" : "(set)";
    }
  }
  Json::FastWriter writer;
  return writer.write(value);
}

// Every user of the machine can reach 127.0.0.1; only our own user (or root) may drive the hotspot or
// disconnect the phone. The server's only limit: another user may not connect at all.
std::string OnlyOurUser(ServedConnection& connection) {
  boost::system::error_code peerError;
  boost::system::error_code localError;
  const auto peer = connection.Socket().remote_endpoint(peerError);
  const auto local = connection.Socket().local_endpoint(localError);
  const bool ours = !peerError && !localError && peer.address().is_v4() &&
                    platform::LoopbackPeer::IsTrustedTcpPeer(htonl(peer.address().to_v4().to_uint()), peer.port(),
                                                             htonl(local.address().to_v4().to_uint()), local.port());
  return ours ? std::string() : std::string("another user's");
}

}  // namespace

LocalTcpCommandServer::LocalTcpCommandServer()
    : server_({"Local Tcp Command Server"},
              [this](boost::asio::io_context& io) { return std::make_shared<LocalTcpCommandSession>(io, this); },
              OnlyOurUser) {}

LocalTcpCommandServer::~LocalTcpCommandServer() {
  // Stop the threads first, so that nothing touches a session while they close.
  server_.Stop();
  std::lock_guard<std::mutex> lock(sessionMutex_);
  for (auto& entry : sessions_) {
    entry.second->Close();
  }
  sessions_.clear();
}

bool LocalTcpCommandServer::Init(LocalPacketQueue* queue, int threadCount, uint16_t port) {
  queue_ = queue;
  return server_.Start(threadCount, INADDR_LOOPBACK, port);
}

uint16_t LocalTcpCommandServer::LocalPort() const { return server_.LocalPort(); }

bool LocalTcpCommandServer::Response(int id, const std::string& data) {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  CLOG(INFO) << "Send local Command，size : " << sessions_.size() << " id: " << id << " data: " << TextForLog(data);
  if (sessions_.empty()) {
    return false;
  }
  bool allSent = true;
  for (auto& entry : sessions_) {
    allSent = entry.second->Send(static_cast<uint32_t>(id), data) && allSent;
  }
  return allSent;
}

std::size_t LocalTcpCommandServer::GetSessionCount() {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  return sessions_.size();
}

void LocalTcpCommandServer::AddSession(const std::shared_ptr<LocalTcpCommandSession>& session) {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  sessions_[session.get()] = session;
}

void LocalTcpCommandServer::RemoveSession(const std::shared_ptr<LocalTcpCommandSession>& session) {
  std::lock_guard<std::mutex> lock(sessionMutex_);
  sessions_.erase(session.get());
}

bool LocalTcpCommandServer::PushPacket(LocalCommandPacket packet) { return queue_->Push(std::move(packet)); }
