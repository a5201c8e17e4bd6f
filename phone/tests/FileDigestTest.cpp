// The digest that follows a file as its writer fills it: the same MD5 as reading the whole file
// afterwards, however the writes and the end are spread.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/identity/MD5.h"
#include "phone/features/filetransfer/FileDigest.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(rng());
  }
  return bytes;
}

class FileDigestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::path(corvane::test::TestRoot()) / "digest.bin";
    Truncate();
  }

  void Truncate() { std::ofstream(path_, std::ios::binary | std::ios::trunc); }

  void TearDown() override { fs::remove(path_); }

  void Append(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::app) << bytes;
  }

  // Completes `digest` at `size` bytes and waits up to 20 s for its result.
  static bool Result(FileDigest& digest, uint64_t size, std::string& md5) {
    auto result = std::make_shared<std::promise<std::string>>();
    std::future<std::string> future = result->get_future();
    digest.Complete(size, [result](const std::string& value) { result->set_value(value); });
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      return false;
    }
    md5 = future.get();
    return true;
  }

  fs::path path_;
};

TEST_F(FileDigestTest, DigestOfTheWrittenBytesWhateverTheSteps) {
  struct Case {
    const char* name;
    std::size_t stored;               // in place before the digest starts (a resumed transfer)
    std::vector<std::size_t> writes;  // reported one after the other
  };
  const Case cases[] = {
      {"new file in small writes", 0, {1, 63, 64, 1000, 3000}},
      {"new file in one write", 0, {700000}},
      {"resumed file", 300000, {5, 200000}},
      {"resumed file with nothing left", 4096, {}},
      {"empty file", 0, {}},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    Truncate();
    std::string data = RandomBytes(c.stored, seed++);
    Append(data);
    const std::shared_ptr<FileDigest> digest = FileDigest::Start(path_, data.size());
    for (std::size_t count : c.writes) {
      const std::string bytes = RandomBytes(count, seed++);
      Append(bytes);
      data += bytes;
      digest->Advance(data.size());
    }
    std::string md5;
    ASSERT_TRUE(Result(*digest, data.size(), md5)) << c.name;
    EXPECT_EQ(md5, MD5(data).ToString()) << c.name;
  }
}

TEST_F(FileDigestTest, OnlyTheCompletedSizeCounts) {
  const std::string data = RandomBytes(5000, 9);
  Append(data);
  const std::shared_ptr<FileDigest> digest = FileDigest::Start(path_, 0);
  std::string md5;
  ASSERT_TRUE(Result(*digest, 4000, md5));
  EXPECT_EQ(md5, MD5(data.substr(0, 4000)).ToString());
}

TEST_F(FileDigestTest, FileShorterThanItsSizeOrMissingGivesNoDigest) {
  Append(RandomBytes(100, 3));
  std::string md5 = "unset";
  ASSERT_TRUE(Result(*FileDigest::Start(path_, 0), 200, md5));
  EXPECT_EQ(md5, "");
  md5 = "unset";
  ASSERT_TRUE(Result(*FileDigest::Start(path_.string() + ".missing", 0), 10, md5));
  EXPECT_EQ(md5, "");
}

TEST_F(FileDigestTest, CancelledDigestNeverReportsAndEnds) {
  Append(RandomBytes(1 << 20, 4));
  std::shared_ptr<FileDigest> digest = FileDigest::Start(path_, 1 << 20);
  const std::weak_ptr<FileDigest> watch = digest;
  bool reported = false;
  digest->Cancel();
  digest->Complete(1 << 20, [&reported](const std::string&) { reported = true; });
  digest.reset();
  // The digest's thread holds it until the thread ends.
  for (int i = 0; i < 1000 && !watch.expired(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(reported);
}

}  // namespace
