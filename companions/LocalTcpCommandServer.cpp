#include "companions/LocalTcpCommandServer.h"

#include <json/json.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cctype>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "companions/LocalCommandPacket.h"
#include "companions/LocalPacketQueue.h"
#include "companions/LocalTcpCommandSession.h"
#include "core/net/ListeningAcceptor.h"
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

}  // namespace

struct LocalTcpCommandServer::Impl {
  Impl() : work(io.get_executor()), acceptor(io), acceptPause(io) {}

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
  boost::asio::ip::tcp::acceptor acceptor;
  boost::asio::steady_timer acceptPause;
  std::vector<std::thread> threads;
};

LocalTcpCommandServer::LocalTcpCommandServer() : impl_(std::make_unique<Impl>()) {}

LocalTcpCommandServer::~LocalTcpCommandServer() {
  // Stop the threads first, so that nothing touches the acceptor or a session while they close.
  impl_->work.reset();
  impl_->io.stop();
  for (std::thread& thread : impl_->threads) {
    thread.join();
  }
  boost::system::error_code ignored;
  impl_->acceptor.close(ignored);
  std::lock_guard<std::mutex> lock(sessionMutex_);
  for (auto& entry : sessions_) {
    entry.second->Close();
  }
  sessions_.clear();
}

bool LocalTcpCommandServer::Init(LocalPacketQueue* queue, int threadCount, uint16_t port) {
  queue_ = queue;
  if (impl_->acceptor.is_open()) {
    return true;
  }
  // Called again after the port was taken: the threads of the first call serve on.
  while (impl_->threads.size() < static_cast<std::size_t>(threadCount)) {
    impl_->threads.emplace_back([this] { impl_->io.run(); });
  }
  CLOG(INFO) << "Local Tcp Command Server Init: port is " << port;
  std::string error;
  if (!ListeningAcceptor::Open(impl_->acceptor, {boost::asio::ip::address_v4::loopback(), port}, error)) {
    CLOG(ERROR) << "Local Tcp Command Server Start Error : " << error;
    return false;
  }
  StartAccept();
  return true;
}

uint16_t LocalTcpCommandServer::LocalPort() const {
  return ListeningAcceptor::LocalPort(impl_->acceptor);
}

void LocalTcpCommandServer::StartAccept() {
  auto session = std::make_shared<LocalTcpCommandSession>(impl_->io, this);
  impl_->acceptor.async_accept(session->Socket(), [this, session](const boost::system::error_code& error) {
    if (error) {
      uint64_t skipped = 0;
      if (acceptFailureLog_.Admit(skipped)) {
        CLOG(WARNING) << "local command accept failed: " << error.message() << " (" << skipped
                      << " lines left out before)";
      }
    }
    HandleAccept(session, !error);
  });
}

void LocalTcpCommandServer::HandleAccept(const std::shared_ptr<LocalTcpCommandSession>& session, bool accepted) {
  if (!impl_->acceptor.is_open()) {
    return;
  }
  if (accepted) {
    boost::system::error_code peerError;
    boost::system::error_code localError;
    const auto peer = session->Socket().remote_endpoint(peerError);
    const auto local = session->Socket().local_endpoint(localError);
    // Every user of the machine can reach 127.0.0.1; only our own user (or root) may drive the
    // hotspot or disconnect the phone.
    if (!peerError && !localError && peer.address().is_v4() &&
        platform::LoopbackPeer::IsTrustedTcpPeer(htonl(peer.address().to_v4().to_uint()), peer.port(),
                                                 htonl(local.address().to_v4().to_uint()), local.port())) {
      session->ReadHead();
      AddSession(session);
    } else {
      uint64_t skipped = 0;
      if (refusalLog_.Admit(skipped)) {
        CLOG(WARNING) << "local command connection from another user refused (" << skipped
                      << " such lines left out before)";
      }
      session->Close();
    }
  } else {
    // Out of descriptors the connection stays queued: accepting again at once would only spin.
    AcceptAgainLater();
    return;
  }
  StartAccept();
}

void LocalTcpCommandServer::AcceptAgainLater() {
  impl_->acceptPause.expires_after(kAcceptPause);
  impl_->acceptPause.async_wait([this](const boost::system::error_code& error) {
    if (!error && impl_->acceptor.is_open()) {
      StartAccept();
    }
  });
}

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
