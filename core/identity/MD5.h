#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

// MD5 message digest (RFC 1321) with lower-case hexadecimal output. One object digests one byte
// sequence; it may be owned by any one thread at a time and takes no lock.
class MD5 {
 public:
  MD5();
  // Starts with the bytes of `text`.
  explicit MD5(const std::string& text);

  void Update(const void* input, std::size_t length);
  // Adds the stream's whole content, then closes it. A stream already in a failed state adds
  // nothing and is left open.
  void UpdateFromStream(std::ifstream& stream);
  // The digest of every byte added so far, as 32 lower-case hexadecimal digits. More bytes may be
  // added afterwards: the running state is kept.
  std::string ToString();

 private:
  void Transform(const std::uint8_t* block);
  void Final();
  static std::string BytesToHexString(const std::uint8_t* bytes, std::size_t length);

  std::uint32_t state_[4];
  std::uint32_t count_[2];  // message length in bits, low word first
  std::uint8_t buffer_[64];
  std::uint8_t digest_[16];
  bool finished_ = false;
};
