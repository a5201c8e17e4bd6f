#include "update/service/endpoints/UptodateZMQServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/analytics/UserAnalytics.h"
#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "platform/log/LogRateLimit.h"
#include "platform/net/ListeningSocket.h"
#include "update/protocol/UpdateCommands.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/endpoints/RefusalLog.h"
#include "update/service/endpoints/ServedPeer.h"

namespace {

constexpr char kConnectZmqEvent[] = "VU_Connect_Zmq";
constexpr int kListenBacklog = 128;
// Accepted in one turn at most, so that the connections already kept are read in between.
constexpr int kAcceptsPerTurn = 32;

platform::LogRateLimit acceptFailureLog(1, std::chrono::seconds(1));
platform::LogRateLimit pingLog(1, std::chrono::seconds(1));

int MillisecondsUntil(std::chrono::steady_clock::time_point when, std::chrono::steady_clock::time_point now) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, UptodateZMQServer::kPollMs));
}

}  // namespace

UptodateZMQServer::UptodateZMQServer(DownloadThreads& downloads, const EndpointLimits& limits,
                                     RequestWorkers* workers)
    : UptodateServerBase(downloads),
      limits(limits),
      workers(workers),
      bindPort(ReadZmqListenPort()),
      admission(limits.perUser, limits.usersInAll) {}

UptodateZMQServer::~UptodateZMQServer() {
  Stop();
  if (wakeFd >= 0) {
    ::close(wakeFd);
  }
}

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
  if (state == 0) {
    Stop();
  }
  if (state == 1) {
    return 0;
  }
  if (wakeFd < 0) {
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
      CLOG(ERROR) << " ERROR, no event descriptor for the router thread: " << std::strerror(errno);
      return -1;
    }
  }
  state = 1;
  routerThread = std::thread(&UptodateZMQServer::Router, this);
  return 0;
}

void UptodateZMQServer::Stop() {
  if (state != -1) {
    state = 0;
    WakeRouter();
    if (routerThread.joinable()) {
      routerThread.join();
    }
  }
  std::lock_guard<std::mutex> lock(answersMutex);
  answers.clear();
  state = -1;
}

void UptodateZMQServer::WakeRouter() {
  // The descriptor stays open until the destructor: a request that ends after a stop may still wake.
  const uint64_t one = 1;
  if (wakeFd >= 0 && ::write(wakeFd, &one, sizeof one) < 0) {
    CLOG(ERROR) << "the router thread could not be woken: " << std::strerror(errno);
  }
}

bool UptodateZMQServer::InitRouter() {
  const std::string endpoint = "tcp://" + bindHost + ":" + std::to_string(bindPort);
  in_addr host{};
  ::inet_pton(AF_INET, bindHost.c_str(), &host);
  uint16_t port = static_cast<uint16_t>(bindPort);
  std::string error;
  listenFd = platform::ListeningSocket::Open(ntohl(host.s_addr), port, kListenBacklog, error,
                                             platform::ListeningSocket::kNonBlocking);
  if (listenFd < 0) {
    CLOG(ERROR) << "error, init router failed: " << error;
    return false;
  }
  CLOG(INFO) << "init router addr=" << endpoint;
  return true;
}

void UptodateZMQServer::Router() {
  if (InitRouter()) {
    CLOG(INFO) << "zmq start poll, state:" << state;
    std::vector<pollfd> polled;
    std::vector<std::string> polledIds;
    while (state == 1) {
      SendAnswers(Clock::now());
      HandleOneMessageEach();
      const Clock::time_point now = Clock::now();
      CloseFinished(now);
      const bool accepting = now >= acceptPausedUntil;
      polled.assign({pollfd{wakeFd, POLLIN, 0}, pollfd{accepting ? listenFd : -1, POLLIN, 0}});
      polledIds.clear();
      Clock::time_point wake = accepting ? now + std::chrono::milliseconds(kPollMs) : acceptPausedUntil;
      bool messagesWait = false;
      for (const auto& [id, connection] : connections) {
        short events = connection->WantsToRead(limits.unsentBound) ? POLLIN : 0;
        if (connection->Unsent() > 0) {
          events |= POLLOUT;
        }
        messagesWait = messagesWait || (connection->HasMessages() && !UserBusy(connection->User()));
        wake = std::min(wake, connection->Deadline(limits.idle, limits.unfinished));
        polled.push_back({connection->Fd(), events, 0});
        polledIds.push_back(id);
      }
      const int ready = ::poll(polled.data(), polled.size(), messagesWait ? 0 : MillisecondsUntil(wake, now));
      if (ready < 0) {
        if (errno != EINTR) {
          CLOG(ERROR) << "UptodateZMQServer::Router: " << std::strerror(errno);
        }
        continue;
      }
      const Clock::time_point after = Clock::now();
      if (polled[0].revents != 0) {
        uint64_t count = 0;
        (void)!::read(wakeFd, &count, sizeof count);  // only empties the counter
      }
      if (polled[1].revents & POLLIN) {
        AcceptWaiting(after);
      }
      for (size_t i = 2; i < polled.size(); ++i) {
        const auto found = connections.find(polledIds[i - 2]);
        const short revents = polled[i].revents;
        if (found == connections.end() || revents == 0) {
          continue;
        }
        ZmtpConnection& connection = *found->second;
        if (revents & POLLOUT) {
          connection.Flush(after);
        }
        if (polled[i].events & POLLIN) {
          connection.Read(after);
        } else if (revents & (POLLERR | POLLHUP)) {
          // Not being read, it would wake every wait.
          connection.Lose("the connection was reset");
        }
      }
    }
  }
  for (auto connection = connections.begin(); connection != connections.end();) {
    Close(connection++);
  }
  if (listenFd >= 0) {
    ::close(listenFd);
    listenFd = -1;
  }
  CLOG(INFO) << "zmq end poll, state:" << state;
}

void UptodateZMQServer::AcceptWaiting(Clock::time_point now) {
  for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      Admit(fd, now);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      acceptPausedUntil = now + std::chrono::milliseconds(kAcceptBackoffMs);
      uint64_t notLogged = 0;
      if (acceptFailureLog.Admit(notLogged)) {
        CLOG(ERROR) << "error, accept failed: " << std::strerror(errno) << ", next accept in " << kAcceptBackoffMs
                    << " ms" << (notLogged ? " (" + std::to_string(notLogged) + " more failures since the last line)" : "");
      }
    }
    return;
  }
}

void UptodateZMQServer::Admit(int fd, Clock::time_point now) {
  // The socket is ours until closed, so the connection its row names cannot be another's yet.
  uid_t user = 0;
  std::string why;
  if (!ServedPeer::SocketPeerUser(fd, user)) {
    RefusalLog::Note("connection closed: its peer closed it before its user was known");
  } else if (!ServedPeer::IsServedUser(user)) {
    RefusalLog::Note("connection closed: its connection belongs to no served user");
  } else if (!admission.Admit(user, why)) {
    RefusalLog::Note("connection closed: " + why);
  } else {
    const std::string id = std::to_string(++nextId);
    auto connection = std::make_unique<ZmtpConnection>(fd, user, kMaxMessageSize, now);
    connection->Send(ZmtpPeer::Opening(), now);
    connections.emplace(id, std::move(connection));
    return;
  }
  ::close(fd);
}

void UptodateZMQServer::HandleOneMessageEach() {
  std::vector<std::string> parts;
  for (const auto& [id, connection] : connections) {
    const uid_t user = connection->User();
    if (state != 1 || !connection->HasMessages() || UserBusy(user) || !connection->NextMessage(parts)) {
      continue;
    }
    if (workers == nullptr || parts.empty() || parts[0] == UpdateCommands::UPDATE_CMD_PING) {
      Serve(id, user, parts);
      continue;
    }
    size_t bytes = 0;
    for (const std::string& part : parts) bytes += part.size();
    // The user runs nothing, so its queue takes the request unless the workers have stopped.
    workers->Submit(user, bytes, [this, id = id, user, parts] {
      Serve(id, user, parts);
      WakeRouter();
    });
  }
}

bool UptodateZMQServer::UserBusy(uid_t user) { return workers != nullptr && workers->Busy(user); }

void UptodateZMQServer::SendAnswers(Clock::time_point now) {
  std::vector<std::pair<std::string, std::string>> ready;
  {
    std::lock_guard<std::mutex> lock(answersMutex);
    ready.swap(answers);
  }
  for (const auto& [id, bytes] : ready) {
    const auto connection = connections.find(id);
    if (connection != connections.end()) {
      connection->second->Send(bytes, now);
    }
  }
}

void UptodateZMQServer::Serve(const std::string& id, uid_t user, const std::vector<std::string>& parts) {
  UserAnalytics::Accumulate(kConnectZmqEvent, "");
  if (parts.empty()) {
    RefusalLog::Note("message dropped: a message of no part");
  } else if (parts[0] == UpdateCommands::UPDATE_CMD_PING) {
    uint64_t notLogged = 0;
    if (pingLog.Admit(notLogged)) {
      CLOG(INFO) << "Router receive:Ping" << (notLogged ? " (" + std::to_string(notLogged) + " more since the last line)" : "");
    }
  } else {
    Dispatch(id, parts[0], parts.size() > 1 ? parts[1] : std::string(), user, "Router receive:");
  }
}

void UptodateZMQServer::CloseFinished(Clock::time_point now) {
  for (auto entry = connections.begin(); entry != connections.end();) {
    ZmtpConnection& connection = *entry->second;
    const std::string expired = connection.Expired(now, limits.idle, limits.unfinished);
    if (!expired.empty()) {
      RefusalLog::Note("connection of user " + std::to_string(connection.User()) + " closed: " + expired);
      Close(entry++);
    } else if (!connection.Ending().empty() && !connection.HasMessages()) {
      if (connection.Ending() != ZmtpConnection::kPeerClosed) {
        RefusalLog::Note("connection of user " + std::to_string(connection.User()) + " closed: " +
                         connection.Ending());
      }
      Close(entry++);
    } else {
      ++entry;
    }
  }
}

void UptodateZMQServer::Close(std::map<std::string, std::unique_ptr<ZmtpConnection>>::iterator connection) {
  admission.Release(connection->second->User());
  connections.erase(connection);
}

bool UptodateZMQServer::SendData(const std::string& identity, const char* data, size_t length,
                                 const std::string& command) {
  {
    std::lock_guard<std::mutex> lock(answersMutex);
    answers.emplace_back(identity, ZmtpPeer::Frames({command, std::string(data, length)}));
  }
  WakeRouter();
  return true;
}
