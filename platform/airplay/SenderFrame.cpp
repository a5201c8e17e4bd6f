#include "platform/airplay/SenderFrame.h"

#include <errno.h>
#include <sys/socket.h>

#include "platform/json/JsonTextReader.h"

namespace airplaylib {
namespace {

// Bytes read; fewer than `size` when the peer closed or a read failed (errno set then).
size_t ReadAll(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::recv(fd, data + done, size - done, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      if (n == 0) {
        errno = 0;
      }
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

uint32_t BigEndian(const uint8_t* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

void PutBigEndian(uint32_t value, uint8_t* b) {
  b[0] = static_cast<uint8_t>(value >> 24);
  b[1] = static_cast<uint8_t>(value >> 16);
  b[2] = static_cast<uint8_t>(value >> 8);
  b[3] = static_cast<uint8_t>(value);
}

}  // namespace

SenderFrame::ReadResult SenderFrame::Read(int fd, SenderFrame& frame, std::string& error) {
  uint8_t length[4];
  size_t got = ReadAll(fd, length, sizeof length);
  if (got == 0 && errno == 0) {
    return ReadResult::kClosed;
  }
  if (got != sizeof length) {
    error = "frame cut short";
    return ReadResult::kBad;
  }
  const uint32_t headerLength = BigEndian(length);
  if (headerLength > kMaxHeader) {
    error = "header of " + std::to_string(headerLength) + " bytes is over the cap";
    return ReadResult::kBad;
  }
  frame.header.assign(headerLength, '\0');
  if (ReadAll(fd, reinterpret_cast<uint8_t*>(&frame.header[0]), headerLength) != headerLength ||
      ReadAll(fd, length, sizeof length) != sizeof length) {
    error = "frame cut short";
    return ReadResult::kBad;
  }
  const uint32_t payloadLength = BigEndian(length);
  if (payloadLength > kMaxPayload) {
    error = "payload of " + std::to_string(payloadLength) + " bytes is over the cap";
    return ReadResult::kBad;
  }
  frame.payload.resize(payloadLength);
  if (ReadAll(fd, frame.payload.data(), payloadLength) != payloadLength) {
    error = "frame cut short";
    return ReadResult::kBad;
  }
  return ReadResult::kFrame;
}

bool SenderFrame::ParseHeader(Json::Value& value) const { return JsonTextReader::Parse(header, value); }

bool SenderFrame::Write(int fd, const std::string& header, const uint8_t* payload, size_t size) {
  if (header.size() > kMaxHeader || size > kMaxPayload) {
    return false;
  }
  uint8_t length[4];
  PutBigEndian(static_cast<uint32_t>(header.size()), length);
  if (!WriteAll(fd, length, sizeof length) ||
      !WriteAll(fd, reinterpret_cast<const uint8_t*>(header.data()), header.size())) {
    return false;
  }
  PutBigEndian(static_cast<uint32_t>(size), length);
  return WriteAll(fd, length, sizeof length) && (size == 0 || WriteAll(fd, payload, size));
}

}  // namespace airplaylib
