#include "phone/features/fileaction/ZLFileActionProcessor.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "phone/features/fileaction/PhoneFilePath.h"
#include "phone/features/fileaction/ProgressText.h"
#include "phone/features/filetransfer/File.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "platform/paths/FreeSpace.h"
#include "platform/paths/PrivateFolder.h"
#include "platform/paths/SafePath.h"
#include "platform/process/Process.h"
#include "platform/shellopen/ShellOpener.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kReady = 1;
constexpr int kNotAvailable = 2;
constexpr int kFolderNotCreated = 9;
// Answer to an open or delete whose names would leave the phone's folder.
constexpr int kRefusedName = -EINVAL;

// Removes every "word" (case ignored) and reads what is left as an integer.
void ValueWithout(const std::string& userInfo, const std::string& word, int& value) {
  std::string lower = userInfo;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string rest;
  for (std::size_t i = 0; i < lower.size();) {
    if (lower.compare(i, word.size(), word) == 0) {
      i += word.size();
    } else {
      rest += userInfo[i++];
    }
  }
  value = std::stoi(rest);
}

}  // namespace

ZLFileActionProcessor* ZLFileActionProcessor::GetInstance() { return Singleton<ZLFileActionProcessor>::Instance(); }

void ZLFileActionProcessor::UsePrograms(Programs programs) { programs_ = std::move(programs); }

bool ZLFileActionProcessor::WhiteboardRuns() {
  if (!programs_.isWhiteboardAvailable || !programs_.whiteboardHandshake || !programs_.insertIntoWhiteboard) {
    CLOG(WARNING) << "no whiteboard program link was given";
    return false;
  }
  if (!programs_.isWhiteboardAvailable()) {
    programs_.whiteboardHandshake();
  }
  return programs_.isWhiteboardAvailable();
}

int ZLFileActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  switch (packet.GetCmd()) {
    case 1:
      HandleUploadRequest(packet);
      break;
    case 5:
      ResponseGetFileInfo(packet);
      break;
    case 7:
      HandleFileOperation(packet);
      break;
    case 9:
      OpenPhoneFolder(packet);
      break;
    default:
      break;
  }
  return 0;
}

void ZLFileActionProcessor::Reply(const ZLJsonPacket& packet, const std::string& json) {
  PhoneFileLink::SendJson(packet.GetPeerIp(), json, packet.GetLocalIp());
}

void ZLFileActionProcessor::HandleUploadRequest(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const std::string deviceUUID = MemberText(value, "deviceUUID");
  const std::string fileName = MemberText(value, "filename");
  const int64_t announced = MemberInt64(value, "filesize");
  const uint64_t fileSize = announced > 0 ? static_cast<uint64_t>(announced) : 0;
  int resultType = kReady;
  int failReason = 0;
  uint64_t startPosition = 0;
  fs::path file;
  if (announced < 0 || !PhoneFilePath::ReceivedFile(deviceUUID, fileName, file)) {
    resultType = kNotAvailable;
    failReason = 1;
  } else {
    const fs::path folder = file.parent_path();
    const fs::path progress = fs::path(file.string() + ".tmp");
    std::error_code error;
    if (!fs::exists(folder, error) && !platform::PrivateFolder::Create(folder)) {
      CLOG(ERROR) << "cannot create " << folder.string() << ": errno " << errno;
      resultType = kFolderNotCreated;
    }
    if (::access(file.c_str(), R_OK) != 0) {
      const uint64_t freeBytes = platform::FreeSpace::Bytes(folder);
      if (freeBytes < kMinimumFreeBytes || freeBytes < fileSize) {
        resultType = kNotAvailable;
        failReason = 1;
      } else {
        CreateSizedFile(file, fileSize);
        ProgressText::Write(progress, 0);
      }
    } else {
      startPosition = ProgressText::Read(progress);
      if (startPosition > fileSize) {
        startPosition = 0;
        resultType = kReady;
      }
    }
  }
  Json::Value reply;
  reply["act"] = 5;
  reply["cmd"] = 2;
  reply["resulttype"] = resultType;
  reply["failreason"] = failReason;
  reply["listeningport"] = kListeningPort;
  reply["startposition"] = Json::UInt64(startPosition);
  reply["transmitID"] = MemberText(value, "transmitID");
  Reply(packet, StyledJson(reply));
}

void ZLFileActionProcessor::AskWhiteboardThumbnail(const std::string& fileName, const std::string& userInfo) {
  try {
    const int slide = std::stoi(fileName.substr(0, fileName.size() - 4));
    int width = 0;
    int height = 0;
    std::string lower = userInfo;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("width") != std::string::npos) {
      ValueWithout(userInfo, "width", width);
    } else if (lower.find("height") != std::string::npos) {
      ValueWithout(userInfo, "height", height);
    } else {
      return;
    }
    if (!programs_.generateWhiteboardThumbnail) {
      CLOG(WARNING) << "no whiteboard program link was given; no thumbnail made";
      return;
    }
    programs_.generateWhiteboardThumbnail(slide, width, height);
  } catch (const std::exception&) {
    CLOG(ERROR) << "ZLFileActionProcessor::ResponseGetFileInfo" << " lexical_cast failed";
  }
}

void ZLFileActionProcessor::ResponseGetFileInfo(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const std::string deviceUUID = MemberText(value, "deviceUUID");
  const std::string fileName = MemberText(value, "filename");
  const std::string userInfo = MemberText(value, "userinfo");
  const int64_t startPosition = MemberInt64(value, "startposition");
  if (deviceUUID == PhoneFilePath::kSlideThumbnailDevice) {
    const PhoneFilePath::SlideThumbnail thumbnail = PhoneFilePath::ParseSlideThumbnail(fileName, userInfo);
    if (programs_.extractSlideThumbnail) {
      programs_.extractSlideThumbnail(thumbnail.slideNumber, thumbnail.width, thumbnail.height);
    } else {
      CLOG(WARNING) << "no slide show was given; no thumbnail made";
    }
  }
  fs::path path;
  bool resolved = PhoneFilePath::Resolve(deviceUUID, fileName, userInfo, path);
  if (deviceUUID == PhoneFilePath::kWhiteboardThumbnailDevice && fileName.size() > 4) {
    std::error_code error;
    if (!resolved || !fs::exists(path, error)) {
      AskWhiteboardThumbnail(fileName, userInfo);
      resolved = PhoneFilePath::Resolve(deviceUUID, fileName, userInfo, path);
    }
  }
  int resultType = kNotAvailable;
  int failReason = 1;
  uint64_t size = 0;
  if (!resolved || ::access(path.c_str(), R_OK) != 0) {
    CLOG(WARNING) << "can't access " << path.string();
  } else {
    vesk::File file;
    if (file.Open(path.string(), 0) != 0) {
      CLOG(WARNING) << "can't open " << path.string();
    } else {
      size = file.GetSize();
      if (startPosition < 0 || size < static_cast<uint64_t>(startPosition)) {
        CLOG(WARNING) << "wrong size " << path.string();
      } else {
        resultType = kReady;
        failReason = 0;
      }
    }
  }
  Json::Value reply;
  reply["act"] = 5;
  reply["cmd"] = 6;
  reply["resulttype"] = resultType;
  reply["failreason"] = failReason;
  reply["filesize"] = Json::UInt64(size);
  reply["listeningport"] = kListeningPort;
  reply["transmitID"] = MemberText(value, "transmitID");
  Reply(packet, StyledJson(reply));
}

void ZLFileActionProcessor::HandleFileOperation(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  const int64_t operationType = MemberInt64(value, "operationtype");
  const std::string fileName = MemberText(value, "filename");
  int result = 0;
  fs::path path;
  if (!PhoneFilePath::ReceivedFile(MemberText(value, "deviceUUID"), fileName, path)) {
    result = kRefusedName;
  } else if (operationType == 1) {
    if (IsPictureFile(path) && WhiteboardRuns()) {
      result = programs_.insertIntoWhiteboard(platform::TextCodec::PathToWide(path)) ? 0 : -1;
    } else {
      result = OpenFile(path);
    }
  } else if (operationType == 2) {
    result = ::unlink(path.c_str()) == 0 ? 0 : -errno;
    ::unlink((path.string() + ".tmp").c_str());
  }
  Json::Value reply;
  reply["act"] = 5;
  reply["cmd"] = 8;
  reply["operationtype"] = Json::Int64(operationType);
  reply["operationresult"] = result;
  reply["filename"] = fileName;
  Reply(packet, StyledJson(reply));
}

void ZLFileActionProcessor::OpenPhoneFolder(const ZLJsonPacket& packet) {
  const Json::Value& value = packet.Value();
  fs::path folder;
  if (!PhoneFilePath::PhoneFolder(MemberText(value, "deviceUUID"), folder)) {
    CLOG(WARNING) << "refused folder of " << MemberText(value, "deviceUUID");
    return;
  }
  const std::string focus = MemberText(value, "focusfilename");
  if (focus.empty()) {
    platform::ShellOpener::Open(folder.string());
    return;
  }
  fs::path selected;
  if (!platform::SafePath::Join(folder, focus, selected)) {
    CLOG(WARNING) << "refused focus file " << focus;
    return;
  }
  OpenFolderAndSelect(selected);
}

int ZLFileActionProcessor::OpenFile(const fs::path& path) { return platform::ShellOpener::Open(path.string()); }

bool ZLFileActionProcessor::IsPictureFile(const fs::path& path) {
  static const char* const kExtensions[] = {".bmp", ".jpg", ".png", ".gif", ".jpeg", ".jpe", ".dib",
                                            ".BMP", ".JPG", ".PNG", ".GIF", ".JPEG", ".JPE", ".DIB"};
  const std::string extension = path.extension().string();
  return std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions);
}

void ZLFileActionProcessor::OpenFolderAndSelect(const fs::path& path) {
  platform::ShellOpener::ShowSelected(path.string());
}

int ZLFileActionProcessor::CreateSizedFile(const fs::path& path, uint64_t size) {
  vesk::File file;
  if (file.Open(path.string(), 0x242) != 0) {
    return 0;
  }
  return file.SetSize(size) ? 1 : 0;
}

bool ZLFileActionProcessor::IsProcessRunning(const std::wstring& exeName) {
  const std::string name = CommonUtils::WideToUtf8(exeName);
  for (const platform::ProcessEntry& entry : platform::Process::List()) {
    if (entry.exeName == name) {
      return true;
    }
  }
  return false;
}

PhoneFeature::Claims ZLFileActionProcessor::Takes() const { return {{{5, {}}}, {}}; }
