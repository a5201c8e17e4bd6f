#include "companions/whiteboard/VnUploadTask.h"

#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "companions/AnswerMember.h"
#include "companions/whiteboard/UploadAnswer.h"
#include "core/identity/MD5.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"

namespace {

constexpr int kAttached = 6;
constexpr int kNoCloudSpace = 7;
constexpr int kNoCloudSpaceCode = 44001;

HttpSettings ConfiguredCloudSettings() {
  HttpSettings settings;
  settings.caFile = GlobalConfig::Read("CloudCaFile", std::string());
  return settings;
}

}  // namespace

VnUploadTask::VnUploadTask()
    : VnUploadTask(GlobalConfig::Read("CloudDriveUrl", kDefaultCloudUrl), ConfiguredCloudSettings()) {}

VnUploadTask::VnUploadTask(std::string baseUrl, HttpSettings settings)
    : baseUrl_(std::move(baseUrl)), settings_(std::move(settings)) {}

void VnUploadTask::EmitUploadState(const UploadItem& item, const std::atomic<bool>* keepGoing) {
  int state = 5;
  if (Prepare(item, keepGoing) && !content_.empty()) {
    const int result = Run();
    state = result == kAttached ? 4 : (result == kNoCloudSpace ? 6 : 5);
  }
  CLOG(INFO) << "upload of " << fileName_ << " ends in state " << state;
  emit vnUploadStateChanged(VnUploadState{item.picturePath, state});
}

bool VnUploadTask::Prepare(const UploadItem& item, const std::atomic<bool>* keepGoing) {
  coursewareId_ = item.coursewareId;
  slideId_ = item.slideId;
  token_ = item.token;
  settings_.keepGoing = keepGoing;
  const std::string path = CommonUtils::WideToUtf8(item.picturePath);
  const std::size_t slash = path.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash);
  fileName_ = slash == std::string::npos ? path : path.substr(slash + 1);
  return ReadPictureFile();
}

bool VnUploadTask::ReadPictureFile() {
  content_.clear();
  const std::filesystem::path path = folder_.empty() ? fileName_ : folder_ + "/" + fileName_;
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const auto size = regular ? std::filesystem::file_size(path, error) : 0;
  if (!regular || error || size > kMaxPictureBytes) {
    CLOG(ERROR) << "picture " << fileName_ << " missing, unreadable or larger than " << kMaxPictureBytes << " bytes";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  content_.resize(size);
  if (!file.read(&content_[0], static_cast<std::streamsize>(size))) {
    CLOG(ERROR) << "picture " << fileName_ << " cannot be read";
    content_.clear();
    return false;
  }
  return true;
}

int VnUploadTask::Run() {
  Json::Value input(Json::objectValue);
  int step = 1;
  while (step >= 1 && step <= 5) {
    Json::Value output(Json::objectValue);
    step = Step(step, input, output);
    input = std::move(output);
  }
  return step;
}

int VnUploadTask::Step(int step, const Json::Value& input, Json::Value& output) {
  switch (step) {
    case 1:
      return ValidStep(input, output);
    case 2:
      return CloudStep(input, output);
    case 3:
    case 4:
      return CreateStep(input, output);
    default:
      return BlackboardStep(input, output);
  }
}

int VnUploadTask::ValidStep(const Json::Value&, Json::Value& output) {
  Json::Value answer;
  int code = 0;
  if (!UploadValid(answer) || !UploadAnswer::ErrorCode(answer, code) || code != 0) {
    return 0;
  }
  const Json::Value* item = UploadAnswer::FirstData(answer);
  bool needToUpload = false;
  if (item == nullptr || !AnswerMember::Bool(*item, "needToUpload", needToUpload)) {
    return 0;
  }
  if (needToUpload) {
    output = (*item)["uploadFormMeta"];
    return output.isObject() ? 2 : 0;
  }
  return UploadAnswer::StoreId((*item)["store"], "id", output) ? 3 : 0;
}

int VnUploadTask::CloudStep(const Json::Value& input, Json::Value& output) {
  Json::Value answer;
  if (!UploadToCloud(input, answer) || !answer["code"].isInt() || answer["code"].asInt() != 0) {
    return 0;
  }
  return UploadAnswer::StoreId(answer["data"], "storeid", output) ? 4 : 0;
}

int VnUploadTask::CreateStep(const Json::Value& input, Json::Value& output) {
  Json::Value answer;
  int code = 0;
  if (!UploadCreateSpecial(input["storeid"].asString(), answer) || !UploadAnswer::ErrorCode(answer, code)) {
    return 0;
  }
  if (code == kNoCloudSpaceCode) {
    return kNoCloudSpace;
  }
  if (code != 0) {
    return 0;
  }
  output = answer;
  return 5;
}

int VnUploadTask::BlackboardStep(const Json::Value& input, Json::Value& output) {
  int code = 0;
  if (!UploadBloackboardNew(input, output) || !UploadAnswer::ErrorCode(output, code)) {
    return 0;
  }
  return code == 0 ? kAttached : 0;
}

std::string VnUploadTask::FileHash() const {
  MD5 digest(content_);
  return digest.ToString();
}
