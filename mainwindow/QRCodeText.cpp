#include "mainwindow/QRCodeText.h"

#include <arpa/inet.h>

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/log/Log.h"

namespace {

bool IsUsable(uint32_t address, bool skipMappingNet) {
  const uint32_t host = ntohl(address);
  if (host == 0 || host == 0x7F000001u || (host & 0xFFFF0000u) == 0xA9FE0000u) {
    return false;
  }
  return !(skipMappingNet && (host & 0xFFFFFF00u) == 0xC0A83500u);
}

}  // namespace

std::vector<uint32_t> QRCodeText::LocalIpTable(uint32_t boardIp, std::vector<platform::Adapter> adapters,
                                               bool skipMappingNet) {
  std::vector<uint32_t> table;
  if (boardIp != 0) {
    table.push_back(boardIp);
  }
  std::sort(adapters.begin(), adapters.end(),
            [](const platform::Adapter& a, const platform::Adapter& b) { return a.name < b.name; });
  for (const platform::Adapter& adapter : adapters) {
    if (adapter.ipv4Addresses.empty()) {
      continue;
    }
    in_addr parsed{};
    if (::inet_pton(AF_INET, adapter.ipv4Addresses.front().c_str(), &parsed) != 1 ||
        !IsUsable(parsed.s_addr, skipMappingNet)) {
      continue;
    }
    table.push_back(parsed.s_addr);
  }
  return table;
}

std::string QRCodeText::BuildRaw(const std::vector<uint32_t>& addresses, const std::optional<Hotspot>& hotspot,
                                 const std::string& wirelessNetwork, const std::string& guidSuffix) {
  QByteArray packed(static_cast<int>(addresses.size() * 4), '\0');
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::memcpy(packed.data() + i * 4, &addresses[i], 4);
  }
  std::string text = "i" + packed.toBase64().toStdString() + "\n";
  if (hotspot) {
    text += "s" + hotspot->ssid + "\n" + "p" + hotspot->password + "\n";
  } else if (!wirelessNetwork.empty()) {
    text += "w" + wirelessNetwork + "\n";
  }
  return text + "u" + guidSuffix + "\n";
}

std::string QRCodeText::BuildUrl(const std::string& rawText, const std::string& downloadUrl) {
  if (downloadUrl.empty()) {
    return rawText;
  }
  QUrl url(QString::fromStdString(downloadUrl), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) {
    // The QR code is built every second: an address is logged once, not each time.
    static std::mutex mutex;
    static std::string logged;
    std::lock_guard<std::mutex> lock(mutex);
    if (logged != downloadUrl) {
      logged = downloadUrl;
      CLOG(WARNING) << "the download address does not parse, using the raw text: " << url.errorString().toStdString();
    }
    return rawText;
  }
  const QByteArray encoded = QUrl::toPercentEncoding(QString::fromUtf8(rawText.data(), static_cast<int>(rawText.size())));
  url.setQuery("qr=" + QString::fromLatin1(encoded), QUrl::StrictMode);
  return url.toEncoded().toStdString();
}

std::string QRCodeText::MaskedForLog(const std::string& rawText) {
  std::string masked;
  size_t start = 0;
  while (start < rawText.size()) {
    size_t end = rawText.find('\n', start);
    end = end == std::string::npos ? rawText.size() : end;
    const std::string line = rawText.substr(start, end - start);
    masked += (masked.empty() ? "" : " ") + (line.rfind('p', 0) == 0 ? std::string("p***") : line);
    start = end + 1;
  }
  return masked;
}
