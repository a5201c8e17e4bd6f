#include "phone/filetransfer/FileTransferProtocolHandler.h"

#include <mutex>

#include "platform/log/Log.h"

FileTransferProtocolHandler* FileTransferProtocolHandler::GetInstance() {
  static std::mutex mutex;
  static FileTransferProtocolHandler* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new FileTransferProtocolHandler();
  }
  return instance;
}

void FileTransferProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}
