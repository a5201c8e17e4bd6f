#include "platform/net/Adapters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace platform {
namespace {

std::mutex g_rootMutex;
std::string g_root = "/sys/class/net";

std::string Root() {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  return g_root;
}

std::string ReadLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// "aa:bb:cc:dd:ee:ff" cut to the address length; bytes that don't parse end the address.
std::vector<uint8_t> ParseAddress(const std::string& text, size_t length) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; bytes.size() < length && i + 2 <= text.size(); i += 3) {
    try {
      size_t used = 0;
      const unsigned long value = std::stoul(text.substr(i, 2), &used, 16);
      if (used != 2) {
        break;
      }
      bytes.push_back(static_cast<uint8_t>(value));
    } catch (const std::exception&) {
      break;
    }
  }
  return bytes;
}

}  // namespace

std::vector<Adapter> Adapters::List() {
  std::vector<Adapter> adapters;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "lo") {
      continue;
    }
    size_t length = 0;
    try {
      length = std::stoul(ReadLine(entry.path() / "addr_len"));
    } catch (const std::exception&) {
      length = 0;
    }
    adapters.push_back({name, Guid::FromName(name), ParseAddress(ReadLine(entry.path() / "address"), length)});
  }
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.name < b.name; });
  return adapters;
}

void Adapters::SetSysfsRootForTesting(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_rootMutex);
  g_root = root.empty() ? "/sys/class/net" : root;
}

}  // namespace platform
