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
constexpr int kKeptParts = 3;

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
  router = zmq_socket(context, ZMQ_ROUTER);
  if (!router) {
    CLOG(ERROR) << "error, init router failed";
    return false;
  }
  const int64_t maxSize = kMaxMessageSize;
  const int linger = 0;
  zmq_setsockopt(router, ZMQ_MAXMSGSIZE, &maxSize, sizeof maxSize);
  zmq_setsockopt(router, ZMQ_LINGER, &linger, sizeof linger);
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
        UserAnalytics::Accumulate(kConnectZmqEvent, "");
        ReceiveMessage();
      }
    }
  }
  if (router) {
    zmq_close(router);
    router = nullptr;
  }
  CLOG(INFO) << "zmq end poll, state:" << state;
}

void UptodateZMQServer::ReceiveMessage() {
  zmq_msg_t parts[kKeptParts];
  int count = 0;
  int sourceFd = -1;
  bool more = true;
  while (more) {
    zmq_msg_t part;
    zmq_msg_init(&part);
    if (zmq_msg_recv(&part, router, ZMQ_DONTWAIT) < 0) {
      zmq_msg_close(&part);
      if (zmq_errno() != EAGAIN) {
        CLOG(ERROR) << "UptodateZMQServer::Router: " << zmq_strerror(zmq_errno());
      }
      break;
    }
    more = zmq_msg_more(&part) != 0;
    if (count == 1) {
      // The identity part is the ROUTER's own; the peer's parts carry the connection they came on.
      sourceFd = zmq_msg_get(&part, ZMQ_SRCFD);
    }
    if (count < kKeptParts) {
      zmq_msg_init(&parts[count]);
      zmq_msg_move(&parts[count++], &part);
    }
    zmq_msg_close(&part);
  }
  uid_t uid = 0;
  if (count < 2) {
    LogZmqDrop("a message of " + std::to_string(count) + " part(s)");
  } else if (sourceFd < 0 || !ServedPeer::SocketPeerUser(sourceFd, uid) || !ServedPeer::IsServedUser(uid)) {
    LogZmqDrop("its connection belongs to no served user");
  } else {
    const std::string command = PartText(parts[1]);
    const std::string payload = count > 2 ? PartText(parts[2]) : std::string();
    if (command == UpdateCommands::UPDATE_CMD_PING) {
      CLOG(INFO) << "Router receive:Ping";
    } else if (!Dispatch(PartText(parts[0]), command, payload, uid, "Router receive:")) {
      LogZmqDrop("no handler for its command");
    }
  }
  for (int i = 0; i < count; ++i) {
    zmq_msg_close(&parts[i]);
  }
}

bool UptodateZMQServer::SendData(const std::string& identity, const char* data, size_t length,
                                 const std::string& command) {
  bool sent = true;
  if (zmq_send(router, identity.data(), identity.size(), ZMQ_SNDMORE | ZMQ_DONTWAIT) < 0) {
    CLOG(ERROR) << "IDENTITY: " << identity.size() << " bytes. SIZE: " << identity.size();
    sent = false;
  }
  if (zmq_send(router, command.data(), command.size(), ZMQ_SNDMORE | ZMQ_DONTWAIT) < 0) {
    CLOG(ERROR) << "CMD: " << command << ". SIZE: " << command.size();
    sent = false;
  }
  if (zmq_send(router, data, length, ZMQ_DONTWAIT) < 0) {
    CLOG(ERROR) << "DATA: " << length << " bytes. SIZE: " << length;
    sent = false;
  }
  return sent;
}
