#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/net/Ipv4Address.h"
#include "phone/features/filetransfer/File.h"

// Moves one file over one TCP 7992 connection: a reception (header "cmd" 1), resumed from the
// decimal progress file "<file>.tmp", or a sending (header "cmd" 5) from a start position. One per
// connection, used only by that connection's thread.
class ZLFileTransferManager {
 public:
  // Pieces of a reception and blocks of a sending on the wire.
  static constexpr std::size_t kBlockSize = 10240;
  // What a reception takes from the socket at once: the pieces arrive back to back, and each take
  // costs a write of the file and one of the progress file.
  static constexpr std::size_t kReceiveSize = 256 * 1024;

  // Reads a cmd 1 header and the progress so far; false when the header's names are refused (the
  // connection is then closed without a byte written).
  bool StartReceive(const std::string& header, Ipv4Address phoneIp, Ipv4Address localIp);
  // Writes received bytes (any number of pieces or part of one) at the received count, cut at the
  // announced size, and then the new count into the progress file; false when they cannot be
  // written, which ends the reception without a completion message, and after the completion.
  bool WriteChunk(const uint8_t* bytes, std::size_t count);
  // Sends the named file from its start position on the connected socket until the end of the
  // file, an error, a short send or a block the phone does not take within `wait`.
  void DoPostFile(const std::string& header, int socket, std::chrono::milliseconds wait);

  uint64_t GetSize() const { return size_; }
  uint64_t GetReceived() const { return received_; }

 private:
  void SendCompletion();
  // Rewrites the progress file through a descriptor kept for the connection: a reception rewrites
  // it after every write of the file, so it never counts a byte that is not in the file.
  void WriteProgress();

  Ipv4Address phoneIp_;
  Ipv4Address localIp_;
  uint64_t received_ = 0;
  uint64_t size_ = 0;
  std::string fileName_;
  std::filesystem::path filePath_;
  std::string transmitID_;
  std::string deviceUUID_;
  std::filesystem::path progressPath_;
  vesk::File file_;
  vesk::File progress_;
  bool completed_ = false;
};
