#include "update/service/packages/PackageDigests.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/identity/MD5.h"
#include "tests/support/TestRoot.h"

namespace {

// The bytes this process has read so far (its read calls', whatever the page cache held).
long long ProcessBytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string field; io >> field;) {
    long long value = 0;
    io >> value;
    if (field == "rchar:") {
      return value;
    }
  }
  return -1;
}

// Peers that ask for one package at once have it read once, and all hear its digest.
TEST(PackageDigestsTest, CallersAskingAtOnceShareOneReadOfThePackage) {
  const std::string path = corvane::test::CaseFolder() + "/包.deb";
  const std::string bytes(32 << 20, 'p');
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string expected = MD5(bytes).ToString();
  const long long before = ProcessBytesRead();
  std::vector<std::string> digests(16);
  std::vector<std::thread> callers;
  for (std::string& digest : digests) {
    callers.emplace_back([&digest, &path] { digest = PackageDigests::Of(path); });
  }
  for (std::thread& caller : callers) {
    caller.join();
  }
  for (const std::string& digest : digests) {
    EXPECT_EQ(digest, expected);
  }
  EXPECT_LT(ProcessBytesRead() - before, 2 * static_cast<long long>(bytes.size())) << "the package was read more than once";
}

}  // namespace
