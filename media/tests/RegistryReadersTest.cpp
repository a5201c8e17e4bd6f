#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/RegistryReaders.h"
#include "platform/registry/RegistryStore.h"

namespace {

using platform::RegistryRoot;
using platform::RegistryStore;

constexpr auto kHKLM = RegistryRoot::LocalMachine;
constexpr char kNetClass[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";
const std::wstring kNetClassW = L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";

}  // namespace

TEST(RegistryReadersTest, ListsTheDirectSubKeys) {
  for (const char* key : {"0000", "0001", "0001\\Ndi", "Properties"}) {
    ASSERT_TRUE(RegistryStore::WriteString(kHKLM, std::string(kNetClass) + "\\" + key, "v", "1"));
  }
  EXPECT_EQ(EnumRegistrySubKeys(kHKLM, kNetClassW), (std::vector<std::wstring>{L"0000", L"0001", L"Properties"}));
  EXPECT_TRUE(EnumRegistrySubKeys(kHKLM, kNetClassW + L"\\0000").empty());
  EXPECT_TRUE(EnumRegistrySubKeys(kHKLM, L"SYSTEM\\nobody").empty());
}

TEST(RegistryReadersTest, ValuesOfTheRightTypeOnly) {
  const std::string key = std::string(kNetClass) + "\\0001";
  const std::wstring keyW = kNetClassW + L"\\0001";
  ASSERT_TRUE(RegistryStore::WriteDword(kHKLM, key, "Characteristics", 0x84));
  ASSERT_TRUE(RegistryStore::WriteString(kHKLM, key, "NetCfgInstanceId", "{5A1B}"));
  ASSERT_TRUE(RegistryStore::WriteString(kHKLM, key, "Cut", std::string("{5A1B}\0tail", 11)));

  uint32_t number = 7;
  EXPECT_TRUE(ReadRegistryDword(kHKLM, keyW, L"Characteristics", number));
  EXPECT_EQ(number, 0x84u);
  std::wstring text = L"untouched";
  EXPECT_TRUE(ReadRegistryString(kHKLM, keyW, L"NetCfgInstanceId", text));
  EXPECT_EQ(text, L"{5A1B}");
  EXPECT_TRUE(ReadRegistryString(kHKLM, keyW, L"Cut", text));
  EXPECT_EQ(text, L"{5A1B}") << "a string stops at its first zero";

  struct Miss {
    const wchar_t* key;
    const wchar_t* value;
  } misses[] = {{L"0001", L"NetCfgInstanceId"}, {L"0001", L"Missing"}, {L"0009", L"Characteristics"}};
  for (const Miss& miss : misses) {
    number = 7;
    EXPECT_FALSE(ReadRegistryDword(kHKLM, kNetClassW + L"\\" + miss.key, miss.value, number)) << miss.value;
    EXPECT_EQ(number, 7u);
  }
  text = L"untouched";
  EXPECT_FALSE(ReadRegistryString(kHKLM, keyW, L"Characteristics", text)) << "a DWORD is not a string";
  EXPECT_FALSE(ReadRegistryString(kHKLM, keyW, L"Missing", text));
  EXPECT_EQ(text, L"untouched");
}
