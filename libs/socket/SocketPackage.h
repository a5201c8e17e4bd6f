#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace SocketNamespace {

// The eight head bytes of a package. bodyLength is kept in host order and written big-endian.
struct PackageHead {
  uint32_t bodyLength = 0;     // command length plus the full payload length
  uint8_t reserved1 = 0;
  uint8_t reserved2 = 0;
  uint8_t commandLength = 0;
  uint8_t payloadLength = 0;   // only the low eight bits of the payload length; bodyLength rules
};

// Command and payload of a delivered package, pointing into the package's bytes.
struct PackageParts {
  const uint8_t* command = nullptr;
  size_t commandLength = 0;
  const uint8_t* payload = nullptr;
  size_t payloadLength = 0;

  std::string Command() const { return std::string(reinterpret_cast<const char*>(command), commandLength); }
};

// Builds one package in memory:
//   AD | bodyLength (4, big-endian) | 00 00 | commandLength | payloadLength | command | payload | DA
// Packages up to 512 bytes stay in an inline area; larger ones move once to a heap block.
// Owned by one thread at a time; not copyable because the data may point into the object itself.
class SocketPackage {
 public:
  SocketPackage();
  ~SocketPackage();
  SocketPackage(const SocketPackage&) = delete;
  SocketPackage& operator=(const SocketPackage&) = delete;

  // Writes a whole package: start byte, head, `body` (the command immediately followed by the
  // payload), end byte. False when memory runs out; the content is then incomplete.
  bool Pack(const PackageHead& head, const void* body, int32_t bodyLength);

  // Fills the head the way every sender does (bodyLength = command + payload, commandLength,
  // payloadLength modulo 256) and packs. False for a command over 255 bytes, a package over 64 MiB
  // or when memory runs out.
  bool PackMessage(const std::string& command, const void* payload, size_t payloadLength);

  // Appends the eight head bytes (bodyLength in network byte order, two reserved, command length,
  // payload length).
  bool AppendHead(const PackageHead& head);

  // Makes room for at least n bytes: 64 doubled until it fits; leaves the inline area past 512.
  bool Grow(int32_t n);

  // Releases the heap block, if the data has left the inline area.
  void FreeBuffer();

  const uint8_t* Data() const { return data_; }
  int32_t Length() const { return length_; }
  int32_t Capacity() const { return capacity_; }
  bool IsInline() const { return data_ == inline_; }

  // Splits a delivered package (start byte to end byte) into command and payload. The payload is all
  // of the body behind the command; the payload length byte is not used. A package whose size does
  // not match its body length, or whose command length exceeds its body length, carries no valid
  // command: both parts are left empty and false is returned. Nothing past `length` is read.
  static bool Split(const uint8_t* package, size_t length, PackageParts& parts);

 private:
  static constexpr int32_t kInlineSize = 512;

  bool Append(const void* bytes, int32_t n);

  uint8_t* data_;
  int32_t length_ = 0;
  int32_t capacity_ = kInlineSize;
  uint8_t inline_[kInlineSize];
};

}  // namespace SocketNamespace
