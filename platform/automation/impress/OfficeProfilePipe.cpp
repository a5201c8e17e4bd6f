#include "platform/automation/impress/OfficeProfilePipe.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/text/TextCodec.h"

namespace platform::automation {

namespace {

constexpr char kFileScheme[] = "file://";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decoded(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      plain += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

// A path segment's characters stay as they are, and the separators; every other byte is escaped.
// ASCII by itself, whatever the process's locale.
std::string Encoded(const std::string& path) {
  static const char kKept[] = "-._~!$&'()*+,;=:@/";
  std::string url;
  char escape[4];
  for (const char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alphanumeric || (byte != 0 && std::strchr(kKept, c) != nullptr)) {
      url += c;
    } else {
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      url += escape;
    }
  }
  return url;
}

}  // namespace

std::string OfficeProfilePipe::ProfileUrl(const std::vector<std::string>& officeArgs) {
  std::string named;
  for (const std::string& arg : officeArgs) {
    if (arg.rfind(kProfileArg, 0) == 0) named = arg.substr(std::strlen(kProfileArg));
  }
  std::string path;
  if (!named.empty()) {
    if (named.rfind(kFileScheme, 0) != 0) return std::string();
    path = Decoded(named.substr(std::strlen(kFileScheme)));
  } else {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (config != nullptr && config[0] == '/') {
      path = config;
    } else if (home != nullptr && home[0] == '/') {
      path = std::string(home) + "/.config";
    } else {
      return std::string();
    }
    path += "/libreoffice/4";
  }
  return kFileScheme + Encoded(path);
}

std::string OfficeProfilePipe::SingleInstancePipe(const std::string& profileUrl) {
  if (profileUrl.empty()) return std::string();
  const std::u16string units = TextCodec::Utf8ToUtf16(profileUrl);
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(units.data()),
                                                       static_cast<int>(units.size() * sizeof(char16_t))),
                               QCryptographicHash::Md5);
  std::string name = "SingleOfficeIPC_";
  char hex[3];
  for (const char byte : digest) {
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned char>(byte));
    name += hex;
  }
  return name;
}

}  // namespace platform::automation
