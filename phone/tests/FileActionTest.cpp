// Act 5 commands: receptions prepared, downloads described, files opened or deleted, the phone's
// folder shown. Replies and the shell opener are recorded.
#include <unistd.h>

#include <limits>

#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/tests/FileLinkFixture.h"
#include "platform/paths/KnownFolders.h"
#include "platform/shellopen/ShellOpener.h"

namespace fs = std::filesystem;

namespace {

class FileActionTest : public FileLinkFixture {
 protected:
  void SetUp() override {
    FileLinkFixture::SetUp();
    platform::ShellOpener::SetRecorder([this](platform::ShellOpener::Verb verb, const std::string& path) {
      opened_.push_back((verb == platform::ShellOpener::Verb::kOpen ? "open " : "show ") + path);
      return 0;
    });
    folder_ = ReceiveRoot() / "dev-1";
  }

  void TearDown() override {
    platform::ShellOpener::SetRecorder(nullptr);
    FileLinkFixture::TearDown();
  }

  Json::Value Command(Json::Value command, int replyCmd) {
    const std::size_t before = SentCount();
    command["act"] = 5;
    processor_.ProcessJsonPacket(Packet(command));
    if (replyCmd == 0) {
      EXPECT_EQ(SentCount(), before) << "no reply expected";
      return Json::Value();
    }
    Sent reply;
    EXPECT_TRUE(WaitFor(5, replyCmd, reply, before));
    EXPECT_EQ(reply.destination, kPhoneIp);
    return reply.json;
  }

  static Json::Value Upload(const std::string& device, const std::string& name, uint64_t size) {
    Json::Value c;
    c["cmd"] = 1;
    c["deviceUUID"] = device;
    c["filename"] = name;
    c["filesize"] = Json::UInt64(size);
    c["transmitID"] = "tx";
    return c;
  }

  static Json::Value Info(const std::string& device, const std::string& name, int64_t start,
                          const std::string& userInfo = "") {
    Json::Value c;
    c["cmd"] = 5;
    c["deviceUUID"] = device;
    c["filename"] = name;
    c["startposition"] = Json::Int64(start);
    c["transmitID"] = "tx";
    c["userinfo"] = userInfo;
    return c;
  }

  static Json::Value Operation(int type, const std::string& device, const std::string& name) {
    Json::Value c;
    c["cmd"] = 7;
    c["operationtype"] = type;
    c["deviceUUID"] = device;
    c["filename"] = name;
    return c;
  }

  // Every path under the test root, to show that a refused command changed nothing.
  static std::vector<std::string> Tree() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(platform::KnownFolders::Home()))) {
      paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  ZLFileActionProcessor processor_;
  std::vector<std::string> opened_;
  fs::path folder_;
};

TEST_F(FileActionTest, UploadRequestPreparesANewFileAndResumesAnExistingOne) {
  Json::Value reply = Command(Upload("dev-1", "movie.mp4", 25000), 2);
  EXPECT_EQ(reply["resulttype"].asInt(), 1);
  EXPECT_EQ(reply["failreason"].asInt(), 0);
  EXPECT_EQ(reply["startposition"].asUInt64(), 0u);
  EXPECT_EQ(reply["listeningport"].asInt(), 7992);
  EXPECT_EQ(reply["transmitID"].asString(), "tx");
  EXPECT_EQ(fs::file_size(folder_ / "movie.mp4"), 25000u);
  EXPECT_EQ(ReadFile(folder_ / "movie.mp4.tmp"), "0");

  WriteFile(folder_ / "movie.mp4.tmp", "1000");
  reply = Command(Upload("dev-1", "movie.mp4", 25000), 2);
  EXPECT_EQ(reply["startposition"].asUInt64(), 1000u);
  EXPECT_EQ(reply["resulttype"].asInt(), 1);

  fs::remove(folder_ / "movie.mp4.tmp");
  EXPECT_EQ(Command(Upload("dev-1", "movie.mp4", 25000), 2)["startposition"].asUInt64(), 0u);
  WriteFile(folder_ / "movie.mp4.tmp", "99999");
  EXPECT_EQ(Command(Upload("dev-1", "movie.mp4", 25000), 2)["startposition"].asUInt64(), 0u)
      << "a position past the size starts over";
}

TEST_F(FileActionTest, UploadBeyondTheFreeSpaceIsRefused) {
  const Json::Value reply = Command(Upload("dev-1", "huge.bin", uint64_t{1} << 60), 2);
  EXPECT_EQ(reply["resulttype"].asInt(), 2);
  EXPECT_EQ(reply["failreason"].asInt(), 1);
  EXPECT_FALSE(fs::exists(folder_ / "huge.bin"));
}

TEST_F(FileActionTest, UploadOfNegativeSizeIsRefusedAndCreatesNothing) {
  Json::Value upload = Upload("dev-1", "minus.bin", 0);
  upload["filesize"] = Json::Int64(-5);
  const Json::Value reply = Command(upload, 2);
  EXPECT_EQ(reply["resulttype"].asInt(), 2);
  EXPECT_EQ(reply["failreason"].asInt(), 1);
  EXPECT_FALSE(fs::exists(folder_ / "minus.bin"));
}

TEST_F(FileActionTest, UploadFoldersAreMadeForTheirUserAlone) {
  ASSERT_EQ(Command(Upload("dev-p", "p.bin", 10), 2)["resulttype"].asInt(), 1);
  EXPECT_EQ(fs::status(folder_.parent_path() / "dev-p").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(FileActionTest, NumbersPastTheSignedRangeAreRefusedAsTooLarge) {
  const Json::UInt64 huge = std::numeric_limits<Json::UInt64>::max();
  Json::Value upload = Upload("dev-1", "n.bin", 0);
  upload["filesize"] = huge;
  EXPECT_EQ(Command(upload, 2)["resulttype"].asInt(), 2);
  WriteFile(folder_ / "n.bin", "data");
  Json::Value info = Info("dev-1", "n.bin", 0);
  info["startposition"] = huge;
  EXPECT_EQ(Command(info, 6)["resulttype"].asInt(), 2);
}

TEST_F(FileActionTest, FileInfoReportsTheSizeAndRefusesAStartBeyondIt) {
  WriteFile(folder_ / "doc.pdf", std::string(3000, 'x'));
  Json::Value reply = Command(Info("dev-1", "doc.pdf", 100), 6);
  EXPECT_EQ(reply["resulttype"].asInt(), 1);
  EXPECT_EQ(reply["filesize"].asUInt64(), 3000u);
  EXPECT_EQ(reply["listeningport"].asInt(), 7992);
  reply = Command(Info("dev-1", "doc.pdf", 3001), 6);
  EXPECT_EQ(reply["resulttype"].asInt(), 2);
  EXPECT_EQ(reply["failreason"].asInt(), 1);
  EXPECT_EQ(reply["filesize"].asUInt64(), 3000u);
  reply = Command(Info("dev-1", "missing.pdf", 0), 6);
  EXPECT_EQ(reply["resulttype"].asInt(), 2);
  EXPECT_EQ(reply["filesize"].asUInt64(), 0u);
}

TEST_F(FileActionTest, SlideThumbnailsLieInTheTemporaryFolder) {
  fs::path path;
  ASSERT_TRUE(PhoneFilePath::Resolve("zorevoviva", "x/0007", "width=320;height=180", path));
  EXPECT_EQ(path, fs::path(platform::KnownFolders::UserTemp()) / "Corvane" / "x" / "0007_320w_180h.jpg");
  WriteFile(path, "jpeg");
  const Json::Value reply = Command(Info("zorevoviva", "x/0007", 0, "width=320;height=180"), 6);
  EXPECT_EQ(reply["resulttype"].asInt(), 1);
  EXPECT_EQ(reply["filesize"].asUInt64(), 4u);
  EXPECT_FALSE(PhoneFilePath::Resolve("zorevoviva", "../../0007", "width=1", path));
  EXPECT_FALSE(PhoneFilePath::Resolve("rizadadeda", "0001.jpg", "../x", path)) << "no whiteboard folder known";
}

TEST_F(FileActionTest, OpenGoesThroughTheShellOpenerAndDeleteRemovesTheProgressToo) {
  WriteFile(folder_ / "a.PNG", "png");
  WriteFile(folder_ / "a.Png", "png");
  WriteFile(folder_ / "notes.txt", "text");
  WriteFile(folder_ / "notes.txt.tmp", "4");
  EXPECT_EQ(Command(Operation(1, "dev-1", "a.PNG"), 8)["operationresult"].asInt(), 0);
  EXPECT_EQ(Command(Operation(1, "dev-1", "a.Png"), 8)["operationresult"].asInt(), 0);
  EXPECT_EQ(opened_, (std::vector<std::string>{"open " + (folder_ / "a.PNG").string(),
                                                "open " + (folder_ / "a.Png").string()}));
  Json::Value reply = Command(Operation(2, "dev-1", "notes.txt"), 8);
  EXPECT_EQ(reply["operationresult"].asInt(), 0);
  EXPECT_EQ(reply["operationtype"].asInt(), 2);
  EXPECT_EQ(reply["filename"].asString(), "notes.txt");
  EXPECT_FALSE(fs::exists(folder_ / "notes.txt"));
  EXPECT_FALSE(fs::exists(folder_ / "notes.txt.tmp"));
  EXPECT_EQ(Command(Operation(2, "dev-1", "notes.txt"), 8)["operationresult"].asInt(), -2);
  EXPECT_EQ(Command(Operation(3, "dev-1", "notes.txt"), 8)["operationresult"].asInt(), 0);
}

TEST_F(FileActionTest, OpenFolderSelectsTheFocusFileOrOpensTheFolder) {
  fs::create_directories(folder_);
  Json::Value c;
  c["cmd"] = 9;
  c["deviceUUID"] = "dev-1";
  c["focusfilename"] = "p.jpg";
  Command(c, 0);
  c["focusfilename"] = Json::Value();
  Command(c, 0);
  EXPECT_EQ(opened_, (std::vector<std::string>{"show " + (folder_ / "p.jpg").string(), "open " + folder_.string()}));
}

TEST_F(FileActionTest, PictureExtensionsAreMatchedExactly) {
  for (const char* name : {"a.bmp", "a.jpg", "a.JPEG", "a.jpe", "a.DIB", "a.gif"}) {
    EXPECT_TRUE(ZLFileActionProcessor::IsPictureFile(name)) << name;
  }
  for (const char* name : {"a.Jpg", "a.txt", "jpg", "a.jpg.tmp"}) {
    EXPECT_FALSE(ZLFileActionProcessor::IsPictureFile(name)) << name;
  }
}

TEST_F(FileActionTest, PathAttacksAreRefusedAndLeaveTheDiskUnchanged) {
  WriteFile(ReceiveRoot() / "victim.txt", "keep");
  WriteFile(folder_ / "inside.txt", "keep");
  struct Case {
    const char* name;
    std::string device;
    std::string file;
  };
  const Case cases[] = {
      {"dot-dot device", "../x", "victim.txt"},
      {"dot-dot device alone", "..", "victim.txt"},
      {"dot-dot file", "dev-1", "../victim.txt"},
      {"absolute file", "dev-1", "/etc/passwd"},
      {"absolute device", "/tmp", "x"},
      {"backslash file", "dev-1", "..\\victim.txt"},
      {"NUL in file", "dev-1", std::string("inside.txt\0x", 12)},
      {"empty device", "", "victim.txt"},
  };
  const std::vector<std::string> before = Tree();
  for (const Case& c : cases) {
    Json::Value reply = Command(Upload(c.device, c.file, 10), 2);
    EXPECT_EQ(reply["resulttype"].asInt(), 2) << c.name;
    reply = Command(Info(c.device, c.file, 0), 6);
    EXPECT_EQ(reply["resulttype"].asInt(), 2) << c.name;
    EXPECT_EQ(Command(Operation(1, c.device, c.file), 8)["operationresult"].asInt(), -EINVAL) << c.name;
    EXPECT_EQ(Command(Operation(2, c.device, c.file), 8)["operationresult"].asInt(), -EINVAL) << c.name;
    Json::Value folder;
    folder["cmd"] = 9;
    folder["deviceUUID"] = c.device;
    folder["focusfilename"] = c.file;
    Command(folder, 0);
  }
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(ReadFile(ReceiveRoot() / "victim.txt"), "keep");
  EXPECT_TRUE(opened_.empty());
}

}  // namespace

namespace {

TEST(ZLFileActionProcessorTest, ProcessNamesAreComparedExactly) {
  EXPECT_TRUE(ZLFileActionProcessor::IsProcessRunning(L"corvane_phone_tests"));
  EXPECT_FALSE(ZLFileActionProcessor::IsProcessRunning(L"CORVANE_PHONE_TESTS"));
  EXPECT_FALSE(ZLFileActionProcessor::IsProcessRunning(L"corvane_phone_test"));
}

}  // namespace
