#include "core/identity/MachineCode.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ScriptPeer.h"
#include "platform/hwinfo/DiskInfo.h"
#include "platform/hwinfo/ProcessorInfo.h"

namespace {

bool IsUpperHex32(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

// The identity formula written again in Python, independent of the C++ code.
const char kPythonFormula[] =
    "import hashlib, sys\n"
    "md5 = lambda s: hashlib.md5(s.encode()).hexdigest()\n"
    "def swap(s):\n"
    "    c = list(s)\n"
    "    for i in range(0, len(c) - 1, 2):\n"
    "        c[i], c[i + 1] = c[i + 1], c[i]\n"
    "    return ''.join(c)\n"
    "cpu_ok, cpu, disk_ok, raw = sys.argv[1] == '1', sys.argv[2], sys.argv[3] == '1', sys.argv[4]\n"
    "disk = swap(raw).strip(' ') if disk_ok else ''\n"
    "if cpu_ok:\n"
    "    cpu_hash = md5(cpu).upper()\n"
    "    disk = swap(disk)\n"
    "else:\n"
    "    cpu_hash = md5('unkown').upper()\n"
    "print(md5(cpu_hash + md5(disk)).upper())\n";

struct Hardware {
  const char* name;
  bool cpuFound;
  const char* cpuId;
  bool diskReadable;
  const char* diskSerial;
};

class MachineCodeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::ProcessorInfo::SetReader(nullptr);
    platform::DiskInfo::SetReader(nullptr);
  }

  static void Use(const Hardware& hardware) {
    const std::string cpuId = hardware.cpuId;
    const bool cpuFound = hardware.cpuFound;
    platform::ProcessorInfo::SetReader([cpuId, cpuFound](std::string& id) {
      id = cpuId;
      return cpuFound;
    });
    const std::string serial = hardware.diskSerial;
    const bool readable = hardware.diskReadable;
    platform::DiskInfo::SetReader([serial, readable](std::string& out) {
      out = serial;
      return readable;
    });
  }
};

TEST_F(MachineCodeTest, AgreesWithThePythonFormula) {
  const Hardware cases[] = {
      {"both found", true, "BFEBFBFF000906EA", true, "WD-WCC4N7KJ2NXA"},
      {"serial with blanks", true, "BFEBFBFF000906EA", true, "  S3Z1NB0K123456 "},
      {"odd serial", true, "178BFBFF00A20F12", true, "ABCDE"},
      {"no serial", true, "BFEBFBFF000906EA", true, ""},
      {"no processor id", false, "", true, "WD-WCC4N7KJ2NXA"},
      {"no device database", true, "BFEBFBFF000906EA", false, ""},
  };
  for (const Hardware& hardware : cases) {
    Use(hardware);
    MachineCode code;
    code.LoadMachineCode();
    std::string expected;
    ASSERT_TRUE(corvane::test::ScriptPeer::Run({"-c", kPythonFormula, hardware.cpuFound ? "1" : "0",
                                                hardware.cpuId, hardware.diskReadable ? "1" : "0",
                                                hardware.diskSerial},
                                               expected));
    EXPECT_EQ(code.GetMachineCode() + "\n", expected) << hardware.name;
  }
}

TEST_F(MachineCodeTest, WithoutAnyHardwareItIsTheFallbackValue) {
  Use({"nothing", false, "", false, ""});
  MachineCode code;
  code.LoadMachineCode();
  // MD5 of (upper-case MD5 of "unkown") followed by the MD5 of the empty text, upper-cased.
  EXPECT_EQ(code.GetMachineCode(), "B3F62AB4D581EC67624DE8B45088C92D");
}

TEST_F(MachineCodeTest, DiskIdSwapsCharacterPairsAndTrims) {
  const struct {
    const char* serial;
    const char* diskId;
  } cases[] = {
      {"ABCDE", "BADCE"},  // the last unpaired character stays
      {"ABCD", "BADC"},
      {" ABCD  ", "A CB D"},
      {"", ""},
  };
  for (const auto& c : cases) {
    Use({"disk", true, "ID", true, c.serial});
    EXPECT_EQ(MachineCode::GetDiskId(), c.diskId) << '"' << c.serial << '"';
  }
  Use({"no database", true, "ID", false, "ignored"});
  EXPECT_EQ(MachineCode::GetDiskId(), "");
}

TEST_F(MachineCodeTest, IsEmptyBeforeTheLoadAndFixedAfterIt) {
  Use({"first", true, "BFEBFBFF000906EA", true, "SERIAL1"});
  MachineCode code;
  EXPECT_EQ(code.GetMachineCode(), "");
  code.LoadOnce();
  const std::string first = code.GetMachineCode();
  EXPECT_TRUE(IsUpperHex32(first)) << first;

  Use({"second", true, "BFEBFBFF000906EA", true, "SERIAL2"});
  code.LoadOnce();
  EXPECT_EQ(code.GetMachineCode(), first);
  code.LoadMachineCode();
  EXPECT_NE(code.GetMachineCode(), first);
}

TEST_F(MachineCodeTest, RealHardwareGivesTheSameCodeTwice) {
  MachineCode first;
  first.LoadOnce();
  MachineCode second;
  second.LoadOnce();
  EXPECT_TRUE(IsUpperHex32(first.GetMachineCode())) << first.GetMachineCode();
  EXPECT_EQ(first.GetMachineCode(), second.GetMachineCode());
}

}  // namespace
