#include "core/settings/ClientFolderName.h"

#include <algorithm>

#include "core/identity/MD5.h"

namespace {

constexpr size_t kMaxPlainNameLength = 64;

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxPlainNameLength && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

std::string ClientFolderName(const std::string& clientGuid) {
  return IsPlainName(clientGuid) ? clientGuid : MD5(clientGuid).ToString();
}
