#include "update/service/common/VeskUpdateSettings.h"

#include <boost/asio/ip/address_v4.hpp>
#include <algorithm>
#include <cstdlib>

#include "platform/ini/IniFile.h"
#include "platform/log/Log.h"
#include "update/protocol/UpdateFolders.h"

namespace {

constexpr char kSection[] = "VeskUpdate";
constexpr int kMaxRetryPauseSeconds = 3600;

}  // namespace

std::string VeskUpdateSettings::ServiceAppKey() { return CORVANE_VESKUPDATE_APP_KEY; }

std::string VeskUpdateSettings::Read(const std::string& key) {
  std::string value;
  platform::IniFile::ReadString(UpdateFolders::ServiceIniPath(), kSection, key, value);
  return value;
}

std::string VeskUpdateSettings::CloudUrl() {
  std::string url = Read("CloudURL");
  if (url.compare(0, 8, "https://") != 0 || url.size() == 8) {
    CLOG(ERROR) << "no https CloudURL in " << UpdateFolders::ServiceIniPath() << " (\"" << url.substr(0, 300)
                << "\"): the cloud cannot be asked";
    return std::string();
  }
  while (url.back() == '/') {
    url.pop_back();
  }
  return url;
}

std::string VeskUpdateSettings::CloudCaFile() { return Read("CloudCAFile"); }

std::string VeskUpdateSettings::PackageKeyFile() { return Read("PackageKeyFile"); }

int VeskUpdateSettings::ReadNumber(const std::string& key, int low, int high, int fallback) {
  const std::string text = Read(key);
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || number < low || number > high) {
    return fallback;
  }
  return static_cast<int>(number);
}

int VeskUpdateSettings::RetryPauseSeconds() {
  return ReadNumber("RetryPauseSeconds", 0, kMaxRetryPauseSeconds, kDefaultRetryPauseSeconds);
}

int VeskUpdateSettings::DownloadSeconds() {
  return ReadNumber("DownloadSeconds", 1, 86400, kDefaultDownloadSeconds);
}

int VeskUpdateSettings::UpperReplySeconds() {
  return ReadNumber("UpperReplySeconds", 1, kMaxRetryPauseSeconds, kDefaultUpperReplySeconds);
}

bool VeskUpdateSettings::LowerListen(std::string& address, int& port) {
  const std::string text = Read("LowerListen");
  if (text.empty()) {
    return false;
  }
  const size_t colon = text.rfind(':');
  boost::system::error_code ec;
  const auto parsed = boost::asio::ip::make_address_v4(text.substr(0, std::min(colon, text.size())), ec);
  char* end = nullptr;
  const long number = colon == std::string::npos ? 0 : std::strtol(text.c_str() + colon + 1, &end, 10);
  if (colon == std::string::npos || ec || number < 1 || number > 65535 || *end != '\0') {
    CLOG(ERROR) << "LowerListen is no address:port: \"" << text.substr(0, 100) << "\", no endpoint for lower services";
    return false;
  }
  address = parsed.to_string();
  port = static_cast<int>(number);
  return true;
}

std::vector<std::string> VeskUpdateSettings::LowerPeers() {
  std::vector<std::string> peers;
  const std::string text = Read("LowerPeers");
  for (size_t at = 0; at <= text.size() && !text.empty();) {
    const size_t end = std::min(text.find(',', at), text.size());
    std::string piece = text.substr(at, end - at);
    piece.erase(0, piece.find_first_not_of(' '));
    piece.erase(piece.find_last_not_of(' ') + 1);
    at = end + 1;
    boost::system::error_code ec;
    const auto parsed = boost::asio::ip::make_address_v4(piece, ec);
    if (ec || peers.size() >= kMaxLowerPeers) {
      CLOG(ERROR) << "LowerPeers: \"" << piece.substr(0, 100) << "\" ignored (no IPv4 address, or more than "
                  << kMaxLowerPeers << ")";
      continue;
    }
    peers.push_back(parsed.to_string());
  }
  return peers;
}
