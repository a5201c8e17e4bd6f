#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestRoot.h"

namespace {

bool Loaded(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  ::dlclose(handle);
  return true;
}

size_t CountBody(char* /*data*/, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

}  // namespace

// The program links the forwarders only: the library comes in with the first call.
TEST(DelayedLibraryTest, TheLibraryIsLoadedByTheFirstCall) {
  ASSERT_FALSE(Loaded("libcurl.so.4"));
  EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
  EXPECT_TRUE(Loaded("libcurl.so.4"));
}

// An option's one argument is passed on as the type its number gives: a long, a text, a function
// and a 64-bit offset all reach the library, and the information comes back through pointers.
TEST(DelayedLibraryTest, VariableArgumentsReachTheLibraryWithTheirTypes) {
  const std::filesystem::path file = std::filesystem::path(corvane::test::CaseFolder()) / "body.txt";
  std::ofstream(file) << "seventeen bytes.\n";
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  const std::string url = "file://" + file.string();
  size_t received = 0;
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CountBody), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received), CURLE_OK);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  EXPECT_EQ(received, 17u);
  char* effective = nullptr;
  curl_off_t size = 0;
  EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective), CURLE_OK);
  EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &size), CURLE_OK);
  EXPECT_STREQ(effective, url.c_str());
  EXPECT_EQ(size, 17);
  // A 64-bit offset: the transfer starts there.
  EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(10)), CURLE_OK);
  received = 0;
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  EXPECT_EQ(received, 7u);
  curl_easy_cleanup(curl);
}
