#include <gtest/gtest.h>
#include <json/json.h>

#include <QObject>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "companions/tests/CloudDrive.h"
#include "companions/whiteboard/UploadQueue.h"
#include "companions/whiteboard/UploadWorker.h"
#include "companions/whiteboard/VnUploadTask.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "tests/support/Hex.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestRoot.h"

using corvane::test::LogCapture;

namespace {

const std::string kValidPath = "/api/v1/drive/upload/valid";
const std::string kCreatePath = "/api/v1/drive/upload/create/special";
const std::string kBlackboardPath = "/api/v1/drive/blackboard/new";
const std::string kToken = "T-秘密令牌";
const std::string kPictureBytes = std::string("\xFF\xD8\xFF\xE0 board picture \x00\x01\x02", 22) + std::string(5000, 'x');

// The states the task emitted, in order.
class UploadStateRecord {
 public:
  void Listen(VnUploadTask& task) {
    QObject::connect(
        &task, &VnUploadTask::vnUploadStateChanged, &task,
        [this](const VnUploadState& state) {
          std::lock_guard<std::mutex> lock(mutex_);
          states_.push_back(state);
          changed_.notify_all();
        },
        Qt::DirectConnection);
  }

  // The state of upload number `count` (from 1), waiting for it up to 60 s; -1 when none came.
  int Await(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return states_.size() >= count; })) {
      return -1;
    }
    return states_[count - 1].state;
  }

  std::wstring Path(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_.at(index).picturePath;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<VnUploadState> states_;
};

std::string Md5sumOf(const std::string& path) {
  std::string digest;
  if (FILE* pipe = popen(("md5sum '" + path + "'").c_str(), "r")) {
    char text[33] = {};
    if (fscanf(pipe, "%32s", text) == 1) {
      digest = text;
    }
    pclose(pipe);
  }
  return digest;
}

class VnUploadTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.Started());
    folder_ = corvane::test::CaseFolder() + "/板书 照片";
    std::filesystem::create_directories(folder_);
    picture_ = folder_ + "/黑板 1.jpg";
    std::ofstream(picture_, std::ios::binary) << kPictureBytes;
    task_ = MakeTask(drive_.CaFile());
  }

  std::unique_ptr<VnUploadTask> MakeTask(const std::string& caFile) {
    HttpSettings settings;
    settings.caFile = caFile;
    auto task = std::make_unique<VnUploadTask>(drive_.Origin(), settings);
    record_.Listen(*task);
    return task;
  }

  static UploadItem Item(const std::string& path) {
    return UploadItem(CoursewareInfo("课件-1", "slide-7", kToken), CommonUtils::Utf8ToWide(path));
  }

  // Uploads the picture at `path`; the state emitted for it.
  int Upload(const std::string& path) {
    task_->EmitUploadState(Item(path));
    return record_.Await(++uploads_);
  }

  CloudDrive drive_;
  std::string folder_;
  std::string picture_;
  std::unique_ptr<VnUploadTask> task_;
  UploadStateRecord record_;
  std::size_t uploads_ = 0;
};

TEST_F(VnUploadTaskTest, UploadsTheFormAndAttachesThePictureToTheSlide) {
  LogCapture log;
  EXPECT_EQ(Upload(picture_), 4);
  EXPECT_EQ(record_.Path(0), CommonUtils::Utf8ToWide(picture_));
  const auto requests = drive_.Requests();
  ASSERT_EQ(drive_.Paths(), (std::vector<std::string>{kValidPath, "/form", kCreatePath, kBlackboardPath}));

  for (const auto& request : {requests[0], requests[2], requests[3]}) {
    SCOPED_TRACE(request.path);
    EXPECT_EQ(request.Header("Cookie"), "x-auth-token=" + kToken + ";x-auth-app=tavix-corvane");
    EXPECT_EQ(request.Header("x-auth-refer"), "tavix-corvane");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
  }
  const Json::Value& valid = requests[0].body["files"][0];
  EXPECT_EQ(valid["name"].asString(), "黑板 1.jpg") << "the name is what follows the last slash";
  EXPECT_EQ(valid["hash"].asString(), Md5sumOf(picture_));
  EXPECT_EQ(valid["size"].asUInt64(), kPictureBytes.size());
  EXPECT_EQ(valid["mimeType"].asString(), "image/jpeg");

  const auto& form = requests[1];
  Json::Value fields(Json::arrayValue);
  for (const auto& pair : std::vector<std::pair<std::string, std::string>>{{"policy", "策略-form-secret"},
                                                                            {"signature", "sig-form-secret"}}) {
    Json::Value field(Json::arrayValue);
    field.append(pair.first);
    field.append(pair.second);
    fields.append(field);
  }
  EXPECT_EQ(form.fields, fields);
  EXPECT_EQ(form.fileName, "黑板 1.jpg");
  EXPECT_EQ(form.fileHex, corvane::test::Hex(kPictureBytes)) << "the file's bytes, read from its folder";
  EXPECT_EQ(form.Header("Cookie"), "") << "the token goes to the drive only";

  const Json::Value& create = requests[2].body;
  EXPECT_EQ(create["files"][0]["storeId"].asString(), "S-88");
  EXPECT_EQ(create["files"][0]["name"].asString(), "黑板 1.jpg");
  EXPECT_EQ(create["files"][0]["size"].asUInt64(), kPictureBytes.size());
  EXPECT_EQ(create["type"].asInt(), 1);

  const Json::Value& blackboard = requests[3].body;
  EXPECT_EQ(blackboard["coursewareId"].asString(), "课件-1");
  EXPECT_EQ(blackboard["slideId"].asString(), "slide-7");
  EXPECT_EQ(blackboard["resId"].asString(), "R-99");

  for (const std::string& line : log.Lines()) {
    for (const char* secret : {"T-秘密", "form-secret"}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(log.Contains("VnUploadTask::UploadValid status: 200"));
}

// How the drive answers, and where the upload ends.
struct DriveCase {
  const char* name;
  const char* request;  // valid, form, create or blackboard
  int status;
  std::string body;
  int state;
  std::vector<std::string> paths;
};

TEST_F(VnUploadTaskTest, EachAnswerOfTheDriveEndsInItsState) {
  const std::vector<std::string> all = {kValidPath, "/form", kCreatePath, kBlackboardPath};
  const std::vector<DriveCase> cases = {
      {"the drive has the file", "valid", 200,
       R"({"error_code":0,"data":[{"needToUpload":false,"store":{"id":"S-1"}}]})", 4,
       {kValidPath, kCreatePath, kBlackboardPath}},
      {"no cloud space", "create", 200, R"({"error_code":44001})", 6, {kValidPath, "/form", kCreatePath}},
      {"form code not 0", "form", 200, R"({"code":3,"data":{"storeid":"S-88"}})", 5, {kValidPath, "/form"}},
      {"500 on valid", "valid", 500, R"({"error_code":0})", 5, {kValidPath}},
      {"500 with an empty body on blackboard", "blackboard", 500, "", 5, all},
      {"valid error code", "valid", 200, R"({"error_code":12,"data":[]})", 5, {kValidPath}},
      {"valid not JSON", "valid", 200, "<html>busy</html>", 5, {kValidPath}},
      {"valid without data", "valid", 200, R"({"error_code":0})", 5, {kValidPath}},
      {"needToUpload of the wrong type", "valid", 200, R"({"error_code":0,"data":[{"needToUpload":"yes"}]})", 5,
       {kValidPath}},
      {"error_code of the wrong type", "create", 200, R"({"error_code":"0","data":[{"id":"R"}]})", 5,
       {kValidPath, "/form", kCreatePath}},
      {"answer over 1 MiB", "valid", 200, R"({"error_code":0,"pad":")" + std::string(1 << 20, 'p') + "\"}", 5,
       {kValidPath}},
      {"an http form address", "valid", 200,
       R"({"error_code":0,"data":[{"needToUpload":true,"uploadFormMeta":{"url":"{plain}/form","fields":[]}}]})", 5,
       {kValidPath}},
      {"create without a resource id", "create", 200, R"({"error_code":0,"data":[{}]})", 5,
       {kValidPath, "/form", kCreatePath}},
      {"blackboard error code", "blackboard", 200, R"({"error_code":9})", 5, all},
  };
  for (const DriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(drive_.Reset());
    ASSERT_TRUE(drive_.Answer(c.request, c.status, c.body));
    LogCapture log;
    EXPECT_EQ(Upload(picture_), c.state);
    EXPECT_EQ(drive_.Paths(), c.paths);
    EXPECT_FALSE(log.Contains("form-secret"));
  }
  ASSERT_TRUE(drive_.Reset());
  EXPECT_EQ(Upload(picture_), 4) << "the next item works";
}

TEST_F(VnUploadTaskTest, CertificateOfAnUntrustedAuthorityFails) {
  task_ = MakeTask(drive_.OtherCaFile());
  EXPECT_EQ(Upload(picture_), 5);
  EXPECT_TRUE(drive_.Paths().empty()) << "nothing was sent over the untrusted connection";
}

TEST_F(VnUploadTaskTest, PictureThatCannotBeReadMakesNoRequest) {
  EXPECT_EQ(Upload(picture_), 4);
  ASSERT_TRUE(drive_.Reset());
  const std::string empty = folder_ + "/空.jpg";
  std::ofstream(empty).close();
  const std::string huge = folder_ + "/大.jpg";
  std::ofstream(huge).close();
  std::filesystem::resize_file(huge, VnUploadTask::kMaxPictureBytes + 1);  // sparse: nothing is written
  for (const std::string& path : {folder_ + "/没有.jpg", empty, huge, folder_}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Upload(path), 5);
  }
  EXPECT_TRUE(drive_.Paths().empty());
}

TEST_F(VnUploadTaskTest, HungRequestEndsAtTheRequestLimit) {
  HttpSettings settings;
  settings.caFile = drive_.CaFile();
  settings.requestTimeout = std::chrono::milliseconds(1500);
  task_ = std::make_unique<VnUploadTask>(drive_.Origin(), settings);
  record_.Listen(*task_);
  ASSERT_TRUE(drive_.Hang("valid"));
  EXPECT_EQ(Upload(picture_), 5);
}

// The window's teardown: stopping the worker abandons a request the drive never answers.
TEST_F(VnUploadTaskTest, StoppingTheWorkerAbandonsAHungRequest) {
  ASSERT_TRUE(drive_.Hang("form"));
  UploadQueue queue;
  UploadWorker worker(task_.get());
  ASSERT_TRUE(worker.Start(&queue));
  ASSERT_TRUE(queue.Push(Item(picture_)));
  ASSERT_TRUE(drive_.AwaitRequest("/form"));
  worker.RequestStop();
  worker.Stop();
  EXPECT_EQ(record_.Await(1), 5);
}

// The program's own task: the drive's address and authority come from the global configuration,
// and a window's worker drains its queue through it.
TEST_F(VnUploadTaskTest, ConfiguredTaskUploadsQueuedPictures) {
  const std::string config = corvane::test::CaseFolder() + "/config.ini";
  std::ofstream(config) << "[GENERAL]\nCloudDriveUrl=" << drive_.Origin() << "\nCloudCaFile=" << drive_.CaFile()
                        << "\n";
  GlobalConfig::SetPathForTesting(config);
  VnUploadTask configured;
  GlobalConfig::SetPathForTesting(std::string());
  UploadStateRecord record;
  record.Listen(configured);
  UploadQueue queue;
  UploadWorker worker(&configured);
  ASSERT_TRUE(worker.Start(&queue));
  ASSERT_TRUE(queue.Push(Item(picture_)));
  ASSERT_TRUE(queue.Push(Item(folder_ + "/没有.jpg")));
  EXPECT_EQ(record.Await(1), 4);
  EXPECT_EQ(record.Await(2), 5);
  worker.Stop();
}

}  // namespace
