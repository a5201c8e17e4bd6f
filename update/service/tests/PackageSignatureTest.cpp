#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestRoot.h"
#include "update/service/cloud/PackageSignature.h"
#include "update/service/tests/SigningKey.h"

namespace fs = std::filesystem;
using corvane::test::SigningKey;

namespace {

const std::string kInstaller = "#!/bin/sh\n# 课件安装包 2.0\n";

void WriteSignedFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class PackageSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(key_.Made());
    ASSERT_TRUE(other_.Made());
    WriteSignedFile(package_, kInstaller);
  }

  const std::string folder_ = corvane::test::CaseFolder() + "/签名";
  const SigningKey key_{folder_ + "/发布者"};
  const SigningKey other_{folder_ + "/他人"};
  const std::string package_ = folder_ + "/2.0.exe";
};

TEST_F(PackageSignatureTest, OnlyTheKeysSignatureOverTheseBytesHolds) {
  const std::string signature = key_.Sign(package_);
  ASSERT_FALSE(signature.empty());
  std::string flipped = signature;
  flipped[flipped.size() / 2] ^= 1;
  const struct {
    const char* name;
    std::string signature;
    std::string bytes;  // the package's bytes when checked
    bool holds;
  } cases[] = {
      {"the key's signature", signature, kInstaller, true},
      {"one byte of the package changed", signature, kInstaller.substr(0, kInstaller.size() - 1) + "!", false},
      {"the package cut short", signature, kInstaller.substr(0, 10), false},
      {"a bit of the signature changed", flipped, kInstaller, false},
      {"another key's signature", other_.Sign(package_), kInstaller, false},
      {"the key's signature with PKCS #1 v1.5 padding", key_.Sign(package_, false), kInstaller, false},
      {"no signature", "", kInstaller, false},
      {"a signature too long to be one", std::string(PackageSignature::kMaxSignatureBytes + 1, 'x'), kInstaller,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSignedFile(package_, c.bytes);
    EXPECT_EQ(PackageSignature::Verify(package_, c.signature, key_.PublicKeyFile()), c.holds);
  }
}

TEST_F(PackageSignatureTest, AKeyThatVouchesForNothingRefusesEverySignature) {
  const std::string signature = key_.Sign(package_);
  const std::string open = folder_ + "/open.pub.pem";
  fs::copy_file(key_.PublicKeyFile(), open);
  fs::permissions(open, fs::perms(0666));
  const std::string notAKey = folder_ + "/not-a-key.pem";
  WriteSignedFile(notAKey, "-----BEGIN PUBLIC KEY-----\n不是密钥\n-----END PUBLIC KEY-----\n");
  const SigningKey weak(folder_ + "/短", 1024);
  ASSERT_TRUE(weak.Made());
  const struct {
    const char* name;
    std::string keyFile;
    std::string signature;
  } cases[] = {
      {"a key file others may replace", open, signature},
      {"a file that holds no key", notAKey, signature},
      {"a missing key file", folder_ + "/missing.pem", signature},
      {"a key too short to resist forgery", weak.PublicKeyFile(), weak.Sign(package_)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(PackageSignature::Verify(package_, c.signature, c.keyFile));
  }
}

TEST_F(PackageSignatureTest, TheKeptSignatureLiesBesideThePackage) {
  EXPECT_FALSE(PackageSignature::VerifyKept(package_, key_.PublicKeyFile())) << "no signature kept yet";
  ASSERT_TRUE(key_.SignBeside(package_));
  EXPECT_EQ(PackageSignature::FileFor(package_), package_ + ".sig");
  EXPECT_TRUE(PackageSignature::VerifyKept(package_, key_.PublicKeyFile()));
  WriteSignedFile(package_ + ".sig", std::string(PackageSignature::kMaxSignatureBytes + 100, 's'));
  EXPECT_FALSE(PackageSignature::VerifyKept(package_, key_.PublicKeyFile()));
}

TEST(PackageSignatureUrlTest, TheSignatureUrlAddsToThePathAheadOfAnyQuery) {
  const struct {
    const char* url;
    const char* signature;
  } cases[] = {
      {"http://10.0.0.1:9090/key/1.1.exe", "http://10.0.0.1:9090/key/1.1.exe.sig"},
      {"https://cdn.example/files/a.exe?token=x&e=1", "https://cdn.example/files/a.exe.sig?token=x&e=1"},
      {"https://cdn.example/files/a.deb#part", "https://cdn.example/files/a.deb.sig#part"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackageSignature::UrlFor(c.url), c.signature) << c.url;
  }
}

}  // namespace
