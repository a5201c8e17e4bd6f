#include "core/identity/MD5.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScriptPeer.h"
#include "tests/support/TestRoot.h"

namespace {

struct Vector {
  const char* input;
  const char* digest;
};

// The test suite of RFC 1321.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

std::string WriteFile(const std::string& name, const std::string& content) {
  const std::string path = corvane::test::TestRoot() + "/" + name;
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

std::string RandomBytes(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string bytes(length, '\0');
  for (auto& c : bytes) {
    c = static_cast<char>(byte(random));
  }
  return bytes;
}

TEST(MD5Test, MatchesTheRfc1321Suite) {
  for (const Vector& vector : kRfc1321) {
    EXPECT_EQ(MD5(vector.input).ToString(), vector.digest) << '"' << vector.input << '"';
  }
}

// Lengths around the block and padding seams, and some long ones, added whole and in random
// pieces, against Python's hashlib.
TEST(MD5Test, RandomBuffersAgreeWithHashlib) {
  const std::size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 1024, 1025, 4103, 100000, 1 << 20};
  std::mt19937 random(20261213);
  std::vector<std::string> buffers;
  std::vector<std::string> arguments{"-c",
                                     "import hashlib, sys\n"
                                     "for p in sys.argv[1:]:\n"
                                     "    print(hashlib.md5(open(p, 'rb').read()).hexdigest())\n"};
  for (std::size_t length : lengths) {
    buffers.push_back(RandomBytes(random, length));
    arguments.push_back(WriteFile("random-" + std::to_string(length), buffers.back()));
  }
  std::string output;
  ASSERT_TRUE(corvane::test::ScriptPeer::Run(arguments, output)) << output;
  std::istringstream expected(output);

  for (const std::string& buffer : buffers) {
    std::string digest;
    expected >> digest;
    MD5 whole;
    whole.Update(buffer.data(), buffer.size());
    EXPECT_EQ(whole.ToString(), digest) << buffer.size() << " bytes at once";

    MD5 pieces;
    std::uniform_int_distribution<std::size_t> pieceLength(0, 200);
    for (std::size_t at = 0; at < buffer.size();) {
      const std::size_t n = std::min(pieceLength(random), buffer.size() - at);
      pieces.Update(buffer.data() + at, n);
      at += n;
    }
    EXPECT_EQ(pieces.ToString(), digest) << buffer.size() << " bytes in pieces";
  }
}

// Sizes around the read block (256 KiB) and the digest block (64 bytes), and a file much larger
// than one read.
TEST(MD5Test, StreamGivesTheDigestOfItsWholeContentAndIsClosed) {
  std::mt19937 random(7);
  constexpr std::size_t kBlock = 256 * 1024;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1025}, kBlock - 1, kBlock, kBlock + 1,
                                 2 * kBlock + 65, 9 * kBlock + 3}) {
    const std::string content = RandomBytes(random, size);
    std::ifstream stream(WriteFile("stream-" + std::to_string(size), content), std::ios::binary);
    ASSERT_TRUE(stream.is_open()) << size;

    MD5 fromStream;
    fromStream.UpdateFromStream(stream);
    MD5 fromMemory;
    fromMemory.Update(content.data(), content.size());
    EXPECT_EQ(fromStream.ToString(), fromMemory.ToString()) << size << " bytes";
    EXPECT_FALSE(stream.is_open()) << size;
  }
}

TEST(MD5Test, FailedStreamAddsNothingAndStaysOpen) {
  std::ifstream stream(WriteFile("failed-stream", "content"), std::ios::binary);
  stream.setstate(std::ios::failbit);
  MD5 digest;
  digest.UpdateFromStream(stream);
  EXPECT_EQ(digest.ToString(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_TRUE(stream.is_open());
}

TEST(MD5Test, ToStringKeepsTheRunningDigest) {
  MD5 digest("message ");
  const std::string first = digest.ToString();
  EXPECT_EQ(digest.ToString(), first);
  EXPECT_EQ(first, MD5("message ").ToString());

  // Bytes added after a digest was taken continue the same message. 61 bytes first puts the
  // padding across a block boundary, which must not disturb the pending bytes either.
  digest.Update("digest", 6);
  EXPECT_EQ(digest.ToString(), "f96b697d7cb7938d525a2f31aaf161d0");
  const std::string longText(61, 'x');
  MD5 acrossBlocks(longText);
  acrossBlocks.ToString();
  acrossBlocks.Update("yz", 2);
  EXPECT_EQ(acrossBlocks.ToString(), MD5(longText + "yz").ToString());
}

}  // namespace
