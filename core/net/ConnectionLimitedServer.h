#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/net/ConnectionGate.h"
#include "platform/log/LogRateLimit.h"

namespace boost::asio {
class io_context;
}  // namespace boost::asio
class ServedConnection;

// The accepting side the program's TCP servers share: threads of its own that serve the accepted
// connections, the listening socket (ListeningAcceptor), one accept after the other, a pause
// before accepting again after an accept failed (out of descriptors, the connection stays queued:
// accepting again at once would only spin), and a gate of connections from one address and in all.
// Each connection is first screened by its owner (the logged-in phone only, the same user only),
// then let in within the gate, otherwise reset (no TIME_WAIT is left behind on the server's port,
// which would keep a restarted program from listening on it). Refusals, which anyone may cause as
// fast as the network carries them, are logged within a bound. Start and destruction belong to the
// owner's thread; everything else runs on the server's threads.
class ConnectionLimitedServer {
 public:
  // The wait before accepting again after an accept failed.
  static constexpr std::chrono::milliseconds kAcceptBackoff{100};

  struct Settings {
    // As the log names the server: "File Server Init: port is 7995", "File Server Start Error : ...".
    std::string name;
    // Connections from one address and in all; 0 and 0 for a server whose screen is its only limit.
    std::size_t perAddress = 0;
    std::size_t total = 0;
  };
  // The owner's holder of the next connection, its socket on `io`.
  using NewConnection = std::function<std::shared_ptr<ServedConnection>(boost::asio::io_context& io)>;
  // Whether an accepted connection may come in: empty when it may, otherwise why not, for the log
  // ("not the logged-in phone").
  using Screen = std::function<std::string(ServedConnection& connection)>;

  ConnectionLimitedServer(Settings settings, NewConnection newConnection, Screen screen = Screen());
  // Stop().
  ~ConnectionLimitedServer();
  ConnectionLimitedServer(const ConnectionLimitedServer&) = delete;
  ConnectionLimitedServer& operator=(const ConnectionLimitedServer&) = delete;

  // Starts `threadCount` threads and listens on `address` (IPv4, host byte order) : `port` (0: the
  // system's choice). False, with the start error logged, when the port cannot be opened; called
  // again then, it tries the port anew on the threads already started.
  bool Start(int threadCount, uint32_t address, uint16_t port);
  // Stops the threads and closes the listener; an owner whose connections use its own members
  // calls it first in its destructor. The connections still open are dropped with the service.
  void Stop();

  // The port listened on; 0 when not listening.
  uint16_t LocalPort() const;
  // Connections holding a place at the gate.
  std::size_t Open() { return gate_.Open(); }
  // The bound of the refusal lines, for the owner's own refusals of what its connections send.
  platform::LogRateLimit& RefusalLog() { return refusalLog_; }

 private:
  // The I/O service, its threads, the acceptor and the back-off timer.
  struct Impl;

  void StartAccept();
  void HandleAccept(const std::shared_ptr<ServedConnection>& connection, const std::string& failure);
  void AcceptAgainLater();
  void Refuse(ServedConnection& connection, const std::string& address, const std::string& why);

  const Settings settings_;
  const NewConnection newConnection_;
  const Screen screen_;
  ConnectionGate gate_;
  platform::LogRateLimit refusalLog_{5, std::chrono::seconds(1)};
  // Last: the service and its connections go before the gate their places are in.
  std::unique_ptr<Impl> impl_;
};
