#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths/KnownFolders.h"
#include "platform/registry/RegistryStore.h"

using platform::RegistryRoot;
using platform::RegistryStore;

namespace {
constexpr auto kHKLM = RegistryRoot::LocalMachine;
}

TEST(RegistryStoreTest, ValuesRoundTripWithoutRegardToCase) {
  ASSERT_TRUE(RegistryStore::WriteString(kHKLM, "SOFTWARE\\tavix\\Corvane", "appkey", "0123abcd"));
  ASSERT_TRUE(RegistryStore::WriteString(kHKLM, "software\\TAVIX\\corvane", "Version", "3.1.0.0"));

  std::string value;
  ASSERT_TRUE(RegistryStore::ReadString(kHKLM, "Software\\Tavix\\CORVANE", "APPKEY", value));
  EXPECT_EQ(value, "0123abcd");
  ASSERT_TRUE(RegistryStore::ReadString(kHKLM, "SOFTWARE\\tavix\\Corvane", "version", value));
  EXPECT_EQ(value, "3.1.0.0");
  EXPECT_EQ(RegistryStore::ListSubKeys(kHKLM, "SOFTWARE\\tavix"), std::vector<std::string>{"Corvane"});

  ASSERT_TRUE(RegistryStore::DeleteValue(kHKLM, "SOFTWARE\\tavix\\Corvane", "appkey"));
  EXPECT_FALSE(RegistryStore::ReadString(kHKLM, "SOFTWARE\\tavix\\Corvane", "appkey", value));
}

TEST(RegistryStoreTest, MissingKeysAndValues) {
  std::string value = "untouched";
  EXPECT_FALSE(RegistryStore::ReadString(kHKLM, "SOFTWARE\\nobody", "x", value));
  EXPECT_EQ(value, "untouched");
  EXPECT_FALSE(RegistryStore::KeyExists(kHKLM, "SOFTWARE\\nobody"));
  EXPECT_TRUE(RegistryStore::ListSubKeys(kHKLM, "SOFTWARE\\nobody").empty());
}

TEST(RegistryStoreTest, KeyNamesNeverLeaveTheStore) {
  const char* bad[] = {"SOFTWARE\\..\\..\\escape", "SOFTWARE\\a/b", "", "SOFTWARE\\\\double", "SOFTWARE\\."};
  for (const char* key : bad) {
    EXPECT_FALSE(RegistryStore::WriteString(kHKLM, key, "v", "x")) << key;
  }
  EXPECT_FALSE(std::filesystem::exists(platform::KnownFolders::SystemRoot() + "/escape"));
}
