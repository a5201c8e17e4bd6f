#include "libs/socket/FrameReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <boost/make_shared.hpp>

#include "platform/log/Log.h"

namespace SocketNamespace {

FrameReader::FrameReader() { Reset(); }

FrameReader::~FrameReader() { FreePackage(); }

void FrameReader::FreePackage() {
  std::free(package_);
  package_ = nullptr;
}

void FrameReader::Reset() {
  std::memset(head_, 0, sizeof head_);
  cursor_ = head_;
  wanted_ = kStartByteAndHeadSize;
  receivingBody_ = false;
  FreePackage();
  packageSize_ = 0;
  blockSize_ = 0;
  headReceived_ = 0;
  packageReceived_ = 0;
}

bool FrameReader::Consume(int32_t n, SocketBufferPtr& package) {
  if (n < 1) return true;
  if (n > wanted_) {
    CLOG(ERROR) << "error, read more bytes than wanted, data size=" << n << ", wanted=" << wanted_;
    return false;
  }
  packageReceived_ += n;
  if (!receivingBody_) {
    headReceived_ += n;
    if (headReceived_ < kStartByteAndHeadSize) {
      cursor_ = head_ + headReceived_;
      wanted_ = kStartByteAndHeadSize - headReceived_;
      return true;
    }
    receivingBody_ = true;
    const uint32_t bodyLength = (static_cast<uint32_t>(head_[1]) << 24) | (static_cast<uint32_t>(head_[2]) << 16) |
                                (static_cast<uint32_t>(head_[3]) << 8) | head_[4];
    if (bodyLength >= static_cast<uint64_t>(maxPackageSize_)) {
      CLOG(ERROR) << "error, whole package size more than max package size=" << maxPackageSize_ << " byte"
                  << ", parse get body size=" << bodyLength << ", data size = " << n << ", data hex=\n"
                  << HexDump(cursor_, static_cast<size_t>(n));
      return false;
    }
    const uint64_t wholeSize = static_cast<uint64_t>(bodyLength) + kStartByteAndHeadSize + kEndByteSize;
    if (wholeSize > static_cast<uint64_t>(maxPackageSize_)) {
      CLOG(ERROR) << "error, whole package size more than max package size=" << maxPackageSize_ << " byte"
                  << ", parse get wholePackageSize package size=" << wholeSize << ", data size = " << n
                  << ", data hex=\n"
                  << HexDump(cursor_, static_cast<size_t>(n));
      return false;
    }
    packageSize_ = static_cast<int32_t>(wholeSize);
    return Grow();
  }
  cursor_ += n;
  wanted_ -= n;
  if (packageReceived_ < packageSize_) return wanted_ > 0 || Grow();

  package = boost::make_shared<SocketBuffer>(package_, packageSize_, SocketBuffer::AdoptBlock());
  package_ = nullptr;
  Reset();
  return true;
}

bool FrameReader::Grow() {
  const int64_t larger = std::max<int64_t>(kFirstBlockSize, int64_t{blockSize_} * 2);
  const auto size = static_cast<int32_t>(std::min<int64_t>(larger, packageSize_));
  auto* block = static_cast<uint8_t*>(TrivialAllocator::Realloc(package_, static_cast<size_t>(size)));
  if (!block) {
    CLOG(ERROR) << "error, no memory for " << size << " bytes of a package of size=" << packageSize_;
    return false;
  }
  if (!package_) std::memcpy(block, head_, kStartByteAndHeadSize);
  package_ = block;
  blockSize_ = size;
  cursor_ = package_ + packageReceived_;
  wanted_ = blockSize_ - packageReceived_;
  return true;
}

void FrameReader::SetMaxPackageSize(int64_t size) {
  maxPackageSize_ = size > 0 && size < kMaxPackageSize ? size : kMaxPackageSize;
}

std::string FrameReader::HexDump(const uint8_t* bytes, size_t n) {
  std::string text;
  text.reserve(n * 3 + n / 16 + 1);
  char cell[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(cell, sizeof cell, "%02x ", bytes[i]);
    text += cell;
    if ((i + 1) % 16 == 0) text += '\n';
  }
  return text;
}

}  // namespace SocketNamespace
