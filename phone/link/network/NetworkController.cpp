#include "phone/link/network/NetworkController.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/notify/Singleton.h"
#include "core/net/WriteAllWithin.h"
#include "core/utils/JsonText.h"
#include "phone/link/client/ClientController.h"
#include "phone/link/dispatch/ZLProtocolHandler.h"
#include "phone/link/network/BoundedSocket.h"
#include "phone/link/network/CommandFrames.h"
#include "phone/link/network/LocalCommandPort.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/DatagramScope.h"
#include "platform/log/Log.h"

namespace {

using boost::asio::ip::address_v4;
using boost::asio::ip::tcp;
using boost::asio::ip::udp;

sockaddr_in SocketAddress(Ipv4Address address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(address.ToUint());
  return result;
}

// Runs before a send logs why it failed or starts to wait for its connection (does nothing for
// most senders), so that the line its caller owes comes first.
using BeforeFailure = std::function<void()>;

void NoLineFirst() {}

// No phone to send to (none is logged in, as when a tool ends with the program): connecting to
// 0.0.0.0 would reach this machine. Nothing went wrong: the line says so as information.
bool Addressable(Ipv4Address destination, const BeforeFailure& beforeFailure) {
  if (destination.IsUnspecified()) {
    beforeFailure();
    CLOG(INFO) << "no phone is logged in: not sent";
    return false;
  }
  return true;
}

// Binds the socket, when a local address is given, there with a port of the system's choice, so
// that the message leaves from the interface the phone's packet came in on. False with a log line,
// which `beforeFailure` precedes, when it cannot.
bool BindTo(int fd, bool stream, Ipv4Address local, const BeforeFailure& beforeFailure) {
  if (local.IsUnspecified()) {
    return true;
  }
  if (stream) {
    // Every message to the phone is a new connection that leaves a TIME_WAIT behind. Let connect
    // pick the port by the whole address pair, rather than bind by the local address alone, so
    // that bursts of messages do not crawl through (or run out of) the ephemeral ports.
    const int enable = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &enable, sizeof enable);
  }
  const sockaddr_in address = SocketAddress(local, 0);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    beforeFailure();
    CLOG(ERROR) << "bind to " << local << " failed: " << std::strerror(errno);
    return false;
  }
  return true;
}

template <class Socket, class Protocol>
bool OpenAndBind(Socket& socket, Protocol protocol, Ipv4Address local) {
  boost::system::error_code error;
  socket.open(protocol, error);
  if (error) {
    CLOG(ERROR) << "open failed: " << error.message();
    return false;
  }
  return BindTo(socket.native_handle(), std::is_same<Protocol, tcp>::value, local, NoLineFirst);
}

// Connects the socket and writes the frame, each within its time-out; false with a log line.
// `beforeFailure` runs when the frame does not go out at once.
bool ConnectAndWrite(int fd, Ipv4Address destination, uint16_t port, const std::vector<uint8_t>& frame,
                     const BeforeFailure& beforeFailure) {
  const sockaddr_in peer = SocketAddress(destination, port);
  boost::system::error_code error;
  std::size_t sent = 0;
  const bool connecting =
      ConnectAndSendAtOnce(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer, frame.data(), frame.size(), sent, error);
  if (connecting && sent == frame.size()) {
    return true;
  }
  // A wait follows, and perhaps failure lines.
  beforeFailure();
  if (!connecting || (sent == 0 && !AwaitConnect(fd, NetworkController::kConnectTimeout, error))) {
    CLOG(WARNING) << "connect to " << destination << ":" << port << " failed: " << error.message();
    return false;
  }
  if (!WriteAllWithin(fd, frame.data() + sent, frame.size() - sent, NetworkController::kWriteTimeout)) {
    CLOG(WARNING) << "write to " << destination << ":" << port << " failed: " << std::strerror(errno);
    return false;
  }
  return true;
}

// A socket for one message, bound to `local` as BindTo binds; -1 with a log line, which
// `beforeFailure` precedes, when it cannot be had. A plain descriptor rather than an asio socket:
// it is connected, written and closed by its sender, and needs nothing of the send service's reactor.
int OpenMessageSocket(Ipv4Address local, const BeforeFailure& beforeFailure) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    beforeFailure();
    CLOG(ERROR) << "open failed: " << std::strerror(errno);
    return -1;
  }
  if (!BindTo(fd, true, local, beforeFailure)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The frame on a connection of its own, closed once written; false with a log line, which
// `beforeFailure` precedes. The socket is the spare when it is bound to `local`; after a message
// has gone, the next one's is made ready.
bool SendOnNewConnection(Ipv4Address destination, uint16_t port, uint8_t type, const uint8_t* bytes, std::size_t count,
                         Ipv4Address local, SpareReplySocket& spare, const BeforeFailure& beforeFailure) {
  std::vector<uint8_t> frame;
  if (!BuildTcpFrame(type, bytes, count, frame)) {
    // Cutting it to the 16-bit length would hand the phone a broken command.
    beforeFailure();
    CLOG(ERROR) << "payload of " << count << " bytes does not fit a frame, not sent";
    return false;
  }
  int fd = spare.Take(local);
  if (fd < 0) {
    fd = OpenMessageSocket(local, beforeFailure);
  }
  if (fd < 0) {
    return false;
  }
  const bool sent = Addressable(destination, beforeFailure) && ConnectAndWrite(fd, destination, port, frame, beforeFailure);
  ::close(fd);
  if (sent) {
    spare.Refill(local, [](Ipv4Address address) { return OpenMessageSocket(address, NoLineFirst); });
  }
  return sent;
}

CommandConnectionLimits& ProgramCommandLimits() {
  static CommandConnectionLimits limits;
  return limits;
}

std::string HexText(const uint8_t* bytes, std::size_t count) {
  std::string text;
  char hex[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
    text += hex;
  }
  return text;
}

}  // namespace

struct NetworkController::Impl {
  Impl() : sendWork(sendService.get_executor()) {}

  boost::asio::io_context sendService;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> sendWork;
  std::vector<std::thread> sendThreads;
};

struct NetworkController::PendingSend {
  std::shared_ptr<tcp::socket> socket;
  uint8_t type;
  std::string text;
  std::string sessionId;
};

NetworkController::NetworkController()
    : tcpServer_(ProgramCommandLimits()),
      phoneWorkers_([](const CommandPacket& packet) { ZLProtocolHandler::Instance()->ProcessPacket(packet); }),
      impl_(std::make_unique<Impl>()) {
  // The dispatcher tells the phone's packets from others' as they come in, so that a stranger's
  // never wait ahead of the phone's.
  phoneQueue_.SortBy([](const ReceivedPacket& entry) { return ZLProtocolHandler::Instance()->Sort(entry); });
}

NetworkController::~NetworkController() {
  // The program never destroys it; hosts and tests do, so stop the workers (which stops the
  // queue and frees any server thread waiting to push) before the servers go.
  phoneWorkers_.Stop();
  StopSendService();
}

void NetworkController::StopPhoneWorkers() { phoneWorkers_.Stop(); }

void NetworkController::SetCommandLimitsForTesting(const CommandConnectionLimits& limits) {
  ProgramCommandLimits() = limits;
}

void NetworkController::AttachFileServer(std::function<bool()> start, uint16_t port) {
  startFileServer_ = std::move(start);
  fileServerPort_ = port;
}

void NetworkController::AttachLocalCommandPort(LocalCommandPort* port) { localPort_ = port; }

void NetworkController::SetIdleExemption(ClientTcpCommandServer::IdleExemption exemption) {
  tcpServer_.SetIdleExemption(std::move(exemption));
}

bool NetworkController::Init(int sendThreads) {
  LocalCommandPort* local = localPort_;
  struct Step {
    uint16_t port;  // the port it listens on; 0: none
    std::function<bool()> run;
  };
  const Step steps[] = {
      {0, [&] { StartSendService(sendThreads); return true; }},
      {0, [&] { return phoneWorkers_.Start(&phoneQueue_, 1); }},
      {0, [&] { return local == nullptr || local->StartWorkers(); }},
      {ClientTcpCommandServer::kPort, [&] { return tcpServer_.Init(&phoneQueue_, 1); }},
      {ClientUdpCommandServer::kPort, [&] { return udpServer_.Init(&phoneQueue_, 1); }},
      {fileServerPort_, [&] { return !startFileServer_ || startFileServer_(); }},
      {local == nullptr ? uint16_t{0} : local->ServerPort(), [&] { return local == nullptr || local->StartServer(); }},
  };
  for (; initStepsDone_ < std::size(steps); ++initStepsDone_) {
    if (!steps[initStepsDone_].run()) {
      unopenedPort_ = steps[initStepsDone_].port;
      return false;
    }
  }
  unopenedPort_ = 0;
  return true;
}

bool NetworkController::InitPhoneLink(int sendThreads) {
  StartSendService(sendThreads);
  return phoneWorkers_.Start(&phoneQueue_, 1) && tcpServer_.Init(&phoneQueue_, 1) &&
         udpServer_.Init(&phoneQueue_, 1);
}

void NetworkController::StartSendService(int threads) {
  for (int i = 0; i < threads; ++i) {
    impl_->sendThreads.emplace_back([this] { impl_->sendService.run(); });
  }
}

void NetworkController::StopSendService() {
  impl_->sendWork.reset();
  impl_->sendService.stop();
  for (std::thread& thread : impl_->sendThreads) {
    thread.join();
  }
  impl_->sendThreads.clear();
}

bool NetworkController::MayConnect() {
  uint64_t skipped = 0;
  if (!DatagramScope::Active() || datagramConnections_.Admit(skipped)) {
    return true;
  }
  if (datagramConnectionsLog_.Admit(skipped)) {
    CLOG(WARNING) << "a datagram's command asks for more than " << kDatagramConnectionsPerSecond
                  << " connections a second; not sent"
                  << (skipped == 0 ? std::string() : " (" + std::to_string(skipped) + " more before)");
  }
  return false;
}

bool NetworkController::SendTcpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json,
                                           Ipv4Address local) {
  if (!MayConnect()) {
    return false;
  }
  // The line comes once the frame is out and its connection closed, so that writing it does not
  // keep the phone waiting for its answer; but before any line that says why the send failed.
  bool logged = false;
  const BeforeFailure logSend = [&logged, &json] {
    if (!logged) {
      logged = true;
      CLOG(INFO) << "Send Tcp Json Command:" << RedactedTextForLog(json);
    }
  };
  const bool sent = SendOnNewConnection(destination, port, CommandPacket::kJsonCommand,
                                        reinterpret_cast<const uint8_t*>(json.data()), json.size(), local,
                                        spareReplySocket_, logSend);
  logSend();
  return sent;
}

bool NetworkController::SendTcpCommand(Ipv4Address destination, uint16_t port, uint8_t type, const uint8_t* bytes,
                                       std::size_t count, Ipv4Address local) {
  return MayConnect() &&
         SendOnNewConnection(destination, port, type, bytes, count, local, spareReplySocket_, NoLineFirst);
}

bool NetworkController::AsynSendTcpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json,
                                               Ipv4Address local) {
  if (!MayConnect()) {
    return false;
  }
  CLOG(INFO) << "Send Tcp Json Command Asynchronously:" << RedactedTextForLog(json);
  return AsynSendTcpCommand(destination, port, CommandPacket::kJsonCommand, json, local);
}

bool NetworkController::AsynSendTcpCommand(Ipv4Address destination, uint16_t port, uint8_t type,
                                           const std::string& text, Ipv4Address local) {
  if (text.size() > kMaxTcpPayload) {
    CLOG(ERROR) << "payload of " << text.size() << " bytes does not fit a frame, not sent";
    return false;
  }
  const std::string sessionId = Singleton<ClientController>::Instance()->GetSessionId();
  try {
    // The socket and its deadline share a strand, so that the deadline never closes the socket
    // while the connect's completion uses it.
    const auto strand = boost::asio::make_strand(impl_->sendService);
    auto socket = std::make_shared<tcp::socket>(strand);
    if (!OpenAndBind(*socket, tcp::v4(), local) || !Addressable(destination, NoLineFirst)) {
      return false;
    }
    // A peer that never answers the connect must not keep a descriptor for minutes.
    auto deadline = std::make_shared<boost::asio::steady_timer>(strand, kConnectTimeout);
    deadline->async_wait([socket](const boost::system::error_code& error) {
      if (!error) {
        boost::system::error_code ignored;
        socket->close(ignored);
      }
    });
    auto send = std::make_shared<PendingSend>(PendingSend{socket, type, text, sessionId});
    socket->async_connect(tcp::endpoint(address_v4(destination.ToUint()), port),
                          [this, send, deadline](const boost::system::error_code& error) {
                            deadline->cancel();
                            if (!error) {
                              HandleTcpConnect(*send);
                            }
                          });
  } catch (const std::exception& error) {
    CLOG(ERROR) << "async_connect failed. Error information:" << error.what();
    return false;
  } catch (...) {
    CLOG(ERROR) << "async_connect failed.";
    return false;
  }
  return true;
}

void NetworkController::HandleTcpConnect(PendingSend& send) {
  const std::string current = Singleton<ClientController>::Instance()->GetSessionId();
  boost::system::error_code ignored;
  if (current != send.sessionId) {
    // A new phone must never receive its predecessor's answers.
    CLOG(INFO) << "Throw away expired tcp data. Data: " << RedactedTextForLog(send.text)
               << "Current SessionId: " << current;
    send.socket->close(ignored);
    return;
  }
  std::vector<uint8_t> frame;
  BuildTcpFrame(send.type, reinterpret_cast<const uint8_t*>(send.text.data()), send.text.size(), frame);
  boost::system::error_code writeError;
  if (!WriteAllWithin(*send.socket, frame, kWriteTimeout, writeError)) {
    CLOG(WARNING) << "asynchronous write failed: " << writeError.message();
  }
  send.socket->close(ignored);
}

bool NetworkController::SendUdpByteCommand(Ipv4Address destination, uint16_t port, const uint8_t* bytes,
                                           uint16_t count, Ipv4Address local) {
  CLOG(INFO) << "Send Udp Byte Command:" << HexText(bytes, count);
  return SendUdpCommand(destination, port, CommandPacket::kByteCommand, bytes, count, local);
}

bool NetworkController::SendUdpJsonCommand(Ipv4Address destination, uint16_t port, const std::string& json,
                                           Ipv4Address local) {
  CLOG(INFO) << "Send Udp Json Command:" << RedactedTextForLog(json);
  return SendUdpCommand(destination, port, CommandPacket::kJsonCommand, reinterpret_cast<const uint8_t*>(json.data()),
                        json.size(), local);
}

bool NetworkController::SendUdpCommand(Ipv4Address destination, uint16_t port, uint8_t type, const uint8_t* bytes,
                                       std::size_t count, Ipv4Address local) {
  if (!Addressable(destination, NoLineFirst)) {
    return false;
  }
  const std::vector<uint8_t> datagram = BuildUdpDatagram(type, bytes, count);
  udp::socket socket(impl_->sendService);
  if (!OpenAndBind(socket, udp::v4(), local)) {
    return false;
  }
  boost::system::error_code error;
  socket.send_to(boost::asio::buffer(datagram), udp::endpoint(address_v4(destination.ToUint()), port), 0, error);
  if (error) {
    CLOG(WARNING) << "datagram to " << destination << ":" << port << " not sent: " << error.message();
  }
  boost::system::error_code ignored;
  socket.close(ignored);
  return !error;
}

std::size_t NetworkController::GetLocalCommandSessionCount() {
  LocalCommandPort* local = localPort_;
  return local != nullptr ? local->GetSessionCount() : 0;
}

// A push without a local peer would be lost anyway: skip gathering the status for nobody.
void NetworkController::NotifyLocalStatusChanged() {
  LocalCommandPort* local = localPort_;
  if (local != nullptr && local->GetSessionCount() > 0) {
    local->NotifyStatusChanged();
  }
}

void NetworkController::NotifyLocalStatusError() {
  LocalCommandPort* local = localPort_;
  if (local != nullptr && local->GetSessionCount() > 0) {
    local->SendStatusWithError(1);
  }
}

bool NetworkController::RespondLocalCommand(int requestId, const std::string& json) {
  LocalCommandPort* local = localPort_;
  return local != nullptr && local->Response(requestId, json);
}
