#include "phone/features/filetransfer/TransferFileClaim.h"

#include <mutex>
#include <set>

namespace {

std::mutex& ClaimsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<std::string>& Claimed() {
  static std::set<std::string> paths;
  return paths;
}

}  // namespace

std::unique_ptr<TransferFileClaim> TransferFileClaim::Take(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(ClaimsMutex());
  if (!Claimed().insert(path.string()).second) {
    return nullptr;
  }
  return std::unique_ptr<TransferFileClaim>(new TransferFileClaim(path.string()));
}

TransferFileClaim::~TransferFileClaim() {
  std::lock_guard<std::mutex> lock(ClaimsMutex());
  Claimed().erase(path_);
}
