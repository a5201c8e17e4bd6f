#include "update/service/UptodateZMQServer.h"

#include <zmq.h>

#include <cerrno>
#include <cstdlib>

#include "core/analytics/UserAnalytics.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/ServedPeer.h"

namespace {

constexpr char kConnectZmqEvent[] = "VU_Connect_Zmq";

// Drops of strangers' messages are logged this often at most.
platform::LogRateLimit zmqDropLog(20, std::chrono::seconds(60));

void LogZmqDrop(const std::string& why) {
  uint64_t skipped = 0;
  if (zmqDropLog.Admit(skipped)) {
    CLOG(WARNING) << "message dropped: " << why
                  << (skipped ? " (" + std::to_string(skipped) + " more not logged)" : "");
  }
}

std::string PartText(zmq_msg_t& part) {
  return std::string(static_cast<const char*>(zmq_msg_data(&part)), zmq_msg_size(&part));
}

}  // namespace

UptodateZMQServer::UptodateZMQServer(DownloadThreads& downloads)
    : UptodateServerBase(downloads), bindPort(ReadZmqListenPort()) {
  context = zmq_ctx_new();
  if (!context) {
    CLOG(ERROR) << " ERROR, new zeromq context";
  }
}

UptodateZMQServer::~UptodateZMQServer() { Stop(); }

int UptodateZMQServer::ReadZmqListenPort() {
  std::string text;
  platform::IniFile::ReadString(UpdateFolders::ServiceIniPath(), "VeskUpdate", "ListenPort", text);
  char* end = nullptr;
  errno = 0;
  const long port = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || port < 1 || port > 65535) {
    return kDefaultPort;
  }
  return static_cast<int>(port);
}

int UptodateZMQServer::Init() {
  if (!context) {
    context = zmq_ctx_new();
    if (!context) {
      CLOG(ERROR) << " ERROR, new zeromq context";
      return -1;
    }
  }
  if (state == 0) {
    Stop();
    return Init();
  }
  if (state == -1) {
    state = 1;
    routerThread = std::thread(&UptodateZMQServer::Router, this);
  }
  return 0;
}

void UptodateZMQServer::Stop() {
  if (context) {
    if (state != -1) {
      state = 0;
      // Ends a poll that waits, on the router thread, with ETERM.
      zmq_ctx_shutdown(context);
      if (routerThread.joinable()) {
        routerThread.join();
      }
    }
    zmq_ctx_term(context);
    context = nullptr;
  }
  state = -1;
}

bool UptodateZMQServer::InitRouter() {
  router = zmq_socket(context, ZMQ_STREAM);
  if (!router) {
    CLOG(ERROR) << "error, init router failed";
    return false;
  }
  const int linger = 0;
  const int chunks = kReceiveChunks;
  zmq_setsockopt(router, ZMQ_LINGER, &linger, sizeof linger);
  zmq_setsockopt(router, ZMQ_RCVHWM, &chunks, sizeof chunks);
  const std::string endpoint = "tcp://" + bindHost + ":" + std::to_string(bindPort);
  if (zmq_bind(router, endpoint.c_str()) != 0) {
    CLOG(ERROR) << "error, init router failed: " << endpoint << ": " << zmq_strerror(zmq_errno());
    return false;
  }
  CLOG(INFO) << "init router addr=" << endpoint;
  return true;
}

void UptodateZMQServer::Router() {
  if (InitRouter()) {
    CLOG(INFO) << "zmq start poll, state:" << state;
    zmq_pollitem_t item{router, 0, ZMQ_POLLIN, 0};
    while (state == 1) {
      const int ready = zmq_poll(&item, 1, kPollMs);
      if (ready < 0) {
        if (zmq_errno() == ETERM) {
          break;
        }
        CLOG(ERROR) << "UptodateZMQServer::Router: " << zmq_strerror(zmq_errno());
      } else if (ready > 0 && (item.revents & ZMQ_POLLIN)) {
        ReceiveChunk();
      }
    }
  }
  peers.clear();
  if (router) {
    zmq_close(router);
    router = nullptr;
  }
  CLOG(INFO) << "zmq end poll, state:" << state;
}

void UptodateZMQServer::ReceiveChunk() {
  // A ZMQ_STREAM socket hands over two parts: the connection's id, then what arrived on it (nothing
  // when the connection was made or has gone).
  zmq_msg_t parts[2];
  int count = 0;
  bool more = true;
  while (more && count < 2) {
    zmq_msg_init(&parts[count]);
    if (zmq_msg_recv(&parts[count], router, ZMQ_DONTWAIT) < 0) {
      zmq_msg_close(&parts[count]);
      if (zmq_errno() != EAGAIN) {
        CLOG(ERROR) << "UptodateZMQServer::Router: " << zmq_strerror(zmq_errno());
      }
      break;
    }
    more = zmq_msg_more(&parts[count++]) != 0;
  }
  if (count == 2) {
    const std::string id = PartText(parts[0]);
    if (zmq_msg_size(&parts[1]) == 0) {
      OnConnection(id, zmq_msg_get(&parts[1], ZMQ_SRCFD));
    } else {
      OnBytes(id, PartText(parts[1]));
    }
  }
  for (int i = 0; i < count; ++i) {
    zmq_msg_close(&parts[i]);
  }
}

void UptodateZMQServer::OnConnection(const std::string& id, int fd) {
  if (peers.erase(id) != 0) {
    return;  // it has gone
  }
  uid_t uid = 0;
  if (fd < 0 || !ServedPeer::SocketPeerUser(fd, uid) || !ServedPeer::IsServedUser(uid)) {
    LogZmqDrop("its connection belongs to no served user");
    SendRaw(id, "");
    return;
  }
  peers.emplace(id, Peer(uid));
  SendRaw(id, ZmtpPeer::Opening());
}

void UptodateZMQServer::OnBytes(const std::string& id, const std::string& bytes) {
  const auto peer = peers.find(id);
  if (peer == peers.end()) {
    return;  // closed by the service, bytes still on the way
  }
  std::vector<std::vector<std::string>> messages;
  std::string reply;
  std::string why;
  const bool intact = peer->second.protocol.Take(bytes.data(), bytes.size(), messages, reply, why);
  if (!reply.empty()) {
    SendRaw(id, reply);
  }
  // Messages that came whole before a broken frame are still served.
  const uid_t user = peer->second.user;
  for (const auto& parts : messages) {
    Serve(id, user, parts);
  }
  if (!intact) {
    Drop(id, why);
  }
}

void UptodateZMQServer::Serve(const std::string& id, uid_t user, const std::vector<std::string>& parts) {
  UserAnalytics::Accumulate(kConnectZmqEvent, "");
  if (parts.empty()) {
    LogZmqDrop("a message of no part");
  } else if (parts[0] == UpdateCommands::UPDATE_CMD_PING) {
    CLOG(INFO) << "Router receive:Ping";
  } else if (!Dispatch(id, parts[0], parts.size() > 1 ? parts[1] : std::string(), user, "Router receive:")) {
    LogZmqDrop("no handler for its command");
  }
}

void UptodateZMQServer::Drop(const std::string& id, const std::string& why) {
  LogZmqDrop(why + ", connection closed");
  peers.erase(id);
  SendRaw(id, "");
}

bool UptodateZMQServer::SendRaw(const std::string& id, const std::string& bytes) {
  return zmq_send(router, id.data(), id.size(), ZMQ_SNDMORE | ZMQ_DONTWAIT) >= 0 &&
         zmq_send(router, bytes.data(), bytes.size(), ZMQ_DONTWAIT) >= 0;
}

bool UptodateZMQServer::SendData(const std::string& identity, const char* data, size_t length,
                                 const std::string& command) {
  if (peers.count(identity) == 0) {
    return false;
  }
  if (!SendRaw(identity, ZmtpPeer::Frames({command, std::string(data, length)}))) {
    CLOG(ERROR) << "answer " << command << " of " << length << " bytes not sent: " << zmq_strerror(zmq_errno());
    return false;
  }
  return true;
}
