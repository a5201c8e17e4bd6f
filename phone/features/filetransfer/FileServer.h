#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/net/ConnectionGate.h"
#include "core/net/ConnectionLimitedServer.h"

class FileTransfer;

// What the file transfer server holds for the phone: connections from one address and in all,
// each for connections that have not yet named a transfer of the phone's and again for those that
// have; how long a connection may go without progress (a whole head, or kLeastProgress bytes of a
// body) before it is closed; and how long a new connection has to name a transfer.
struct FileServerLimits {
  std::size_t perAddress = 16;
  std::size_t total = 64;
  std::chrono::milliseconds idle{30000};
  std::chrono::milliseconds firstHead{5000};
};

// The file transfer server on TCP 7995: the phone sends the bytes of accepted act 12 transfers as
// frames (4-byte big-endian total length, 32-byte transfer key, data). Only the logged-in phone's
// address is served, within the limits; a connection whose head names no registered transfer, or
// one that another connection writes, is closed at once. Anyone on the network may put the phone's
// address on a connection, so what a connection costs is bounded: no buffer of its own (a body is
// read, as it arrives, into one buffer of each server thread) and a place at the gate that a
// connection gives up when it names no transfer within the first-head limit or makes too little
// progress (a trickle keeps no place); a connection that named a transfer moves to places of its
// own, which the unnamed ones cannot take up. Made by start-up, which hands its Init to
// NetworkController; Init is called on its owner's thread (again only after it failed), all
// accepts, reads and writes then run on the server's own thread(s).
class FileServer {
 public:
  static constexpr uint16_t kPort = 7995;

  // Nothing listens and no thread runs before Init.
  explicit FileServer(const FileServerLimits& limits = FileServerLimits());
  // Stops the service and joins its threads.
  ~FileServer();
  FileServer(const FileServer&) = delete;
  FileServer& operator=(const FileServer&) = delete;

  // Listens on 0.0.0.0:`port` (0: a port of the system's choice) and runs the service on
  // `threadCount` threads; false when the port cannot be opened. Called again then, it tries the
  // port anew on the threads already started.
  bool Init(int threadCount, uint16_t port = kPort);
  // The port listened on, 0 before Init.
  uint16_t LocalPort() const;
  // Connections being served.
  std::size_t OpenConnections() { return server_.Open() + named_.Open(); }

  // The transfer the phone registered under `key`; null, and a line in the log, when there is none.
  std::shared_ptr<FileTransfer> Registered(const std::string& key);
  // True when `connection` writes `transfer` (FileTransfer::TakeWriter); a line in the log
  // otherwise.
  bool TakeWriter(const std::shared_ptr<FileTransfer>& transfer, uint64_t connection);
  // A head whose length cannot hold it closed its connection: a line in the log, within the
  // refusals' bound.
  void BadFrame();
  // A place among the connections that named a transfer, for one from `address`; null when they
  // are all taken.
  std::unique_ptr<ConnectionGate::Ticket> NamedPlace(const std::string& address);
  // Writes to `transfer`, registered under `key`, for `connection`; one complete is closed and
  // taken out. False, with nothing written, when `connection` no longer writes it.
  bool WriteData(const uint8_t* buffer, std::size_t length, const std::string& key,
                 const std::shared_ptr<FileTransfer>& transfer, uint64_t connection);
  // `connection` ended: closes and takes out `transfer` when that connection still writes it.
  void CloseTransfer(const std::string& key, const std::shared_ptr<FileTransfer>& transfer, uint64_t connection);

 private:
  // Refused heads, within the bound of the server's refused connections.
  platform::LogRateLimit& RefusalLog() { return server_.RefusalLog(); }

  const FileServerLimits limits_;
  ConnectionGate named_;
  // Last: its connections go before what they use.
  ConnectionLimitedServer server_;
};
