#include "core/settings/ClientFolderName.h"

#include <boost/uuid/detail/sha1.hpp>

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kMaxPlainNameLength = 64;

bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxPlainNameLength && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string Sha1Hex(const std::string& text) {
  boost::uuids::detail::sha1 sha1;
  sha1.process_bytes(text.data(), text.size());
  boost::uuids::detail::sha1::digest_type digest;
  sha1.get_digest(digest);
  std::string hex;
  for (unsigned int word : digest) {
    char part[9];
    std::snprintf(part, sizeof(part), "%08x", word);
    hex += part;
  }
  return hex;
}

}  // namespace

std::string ClientFolderName(const std::string& clientGuid) {
  return IsPlainName(clientGuid) ? clientGuid : Sha1Hex(clientGuid);
}
