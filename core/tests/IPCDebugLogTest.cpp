#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ipc/IPCClient.h"
#include "core/ipc/IPCMessageDump.h"
#include "core/tests/PipePeer.h"
#include "core/utils/CommonUtils.h"
#include "platform/paths/KnownFolders.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::PipePeer;

IPCMessage MakeMessage(std::uint32_t type, const std::string& content) {
  IPCMessage message;
  message.totalLength = static_cast<std::uint32_t>(content.size() + IPCMessage::kHeaderLength);
  message.type = type;
  message.buffer.assign(content.begin(), content.end());
  message.buffer.push_back('\0');
  return message;
}

std::string ContentLine(const std::string& dump) {
  const std::string label = "Message content is: ";
  const std::size_t start = dump.find(label) + label.size();
  return dump.substr(start, dump.find("\n--------------End", start) - start);
}

TEST(IPCMessageDumpTest, ShowsLengthTypeAndContent) {
  const std::string dump = FormatIPCMessageDump(MakeMessage(IPCMessage::kBytesType, std::string("abc\0def", 7)));
  EXPECT_EQ(dump,
            "\n-------------Start----------------\nMessage is:\n"
            "Message total length is: 15\nMessage symbol is: 80000000\n"
            "Message content is: abc\n--------------End-----------------\n");

  const struct {
    std::uint32_t type;
    std::string content;
    const char* shown;
  } cases[] = {
      {IPCMessage::kIntType, std::string("\x01\x02\x03\xfe", 4), "FE030201"},
      {IPCMessage::kInt64Type, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8), "0807060504030201"},
      {IPCMessage::kIntType, std::string("\x01", 1), "01"},  // shorter than its type: no over-read
      {7, "xyz", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentLine(FormatIPCMessageDump(MakeMessage(c.type, c.content))), c.shown) << c.shown;
  }
}

TEST(IPCMessageDumpTest, PasswordValuesNeverReachTheDump) {
  const struct {
    const char* content;
    const char* shown;
  } cases[] = {
      {"{\n   \"act\" : -2,\n   \"password\" : \"12345678\",\n   \"share\" : true\n}",
       "{\n   \"act\" : -2,\n   \"password\" : \"set\",\n   \"share\" : true\n}"},
      {"{\"Password\":\"a\\\"b\\\\\",\"ssid\":\"x\"}", "{\"Password\":\"set\",\"ssid\":\"x\"}"},
      {"{\"password\": 1234}", "{\"password\": \"set\"}"},
      {"{\"password\" : \"unterminated", "{\"password\" : \"set\""},
      {"the word password alone", "the word password alone"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentLine(FormatIPCMessageDump(MakeMessage(IPCMessage::kBytesType, c.content))), c.shown);
  }
}

class IPCDebugLogTest : public ::testing::Test {
 protected:
  // The client's configuration folder: APPDATA/Tavix/<executable stem>.
  static fs::path ConfigFolder() {
    return fs::path(platform::KnownFolders::RoamingAppData()) / "Tavix" /
           fs::path(platform::KnownFolders::ExecutablePath()).stem();
  }

  static std::vector<fs::path> DebugFiles() {
    std::vector<fs::path> files;
    for (const fs::path& folder : {ConfigFolder(), fs::current_path()}) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().filename().string().rfind("ZOVEro_Debug_", 0) == 0) files.push_back(entry.path());
      }
    }
    return files;
  }

  static void SendPassword(const std::string& pipe) {
    PipePeer peer(pipe, {"accept", "readframe", "sendtext=ok"});
    ASSERT_TRUE(peer.WaitUntilServed());
    IPCClient client(1024);
    ASSERT_EQ(client.Connect(CommonUtils::Utf8ToWide(pipe)), IPCClient::kSuccess);
    const std::string text = "{\"password\" : \"hunter22\"}";
    ASSERT_EQ(client.WriteBytes(text.data(), text.size()), IPCClient::kSuccess);
    ASSERT_EQ(client.ReadMessage(), IPCClient::kSuccess);
    ASSERT_TRUE(peer.Finish());
  }
};

TEST_F(IPCDebugLogTest, NothingIsLoggedWithoutTheSwitchFile) {
  SendPassword("no-switch");
  EXPECT_TRUE(DebugFiles().empty());
}

TEST_F(IPCDebugLogTest, SimpleLogWritesOneMaskedFileInTheConfigurationFolder) {
  fs::create_directories(ConfigFolder());
  std::ofstream(ConfigFolder() / "ZOVEro.ini") << "[Log]\nType=SimpleLog\n";
  SendPassword("with-switch");

  const std::vector<fs::path> files = DebugFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].parent_path(), ConfigFolder());
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream file(files[0]);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("\nWrote \n-------------Start"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\nRead \n-------------Start"), std::string::npos);
  EXPECT_NE(text.str().find("Message content is: ok\n"), std::string::npos);
  EXPECT_NE(text.str().find("\"password\" : \"set\""), std::string::npos);
  EXPECT_EQ(text.str().find("hunter22"), std::string::npos);
}

}  // namespace
