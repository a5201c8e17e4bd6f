#include "core/identity/MD5.h"

#include <cstring>
#include <memory>

namespace {

// Large enough that a file is read in few system calls and the stream's own buffer is bypassed,
// small enough to stay in the cache between the read and the digest.
constexpr std::size_t kStreamBlockSize = 256 * 1024;

inline std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLittleEndian(std::uint32_t value, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

// The round functions: F in the form that needs one operation fewer, H with the part without x
// first. Each step adds the message word and the constant first, which do not wait for the step
// before, so that the chain from one step's result to the next is as short as it can be.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ ((y) ^ (z)))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
#define MD5_STEP(f, a, b, c, d, x, s, ac)      \
  (a) += (x) + static_cast<std::uint32_t>(ac); \
  (a) += f((b), (c), (d));                     \
  (a) = RotateLeft((a), (s)) + (b)
// G(b, c, d) = (b & d) | (c & ~d): the two terms share no bit, so they may be added, and the one
// without b is added before b is known.
#define MD5_STEP_G(a, b, c, d, x, s, ac)                     \
  (a) += (x) + static_cast<std::uint32_t>(ac) + ((c) & ~(d)); \
  (a) += (b) & (d);                                           \
  (a) = RotateLeft((a), (s)) + (b)

}  // namespace

MD5::MD5() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  count_[0] = count_[1] = 0;
  std::memset(buffer_, 0, sizeof(buffer_));
  std::memset(digest_, 0, sizeof(digest_));
}

MD5::MD5(const std::string& text) : MD5() { Update(text.data(), text.size()); }

void MD5::Update(const void* input, std::size_t length) {
  finished_ = false;
  const auto* bytes = static_cast<const std::uint8_t*>(input);
  std::size_t index = (count_[0] >> 3) & 0x3F;

  // The bit count is 64 bits wide in two words; lengths past 2^32 bytes carry into the high word.
  const std::uint64_t bits = static_cast<std::uint64_t>(length) << 3;
  const std::uint32_t low = static_cast<std::uint32_t>(bits);
  count_[0] += low;
  if (count_[0] < low) {
    ++count_[1];
  }
  count_[1] += static_cast<std::uint32_t>(bits >> 32);

  const std::size_t partLength = 64 - index;
  std::size_t i = 0;
  if (length >= partLength) {
    std::memcpy(&buffer_[index], bytes, partLength);
    Transform(buffer_);
    for (i = partLength; i + 63 < length; i += 64) {
      Transform(&bytes[i]);
    }
    index = 0;
  }
  if (length > i) {
    std::memcpy(&buffer_[index], &bytes[i], length - i);
  }
}

void MD5::UpdateFromStream(std::ifstream& stream) {
  if (!stream) {
    return;
  }
  const std::unique_ptr<char[]> block(new char[kStreamBlockSize]);
  while (!stream.eof()) {
    stream.read(block.get(), kStreamBlockSize);
    const std::streamsize got = stream.gcount();
    if (got > 0) {
      Update(block.get(), static_cast<std::size_t>(got));
    }
    if (!stream && !stream.eof()) {
      break;  // a read error: the content so far is all there is
    }
  }
  stream.close();
}

std::string MD5::ToString() {
  if (!finished_) {
    // Finalising pads and transforms in place; keep the running digest so more bytes can follow.
    std::uint32_t savedState[4];
    std::uint32_t savedCount[2];
    std::uint8_t savedBuffer[64];
    std::memcpy(savedState, state_, sizeof(state_));
    std::memcpy(savedCount, count_, sizeof(count_));
    std::memcpy(savedBuffer, buffer_, sizeof(buffer_));
    Final();
    std::memcpy(state_, savedState, sizeof(state_));
    std::memcpy(count_, savedCount, sizeof(count_));
    std::memcpy(buffer_, savedBuffer, sizeof(buffer_));
    finished_ = true;
  }
  return BytesToHexString(digest_, sizeof(digest_));
}

void MD5::Final() {
  static const std::uint8_t kPadding[64] = {0x80};
  std::uint8_t bits[8];
  StoreLittleEndian(count_[0], bits);
  StoreLittleEndian(count_[1], bits + 4);
  const std::size_t index = (count_[0] >> 3) & 0x3F;
  const std::size_t padLength = (index < 56) ? (56 - index) : (120 - index);
  Update(kPadding, padLength);
  Update(bits, 8);
  for (int i = 0; i < 4; ++i) {
    StoreLittleEndian(state_[i], &digest_[i * 4]);
  }
}

std::string MD5::BytesToHexString(const std::uint8_t* bytes, std::size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text(length * 2, '0');
  for (std::size_t i = 0; i < length; ++i) {
    text[i * 2] = kDigits[bytes[i] >> 4];
    text[i * 2 + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

void MD5::Transform(const std::uint8_t* block) {
  std::uint32_t a = state_[0];
  std::uint32_t b = state_[1];
  std::uint32_t c = state_[2];
  std::uint32_t d = state_[3];
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = LoadLittleEndian(block + i * 4);
  }

  MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0xd76aa478);
  MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756);
  MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 0x242070db);
  MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee);
  MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf);
  MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 0x4787c62a);
  MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 0xa8304613);
  MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 0xfd469501);
  MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 0x698098d8);
  MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af);
  MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1);
  MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 0x895cd7be);
  MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 0x6b901122);
  MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 0xfd987193);
  MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 0xa679438e);
  MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 0x49b40821);

  MD5_STEP_G(a, b, c, d, x[1], 5, 0xf61e2562);
  MD5_STEP_G(d, a, b, c, x[6], 9, 0xc040b340);
  MD5_STEP_G(c, d, a, b, x[11], 14, 0x265e5a51);
  MD5_STEP_G(b, c, d, a, x[0], 20, 0xe9b6c7aa);
  MD5_STEP_G(a, b, c, d, x[5], 5, 0xd62f105d);
  MD5_STEP_G(d, a, b, c, x[10], 9, 0x02441453);
  MD5_STEP_G(c, d, a, b, x[15], 14, 0xd8a1e681);
  MD5_STEP_G(b, c, d, a, x[4], 20, 0xe7d3fbc8);
  MD5_STEP_G(a, b, c, d, x[9], 5, 0x21e1cde6);
  MD5_STEP_G(d, a, b, c, x[14], 9, 0xc33707d6);
  MD5_STEP_G(c, d, a, b, x[3], 14, 0xf4d50d87);
  MD5_STEP_G(b, c, d, a, x[8], 20, 0x455a14ed);
  MD5_STEP_G(a, b, c, d, x[13], 5, 0xa9e3e905);
  MD5_STEP_G(d, a, b, c, x[2], 9, 0xfcefa3f8);
  MD5_STEP_G(c, d, a, b, x[7], 14, 0x676f02d9);
  MD5_STEP_G(b, c, d, a, x[12], 20, 0x8d2a4c8a);

  MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 0xfffa3942);
  MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 0x8771f681);
  MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122);
  MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 0xfde5380c);
  MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 0xa4beea44);
  MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70);
  MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6);
  MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa);
  MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085);
  MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 0x04881d05);
  MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039);
  MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5);
  MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665);

  MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 0xf4292244);
  MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 0x432aff97);
  MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 0xab9423a7);
  MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 0xfc93a039);
  MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 0x655b59c3);
  MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 0xffeff47d);
  MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 0x85845dd1);
  MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 0xa3014314);
  MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1);
  MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 0xf7537e82);
  MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 0xbd3af235);
  MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 0xeb86d391);

  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}
