#include "platform/net/DnsConfig.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kDefaultPath = "/etc/resolv.conf";
// The resolver itself ignores more than a few lines; a bounded read keeps a runaway file harmless.
constexpr std::streamsize kMaxBytes = 64 * 1024;

std::mutex g_pathMutex;
std::string g_path = kDefaultPath;

std::string Path() {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  return g_path;
}

}  // namespace

std::string DnsConfig::Suffix() {
  std::ifstream in(Path(), std::ios::binary);
  std::string content(static_cast<size_t>(kMaxBytes), '\0');
  in.read(&content[0], kMaxBytes);
  content.resize(static_cast<size_t>(in.gcount()));

  std::string suffix;
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string keyword, value;
    if (!(words >> keyword) || (keyword != "domain" && keyword != "search")) {
      continue;
    }
    words >> value;
    suffix = value;
  }
  return suffix;
}

void DnsConfig::SetPathForTesting(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathMutex);
  g_path = path.empty() ? kDefaultPath : path;
}

}  // namespace platform
