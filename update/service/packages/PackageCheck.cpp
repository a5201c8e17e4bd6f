#include "update/service/packages/PackageCheck.h"

#include <cstdio>
#include <fstream>

#include "core/identity/MD5.h"
#include "platform/log/Log.h"
#include "update/service/common/ServiceFiles.h"

std::string PackageCheck::FileMd5(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    return std::string();
  }
  MD5 digest;
  digest.UpdateFromStream(stream);
  return digest.ToString();
}

bool PackageCheck::CheckFileExist(const std::string& path, const std::string& md5, bool removeOnMismatch) {
  if (!ServiceFiles::FileExists(path)) {
    CLOG(INFO) << "File is not exist:" << path;
    return false;
  }
  const std::string digest = FileMd5(path);
  if (digest.empty()) {
    CLOG(ERROR) << "Check File Md5 error open file error:" << path;
    return false;
  }
  if (digest == md5) {
    CLOG(INFO) << "md5 is the same";
    return true;
  }
  CLOG(WARNING) << "local md5:" << digest << " != server md5:" << md5.substr(0, 100);
  if (removeOnMismatch && std::remove(path.c_str()) != 0) {
    CLOG(ERROR) << "remove file error:" << path;
  }
  return false;
}
