#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "libs/socket/BufBuilder.h"
#include "libs/socket/SocketPackage.h"

using namespace SocketNamespace;

namespace {

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

struct GoldenCase {
  std::string name;
  std::string command;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> package;
};

// The cases shared with the Python package builder of the loopback tests.
std::vector<GoldenCase> LoadGoldenCases() {
  std::ifstream file(CORVANE_SOURCE_DIR "/libs/socket/tests/frames.json");
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(builder, file, &root, &errors)) << errors;
  std::vector<GoldenCase> cases;
  for (const auto& item : root) {
    GoldenCase c;
    c.name = item["name"].asString();
    c.command = item["command"].asString();
    if (item.isMember("payloadHex")) {
      c.payload = FromHex(item["payloadHex"].asString());
    } else {
      for (int i = 0; i < item["payloadPattern"].asInt(); ++i) c.payload.push_back(static_cast<uint8_t>(i & 0xFF));
    }
    c.package = FromHex(item["packageHex"].asString());
    cases.push_back(c);
  }
  return cases;
}

std::vector<uint8_t> Bytes(const SocketPackage& package) {
  return std::vector<uint8_t>(package.Data(), package.Data() + package.Length());
}

}  // namespace

TEST(SocketPackageTest, BuildsTheGoldenPackagesAndSplitsThemBack) {
  const auto cases = LoadGoldenCases();
  ASSERT_EQ(cases.size(), 4u);
  for (const auto& c : cases) {
    SocketPackage package;
    ASSERT_TRUE(package.PackMessage(c.command, c.payload.data(), c.payload.size())) << c.name;
    EXPECT_EQ(Bytes(package), c.package) << c.name;

    PackageParts parts;
    ASSERT_TRUE(SocketPackage::Split(c.package.data(), c.package.size(), parts)) << c.name;
    EXPECT_EQ(parts.Command(), c.command) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(parts.payload, parts.payload + parts.payloadLength), c.payload) << c.name;
  }
}

TEST(SocketPackageTest, PackWritesHeadAndBodyAsGiven) {
  PackageHead head;
  head.bodyLength = 5;
  head.commandLength = 3;
  head.payloadLength = 2;
  const uint8_t body[] = {'a', 'b', 'c', 1, 2};
  SocketPackage package;
  ASSERT_TRUE(package.Pack(head, body, sizeof body));
  EXPECT_EQ(Bytes(package), FromHex("ad00000005000003026162630102da"));
  // Packing again starts from the beginning.
  ASSERT_TRUE(package.Pack(head, body, sizeof body));
  EXPECT_EQ(package.Length(), 15);
}

TEST(SocketPackageTest, LargePackageLeavesTheInlineAreaOnceWithContentIntact) {
  SocketPackage package;
  EXPECT_TRUE(package.IsInline());
  const std::string payload(600, 'p');
  ASSERT_TRUE(package.PackMessage("cmd", payload.data(), payload.size()));
  EXPECT_FALSE(package.IsInline());
  EXPECT_EQ(package.Length(), 10 + 3 + 600);
  EXPECT_EQ(package.Capacity(), 1024);
  EXPECT_EQ(package.Data()[8], 600 & 0xFF);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(package.Data()) + 12, 600), payload);
  EXPECT_EQ(package.Data()[package.Length() - 1], 0xDA);
}

TEST(SocketPackageTest, RefusesCommandsOver255BytesAndPackagesOver64MiB) {
  SocketPackage package;
  EXPECT_FALSE(package.PackMessage(std::string(256, 'c'), nullptr, 0));
  EXPECT_TRUE(package.PackMessage(std::string(255, 'c'), nullptr, 0));
  const std::vector<uint8_t> payload(0x4000000 - 10 - 3 + 1);
  EXPECT_FALSE(package.PackMessage("abc", payload.data(), payload.size()));
  EXPECT_TRUE(package.PackMessage("abc", payload.data(), payload.size() - 1));
  EXPECT_EQ(package.Length(), 0x4000000);
}

TEST(SocketPackageTest, SplitRefusesPackagesThatDoNotHoldWhatTheirHeadSays) {
  struct Case {
    const char* name;
    std::string hex;
  } cases[] = {
      {"command longer than body", "ad00000002000005006162da"},
      {"shorter than its body length", "ad0000000500000302616263da"},
      {"longer than its body length", "ad000000010000010061 62da"},
      {"shorter than a head", "ad000000"},
  };
  for (auto& c : cases) {
    c.hex.erase(std::remove(c.hex.begin(), c.hex.end(), ' '), c.hex.end());
    const auto bytes = FromHex(c.hex);
    PackageParts parts;
    EXPECT_FALSE(SocketPackage::Split(bytes.data(), bytes.size(), parts)) << c.name;
    EXPECT_EQ(parts.commandLength, 0u) << c.name;
    EXPECT_EQ(parts.payloadLength, 0u) << c.name;
  }
}

TEST(SocketPackageTest, PayloadLengthByteIsNotUsedToCut) {
  // 256-byte payload: the length byte says 0, the body length rules.
  std::vector<uint8_t> payload(256, 7);
  SocketPackage package;
  ASSERT_TRUE(package.PackMessage("x", payload.data(), payload.size()));
  EXPECT_EQ(package.Data()[8], 0);
  PackageParts parts;
  ASSERT_TRUE(SocketPackage::Split(package.Data(), static_cast<size_t>(package.Length()), parts));
  EXPECT_EQ(parts.payloadLength, 256u);
}

TEST(BufBuilderTest, GrowsByDoublingFrom64AndAdoptsBlocks) {
  SocketBuffer empty;
  EXPECT_EQ(empty.Data(), nullptr);
  const std::string text(100, 't');
  ASSERT_TRUE(empty.Append(text.data(), 100));
  EXPECT_EQ(empty.Capacity(), 128);
  EXPECT_EQ(empty.Length(), 100);

  SocketBuffer exact(15);
  ASSERT_TRUE(exact.Append(text.data(), 15));
  EXPECT_EQ(exact.Capacity(), 15);

  auto* block = static_cast<uint8_t*>(TrivialAllocator::Malloc(10));
  SocketBuffer adopted(block, 10, SocketBuffer::AdoptBlock());
  EXPECT_EQ(adopted.Data(), block);
  EXPECT_EQ(adopted.Length(), 10);
  EXPECT_EQ(adopted.Capacity(), 10);
}
