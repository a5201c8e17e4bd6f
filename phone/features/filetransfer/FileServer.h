#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class FileSession;

// The file transfer server on TCP 7995: the phone sends the bytes of accepted act 12 transfers as
// frames (4-byte big-endian total length, 32-byte transfer key, data). Only the logged-in phone's
// address is served. Made by start-up, which hands its Init to NetworkController; Init is called
// on its owner's thread (again only after it failed), all accepts, reads and writes then run on the
// server's own thread(s).
class FileServer {
 public:
  static constexpr uint16_t kPort = 7995;

  // Nothing listens and no thread runs before Init.
  FileServer();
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

  void StartAccept();
  void WriteData(const uint8_t* buffer, std::size_t length, const std::string& key);
  void CloseTransfer(const std::string& key);

 private:
  // The I/O service, its threads and the acceptor.
  struct Impl;

  // An accept completed; `accepted` is false when it failed.
  void HandleAccept(const std::shared_ptr<FileSession>& session, bool accepted);

  std::unique_ptr<Impl> impl_;
};
