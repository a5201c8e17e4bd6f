#include "phone/filetransfer/FileServer.h"

#include "platform/log/Log.h"

bool FileServer::Init(int threadCount) {
  CLOG(WARNING) << "not available";
  return false;
}
