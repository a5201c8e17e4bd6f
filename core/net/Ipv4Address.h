#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

// An IPv4 address as a plain value: the phone's and the PC's address travel as one from the
// connection where they are learned to the reply that goes back. 0.0.0.0 stands for none. Text
// is made only where an address is shown or logged, and read only where text comes in.
class Ipv4Address {
 public:
  constexpr Ipv4Address() = default;
  // The address as a number in host byte order (what Boost.Asio's to_uint gives).
  constexpr explicit Ipv4Address(uint32_t hostOrder) : value_(hostOrder) {}

  // Dotted text ("192.168.1.23"); nothing for anything else.
  static std::optional<Ipv4Address> Parse(const std::string& text);

  constexpr uint32_t ToUint() const { return value_; }
  constexpr bool IsUnspecified() const { return value_ == 0; }
  // Dotted text.
  std::string ToString() const;

  friend bool operator==(Ipv4Address a, Ipv4Address b) { return a.value_ == b.value_; }
  friend bool operator!=(Ipv4Address a, Ipv4Address b) { return a.value_ != b.value_; }
  friend bool operator<(Ipv4Address a, Ipv4Address b) { return a.value_ < b.value_; }

 private:
  uint32_t value_ = 0;
};

// Dotted text, for log lines.
std::ostream& operator<<(std::ostream& out, Ipv4Address address);

// For tables by address.
namespace std {
template <>
struct hash<Ipv4Address> {
  size_t operator()(Ipv4Address address) const noexcept { return hash<uint32_t>()(address.ToUint()); }
};
}  // namespace std
