#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/hwinfo/DiskInfo.h"
#include "platform/hwinfo/ProcessorInfo.h"

namespace {

// "cpu family", "model" and "stepping" of the first processor in /proc/cpuinfo.
std::map<std::string, int> CpuInfoSignature() {
  std::map<std::string, int> fields;
  std::ifstream file("/proc/cpuinfo");
  std::string line;
  while (std::getline(file, line) && !line.empty()) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    std::string key = line.substr(0, colon);
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key == "cpu family" || key == "model" || key == "stepping") {
      fields[key] = std::stoi(line.substr(colon + 1));
    }
  }
  return fields;
}

TEST(ProcessorInfoTest, IdIsTheCpuidSignatureAsWindowsFormatsIt) {
#if defined(__x86_64__) || defined(__i386__)
  std::string id;
  ASSERT_TRUE(platform::ProcessorInfo::ReadProcessorId(id));
  ASSERT_TRUE(id.size() == 16 && id.find_first_not_of("0123456789ABCDEF") == std::string::npos) << id;

  // The last eight digits are EAX of leaf 1: stepping, model and family as the kernel decodes them.
  const unsigned long eax = std::stoul(id.substr(8), nullptr, 16);
  const int baseFamily = static_cast<int>((eax >> 8) & 0xF);
  const int family = baseFamily == 0xF ? baseFamily + static_cast<int>((eax >> 20) & 0xFF) : baseFamily;
  int model = static_cast<int>((eax >> 4) & 0xF);
  if (baseFamily == 0x6 || baseFamily == 0xF) {
    model += static_cast<int>((eax >> 16) & 0xF) << 4;
  }
  const auto expected = CpuInfoSignature();
  if (expected.size() == 3) {
    EXPECT_EQ(family, expected.at("cpu family"));
    EXPECT_EQ(model, expected.at("model"));
    EXPECT_EQ(static_cast<int>(eax & 0xF), expected.at("stepping"));
  }
#else
  GTEST_SKIP() << "no CPUID on this architecture";
#endif
}

TEST(ProcessorInfoTest, ReaderCanBeReplacedAndRestored) {
  platform::ProcessorInfo::SetReader([](std::string& id) {
    id = "partial";
    return false;
  });
  std::string id = "old";
  EXPECT_FALSE(platform::ProcessorInfo::ReadProcessorId(id));
  EXPECT_EQ(id, "");  // a failed read leaves no half value

  platform::ProcessorInfo::SetReader(nullptr);
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_TRUE(platform::ProcessorInfo::ReadProcessorId(id));
#endif
}

TEST(DiskInfoTest, DeviceDatabaseIsReadable) {
  std::string serial;
  EXPECT_TRUE(platform::DiskInfo::ReadFixedDiskSerial(serial));
  EXPECT_EQ(serial.find('\n'), std::string::npos);
}

TEST(DiskInfoTest, ReaderCanBeReplacedAndRestored) {
  platform::DiskInfo::SetReader([](std::string& serial) {
    serial = "partial";
    return false;
  });
  std::string serial;
  EXPECT_FALSE(platform::DiskInfo::ReadFixedDiskSerial(serial));
  EXPECT_EQ(serial, "");
  platform::DiskInfo::SetReader(nullptr);
  EXPECT_TRUE(platform::DiskInfo::ReadFixedDiskSerial(serial));
}

}  // namespace
