#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// The phone link's plain-socket servers. Now the file data server on TCP 7992: one accepting
// thread, one thread per connection, each connection served by a ZLFileTransferManager; only the
// logged-in phone's address is served. Process-wide (GetInstance, never destroyed); start and
// stop calls come from the start-up thread or a host.
class ZLNetworkManager {
 public:
  static constexpr uint16_t kFileDataPort = 7992;

  static ZLNetworkManager* GetInstance();

  // Listens on 0.0.0.0:`port` (0: a port of the system's choice) and starts the accepting
  // thread; 0, or -1 when the port cannot be opened (nothing then runs).
  int StartFileDataServer(uint16_t port = kFileDataPort);
  // The port listened on, 0 while the server is not running.
  uint16_t FileDataPort() const { return fileDataPort_; }
  // Closes the listening socket and every open connection, and waits for their threads: for
  // hosts and tests that end before the process does.
  void StopFileDataServer();

 private:
  struct ConnectionRecord {
    int socket;
    std::string phoneIp;
    std::string localIp;
  };

  ZLNetworkManager() = default;
  void AcceptFileData(int listener);
  void ServeFileData(ConnectionRecord record);

  std::atomic<int> fileDataListener_{-1};
  std::atomic<uint16_t> fileDataPort_{0};
  std::thread fileDataAcceptor_;
  std::mutex connectionMutex_;
  std::condition_variable connectionsEnded_;
  std::set<int> connections_;
};
