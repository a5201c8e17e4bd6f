#include "libs/socket/SocketPackage.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "libs/socket/PackageFormat.h"
#include "platform/log/Log.h"

namespace SocketNamespace {

SocketPackage::SocketPackage() : data_(inline_) {}

SocketPackage::~SocketPackage() { FreeBuffer(); }

bool SocketPackage::Grow(int32_t n) {
  int64_t capacity = 64;
  while (capacity < n) capacity *= 2;
  if (capacity > std::numeric_limits<int32_t>::max()) return false;
  if (data_ == inline_) {
    if (capacity > kInlineSize) {
      auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
      if (!block) return false;
      std::memcpy(block, inline_, kInlineSize);
      data_ = block;
    }
  } else {
    auto* block = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
    if (!block) return false;
    data_ = block;
  }
  capacity_ = static_cast<int32_t>(capacity);
  return true;
}

void SocketPackage::FreeBuffer() {
  if (data_ != inline_ && data_ != nullptr) std::free(data_);
  if (data_ != inline_) data_ = nullptr;
}

bool SocketPackage::Append(const void* bytes, int32_t n) {
  if (n <= 0) return n == 0;
  if (!data_) return false;
  const int64_t needed = static_cast<int64_t>(length_) + n;
  if (needed > std::numeric_limits<int32_t>::max()) return false;
  if (needed > capacity_ && !Grow(static_cast<int32_t>(needed))) return false;
  std::memcpy(data_ + length_, bytes, static_cast<size_t>(n));
  length_ += n;
  return true;
}

bool SocketPackage::AppendHead(const PackageHead& head) {
  const uint8_t bytes[kHeadSize] = {
      static_cast<uint8_t>(head.bodyLength >> 24), static_cast<uint8_t>(head.bodyLength >> 16),
      static_cast<uint8_t>(head.bodyLength >> 8),  static_cast<uint8_t>(head.bodyLength),
      head.reserved1, head.reserved2, head.commandLength, head.payloadLength};
  return Append(bytes, kHeadSize);
}

bool SocketPackage::Pack(const PackageHead& head, const void* body, int32_t bodyLength) {
  length_ = 0;
  return Append(&kPackageStartByte, 1) && AppendHead(head) && Append(body, bodyLength) &&
         Append(&kPackageEndByte, 1);
}

bool SocketPackage::PackMessage(const std::string& command, const void* payload, size_t payloadLength) {
  if (command.size() > static_cast<size_t>(kMaxCommandLength)) {
    CLOG(ERROR) << "error, command longer than " << kMaxCommandLength << " bytes, size=" << command.size();
    return false;
  }
  const uint64_t bodyLength = command.size() + static_cast<uint64_t>(payloadLength);
  if (bodyLength + kStartByteAndHeadSize + kEndByteSize > static_cast<uint64_t>(kMaxPackageSize)) {
    CLOG(ERROR) << "error, package size more than max package size=" << kMaxPackageSize
                << ", body size=" << bodyLength;
    return false;
  }
  PackageHead head;
  head.bodyLength = static_cast<uint32_t>(bodyLength);
  head.commandLength = static_cast<uint8_t>(command.size());
  head.payloadLength = static_cast<uint8_t>(payloadLength & 0xFF);
  length_ = 0;
  return Append(&kPackageStartByte, 1) && AppendHead(head) &&
         Append(command.data(), static_cast<int32_t>(command.size())) &&
         Append(payload, static_cast<int32_t>(payloadLength)) && Append(&kPackageEndByte, 1);
}

bool SocketPackage::Split(const uint8_t* package, size_t length, PackageParts& parts) {
  parts = PackageParts();
  if (!package || length < static_cast<size_t>(kStartByteAndHeadSize + kEndByteSize)) return false;
  const uint32_t bodyLength = (static_cast<uint32_t>(package[1]) << 24) |
                              (static_cast<uint32_t>(package[2]) << 16) |
                              (static_cast<uint32_t>(package[3]) << 8) | package[4];
  const size_t commandLength = package[7];
  if (static_cast<uint64_t>(bodyLength) + kStartByteAndHeadSize + kEndByteSize != length) return false;
  if (commandLength > bodyLength) return false;
  parts.command = package + kStartByteAndHeadSize;
  parts.commandLength = commandLength;
  parts.payload = parts.command + commandLength;
  parts.payloadLength = bodyLength - commandLength;
  return true;
}

}  // namespace SocketNamespace
