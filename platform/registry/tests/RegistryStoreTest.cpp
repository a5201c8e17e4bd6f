#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini/IniFile.h"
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

TEST(RegistryStoreTest, DwordValuesRoundTripAndHaveOneTypePerName) {
  constexpr char kKey[] = "SYSTEM\\Class\\0001";
  for (uint32_t number : {0u, 0x4u, 0x84u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(RegistryStore::WriteDword(kHKLM, kKey, "Characteristics", number));
    uint32_t read = 1;
    ASSERT_TRUE(RegistryStore::ReadDword(kHKLM, kKey, "characteristics", read)) << number;
    EXPECT_EQ(read, number);
  }

  std::string text;
  uint32_t number = 7;
  EXPECT_FALSE(RegistryStore::ReadString(kHKLM, kKey, "Characteristics", text)) << "a DWORD is not a string";
  ASSERT_TRUE(RegistryStore::WriteString(kHKLM, kKey, "Characteristics", "4"));
  EXPECT_FALSE(RegistryStore::ReadDword(kHKLM, kKey, "Characteristics", number)) << "a string is not a DWORD";
  EXPECT_EQ(number, 7u);
  ASSERT_TRUE(RegistryStore::WriteDword(kHKLM, kKey, "Characteristics", 4));
  EXPECT_FALSE(RegistryStore::ReadString(kHKLM, kKey, "Characteristics", text)) << "the string was replaced";

  ASSERT_TRUE(RegistryStore::DeleteValue(kHKLM, kKey, "Characteristics"));
  EXPECT_FALSE(RegistryStore::ReadDword(kHKLM, kKey, "Characteristics", number));
  EXPECT_FALSE(RegistryStore::ReadDword(kHKLM, "SYSTEM\\nobody", "Characteristics", number));
}

TEST(RegistryStoreTest, MalformedDwordTextIsNoValue) {
  ASSERT_TRUE(RegistryStore::WriteDword(kHKLM, "SYSTEM\\Class", "seed", 1));
  const std::string file = platform::KnownFolders::SystemRoot() + "/registry/HKLM/SYSTEM/Class/values.ini";
  for (const char* text : {"", "4", "0000000g", "000000004", "-0000004", "0x000004"}) {
    ASSERT_TRUE(platform::IniFile::WriteString(file, "DwordValues", "Characteristics", text));
    uint32_t number = 7;
    EXPECT_FALSE(RegistryStore::ReadDword(kHKLM, "SYSTEM\\Class", "Characteristics", number)) << text;
    EXPECT_EQ(number, 7u) << text;
  }
}
