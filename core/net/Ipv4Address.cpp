#include "core/net/Ipv4Address.h"

#include <arpa/inet.h>

#include <ostream>

std::optional<Ipv4Address> Ipv4Address::Parse(const std::string& text) {
  in_addr address{};
  if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
    return std::nullopt;
  }
  return Ipv4Address(ntohl(address.s_addr));
}

std::string Ipv4Address::ToString() const {
  in_addr address{};
  address.s_addr = htonl(value_);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

std::ostream& operator<<(std::ostream& out, Ipv4Address address) { return out << address.ToString(); }
