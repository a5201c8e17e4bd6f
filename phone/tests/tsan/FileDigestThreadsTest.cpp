// The transfer digest under ThreadSanitizer: a writer on one thread reports what it has written
// while the digest's thread reads it back; owners that let go before the digest ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/identity/MD5.h"
#include "phone/features/filetransfer/FileDigest.h"
#include "tests/support/TestRoot.h"

namespace {

std::filesystem::path Path() { return std::filesystem::path(corvane::test::TestRoot()) / "tsan-digest.bin"; }

TEST(FileDigestThreadsTest, WriterAndDigestRunSideBySide) {
  std::ofstream(Path(), std::ios::binary | std::ios::trunc);
  std::shared_ptr<FileDigest> digest = FileDigest::Start(Path(), 0);
  auto result = std::make_shared<std::promise<std::string>>();
  std::future<std::string> future = result->get_future();
  std::string data;
  std::thread writer([&] {
    std::ofstream out(Path(), std::ios::binary | std::ios::app);
    for (int i = 0; i < 200; ++i) {
      const std::string piece(1000 + i, static_cast<char>(i));
      out << piece << std::flush;
      data += piece;
      digest->Advance(data.size());
    }
    digest->Complete(data.size(), [result](const std::string& md5) { result->set_value(md5); });
    digest.reset();  // the digest's thread keeps it until it is done
  });
  writer.join();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(future.get(), MD5(data).ToString());
}

TEST(FileDigestThreadsTest, CancelWhileReadingEndsTheThread) {
  std::ofstream(Path(), std::ios::binary | std::ios::trunc) << std::string(4 << 20, 'c');
  for (int i = 0; i < 20; ++i) {
    std::shared_ptr<FileDigest> digest = FileDigest::Start(Path(), 4 << 20);
    const std::weak_ptr<FileDigest> watch = digest;
    std::thread canceller([digest] { digest->Cancel(); });
    digest.reset();
    canceller.join();
    for (int wait = 0; wait < 1000 && !watch.expired(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(watch.expired());
  }
}

}  // namespace
