// The operations of VNController built on single requests to the whiteboard program.
#include "companions/whiteboard/VNController.h"

#include <algorithm>
#include <limits>

#include "core/utils/CommonUtils.h"
#include "platform/log/Log.h"

namespace {

const AppVersion kRemoteStateProtocolFloor(3, 0, 0, 0);
const AppVersion kRemoteStateVersionGate(5, 0, 14, 26245);

}  // namespace

template <class T>
bool VNController::Query(int request, const std::string& body, int answer, long waitMs, const char* timeoutText,
                         T& out) {
  std::any payload;
  if (!SendAndWaitResponse(answer, [&] { return SendData(request, body); }, payload, waitMs)) {
    if (timeoutText != nullptr) {
      CLOG(WARNING) << timeoutText;
    }
    return false;
  }
  const T* value = std::any_cast<T>(&payload);
  if (value == nullptr) {
    CLOG(ERROR) << "answer " << answer << " of an unexpected type";
    return false;
  }
  out = *value;
  return true;
}

bool VNController::QueryVNVersion(AppVersion& version) {
  CLOG(INFO) << "query vn version";
  VNServerProtocolHandler::ActiveParam active;
  if (!Query(51, std::string(), 52, timing_.answerWaitMs, "query vn version timeout", active)) {
    return false;
  }
  version = active.version;
  std::lock_guard<std::mutex> lock(thumbnailMutex_);
  fileId_ = VNServerProtocolHandler::NormalizeFileId(active.fileId);
  return true;
}

bool VNController::QuerySize(int& width, int& height) {
  CLOG(INFO) << "query vn size";
  VNServerProtocolHandler::SizeParam size;
  if (!Query(49, std::string(), 50, timing_.answerWaitMs, "query vn size timeout", size)) {
    return false;
  }
  width = size.width;
  height = size.height;
  CLOG(INFO) << "query vn size,width:" << width << " ,height:" << height;
  return true;
}

bool VNController::QuerySlideSum(int& count) {
  CLOG(INFO) << "query vn pagesum";
  if (!Query(53, std::string(), 54, timing_.answerWaitMs, "query vn pagesum timeout", count)) {
    return false;
  }
  CLOG(INFO) << "vn pagesum:" << count;
  return true;
}

bool VNController::QueryCurrentSlide(int& slide) {
  CLOG(INFO) << "query vn currentpage";
  if (!Query(55, std::string(), 56, timing_.answerWaitMs, "query vn currentpagetimeout", slide)) {
    return false;
  }
  CLOG(INFO) << "vn currentpage :" << slide;
  return true;
}

bool VNController::GenerateThumbnail(std::string& fileId, std::wstring& path, int width, int height,
                                     int firstSlide, int lastSlide) {
  CLOG(INFO) << "request vn thumbnail";
  VNServerProtocolHandler::ThumbnailParam thumbnail;
  const std::string body = VNServerProtocolHandler::ThumbnailBody(width, height, firstSlide, lastSlide);
  if (!Query(45, body, 46, timing_.thumbnailWaitMs, "request vn thumbnail timeout", thumbnail)) {
    return false;
  }
  path = CommonUtils::Utf8ToWide(thumbnail.path);
  fileId = VNServerProtocolHandler::NormalizeFileId(thumbnail.fileId);
  CLOG(INFO) << "vn thumbnail path:" << thumbnail.path;
  std::lock_guard<std::mutex> lock(thumbnailMutex_);
  thumbnailPath_ = path;
  fileId_ = fileId;
  return true;
}

bool VNController::GenerateFirstSlideThumbnail(std::string& fileId, std::wstring& path) {
  return GenerateThumbnail(fileId, path, 0, 0, 1, 1);
}

void VNController::GetThumbnailPath(std::wstring& path) {
  std::lock_guard<std::mutex> lock(thumbnailMutex_);
  path = thumbnailPath_;
}

std::string VNController::GetThumbnailFileId() {
  std::lock_guard<std::mutex> lock(thumbnailMutex_);
  return fileId_;
}

bool VNController::SendGated(int request, bool onlyVersion5, const std::string& body) {
  const int major = GetVNMajorVersion();
  if (major == 0 || (onlyVersion5 && major != 5)) {
    return false;
  }
  return SendData(request, body);
}

bool VNController::InsertFile(const std::wstring& path) {
  return SendGated(65, false, VNServerProtocolHandler::InsertFileBody(path));
}

bool VNController::InsertPicturesAs(int request, const std::vector<std::wstring>& paths) {
  if (GetVNMajorVersion() == 5) {
    return SendData(request, VNServerProtocolHandler::FilePathsBody(paths));
  }
  return GetVNMajorVersion() == 3 && paths.size() == 1 &&
         SendData(65, VNServerProtocolHandler::InsertFileBody(paths.front()));
}

bool VNController::InsertPictures(const std::vector<std::wstring>& paths) { return InsertPicturesAs(66, paths); }

bool VNController::InsertBlackboardPictures(const std::vector<std::wstring>& paths) {
  if (GetVNMajorVersion() != 5) {
    return InsertPicturesAs(67, paths);
  }
  bool inserted = false;
  return Query(67, VNServerProtocolHandler::FilePathsBody(paths), 68, timing_.answerWaitMs, nullptr, inserted) &&
         inserted;
}

bool VNController::GoToSlideV5(int slide) {
  return SendGated(75, true, VNServerProtocolHandler::SlideNumberBody(slide));
}

bool VNController::SendRequest41V5() { return SendGated(41, true); }
bool VNController::SendRequest42V5() { return SendGated(42, true); }
bool VNController::SendRequest73() { return SendGated(73, false); }
bool VNController::SendRequest74() { return SendGated(74, false); }

std::uint64_t VNController::RequestToken() {
  std::uint64_t request = 0;
  {
    std::lock_guard<std::mutex> lock(tokenMutex_);
    request = ++lastTokenRequest_;
  }
  // Written on the link's thread, which does not wait for a connection: a request that cannot go
  // out is no request, and its number is never answered.
  RunAfter(std::chrono::milliseconds(0), [this, request] {
    {
      std::lock_guard<std::mutex> lock(tokenMutex_);
      tokenRequests_.push_back(request);
    }
    if (!SendData(82, std::string())) {
      std::lock_guard<std::mutex> lock(tokenMutex_);
      tokenRequests_.erase(std::remove(tokenRequests_.begin(), tokenRequests_.end(), request), tokenRequests_.end());
    }
  });
  return request;
}

int VNController::QueryRemoteState() {
  int state = 0;
  return Query(57, std::string(), 58, timing_.answerWaitMs, nullptr, state) ? state : 0;
}

bool VNController::QueryQuizState(int& state, int& version) {
  VNServerProtocolHandler::QuizState quiz;
  if (!Query(301, std::string(), 302, timing_.answerWaitMs, nullptr, quiz)) {
    return false;
  }
  // The phone is told the version before the program's; the lowest int has none.
  if (quiz.version == std::numeric_limits<int>::min()) {
    CLOG(WARNING) << "answer 302 with a quiz version that has none before it: dropped";
    return false;
  }
  state = quiz.state;
  version = quiz.version - 1;
  return true;
}

bool VNController::QueryStudents(std::vector<StudentInfo>& students) {
  return Query(311, std::string(), 312, timing_.answerWaitMs, nullptr, students);
}

bool VNController::QuerySolutions(int mode, int index, std::vector<SolutionInfo>& solutions) {
  return Query(331, VNServerProtocolHandler::SolutionsBody(mode, index), 332, timing_.answerWaitMs, nullptr,
               solutions);
}

bool VNController::QueryMax(int& max) { return Query(391, std::string(), 392, timing_.answerWaitMs, nullptr, max); }

bool VNController::SendRequest321(int mode) { return SendData(321, VNServerProtocolHandler::ModeBody(mode)); }
bool VNController::SendRequest322(int mode) { return SendData(322, VNServerProtocolHandler::ModeBody(mode)); }
bool VNController::SendRequest324(int mode) { return SendData(324, VNServerProtocolHandler::ModeBody(mode)); }
bool VNController::SendRequest334(int mode) { return SendData(334, VNServerProtocolHandler::ModeBody(mode)); }

bool VNController::SendRequest323(int mode, int first, int second) {
  return SendData(323, VNServerProtocolHandler::ModeParamBody(mode, first, second));
}

bool VNController::SendRequest333(int mode, int index, const std::string& answer) {
  return SendData(333, VNServerProtocolHandler::AnswerBody(mode, index, answer));
}

bool VNController::SendRequest341(int mode, int subMode, int index) {
  return SendData(341, VNServerProtocolHandler::SubModeIndexBody(mode, subMode, index));
}

bool VNController::SendRequest342(int mode, int subMode) {
  return SendData(342, VNServerProtocolHandler::SubModeBody(mode, subMode));
}

bool VNController::SendRequest343(int mode, int id) { return SendData(343, VNServerProtocolHandler::IdBody(mode, id)); }

void VNController::GetVersions(AppVersion& whiteboard, AppVersion& protocol) {
  if (observers_ > 0) {
    whiteboard = GetWhiteboardVersion();
    protocol = GetProtocolVersion();
    return;
  }
  Handshake();
  protocol = GetProtocolVersion();
  if (!QueryVNVersion(whiteboard)) {
    whiteboard = AppVersion();
  }
}

void VNController::GetRemoteState(int& state, int& version) {
  AppVersion whiteboard;
  AppVersion protocol;
  GetVersions(whiteboard, protocol);
  if (whiteboard.IsNull()) {
    state = 1;
    return;
  }
  if (protocol < kRemoteStateProtocolFloor || whiteboard <= kRemoteStateVersionGate) {
    state = 5;
    return;
  }
  const int remote = QueryRemoteState();
  if (remote != 1) {
    state = remote == 2 ? 4 : 3;
    return;
  }
  int quizState = 0;
  if (!QueryQuizState(quizState, version)) {
    state = 1;
    return;
  }
  state = quizState == 0 ? 2 : quizState == 2 ? 6 : 0;
}
