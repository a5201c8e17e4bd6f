#include "platform/net/DnsConfig.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kDefaultResolverPath = "/etc/resolv.conf";
// The resolver itself ignores more than a few lines; a bounded read keeps a runaway file harmless.
constexpr std::streamsize kMaxResolverBytes = 64 * 1024;

std::mutex g_resolverPathMutex;
std::string g_resolverPath = kDefaultResolverPath;

std::string ResolverPath() {
  std::lock_guard<std::mutex> lock(g_resolverPathMutex);
  return g_resolverPath;
}

}  // namespace

std::string DnsConfig::Suffix() {
  std::ifstream in(ResolverPath(), std::ios::binary);
  std::string content(static_cast<size_t>(kMaxResolverBytes), '\0');
  in.read(&content[0], kMaxResolverBytes);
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
  std::lock_guard<std::mutex> lock(g_resolverPathMutex);
  g_resolverPath = path.empty() ? kDefaultResolverPath : path;
}

}  // namespace platform
