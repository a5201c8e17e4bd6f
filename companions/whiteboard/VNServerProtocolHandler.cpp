#include "companions/whiteboard/VNServerProtocolHandler.h"

#include <json/json.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "companions/AnswerMember.h"
#include "core/identity/MachineCode.h"
#include "core/notify/Singleton.h"
#include "core/utils/CommonUtils.h"
#include "core/utils/JsonText.h"
#include "platform/json/JsonTextReader.h"
#include "platform/log/Log.h"

namespace {

// A member that must be an object or an array (or missing, read as empty).
bool VnContainer(const Json::Value& object, const char* member, bool wantArray, Json::Value& out) {
  out = object[member];
  if (out.isNull()) {
    return true;
  }
  return wantArray ? out.isArray() : out.isObject();
}

bool VnVersion(const Json::Value& object, AppVersion& out) {
  Json::Value version;
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t build = 0;
  std::int32_t revision = 0;
  if (!VnContainer(object, "Version", false, version)) {
    return false;
  }
  if (version.isNull()) {
    out = AppVersion();
    return true;
  }
  if (!AnswerMember::Int(version, "_Major", major) || !AnswerMember::Int(version, "_Minor", minor) || !AnswerMember::Int(version, "_Build", build) ||
      !AnswerMember::Int(version, "_Revision", revision)) {
    return false;
  }
  out = AppVersion(major, minor, build, revision);
  return true;
}

// Answers 312 and 332: an array of objects with a decimal-text "Id" and one text member.
template <class Entry>
bool VnEntries(const Json::Value& object, const char* list, const char* textMember, std::string Entry::*text,
               std::vector<Entry>& out) {
  Json::Value entries;
  if (!VnContainer(object, list, true, entries)) {
    return false;
  }
  for (const Json::Value& item : entries) {
    std::string id;
    Entry entry;
    if (!item.isObject() || !AnswerMember::Text(item, "Id", id) || !AnswerMember::Text(item, textMember, entry.*text)) {
      return false;
    }
    entry.id = VNServerProtocolHandler::StrToNumber(id);
    out.push_back(std::move(entry));
  }
  return true;
}

template <class Value>
std::optional<std::any> VnAny(bool read, Value value) {
  if (!read) {
    return std::nullopt;
  }
  return std::any(std::move(value));
}

std::optional<std::any> VnIntAnswer(const Json::Value& object, const char* member) {
  std::int32_t value = 0;
  const bool read = AnswerMember::Int(object, member, value);
  return VnAny(read, value);
}

std::optional<std::any> VnBoolAnswer(const Json::Value& object, const char* member) {
  bool value = false;
  const bool read = AnswerMember::Bool(object, member, value);
  return VnAny(read, value);
}

// Answer 20: usable when "Paras" begins with the text "1".
std::optional<std::any> VnAvailability(const Json::Value& object) {
  Json::Value paras;
  if (!VnContainer(object, "Paras", true, paras)) {
    return std::nullopt;
  }
  const bool usable = !paras.empty() && paras[0].isString() && paras[0].asString() == "1";
  return std::any(usable);
}

std::optional<std::any> VnDecode(int id, const Json::Value& object) {
  using Handler = VNServerProtocolHandler;
  switch (id) {
    case 3: {
      AppVersion version;
      const bool read = VnVersion(object, version);
      return VnAny(read, version);
    }
    case 20:
      return VnAvailability(object);
    case 43:
      return std::any();
    case 46: {
      Handler::ThumbnailParam thumbnail;
      const bool read = AnswerMember::Text(object, "FileId", thumbnail.fileId) && AnswerMember::Text(object, "Path", thumbnail.path);
      return VnAny(read, thumbnail);
    }
    case 50: {
      Handler::SizeParam size;
      const bool read = AnswerMember::Int(object, "Width", size.width) && AnswerMember::Int(object, "Height", size.height);
      return VnAny(read, size);
    }
    case 52: {
      Handler::ActiveParam active;
      const bool read = AnswerMember::Text(object, "FileId", active.fileId) && VnVersion(object, active.version);
      return VnAny(read, active);
    }
    case 54:
      return VnIntAnswer(object, "SlideSum");
    case 56:
      return VnIntAnswer(object, "CurrentSlide");
    case 58:
      return VnIntAnswer(object, "State");
    case 68:
      return VnBoolAnswer(object, "State");
    case 75:
      return VnIntAnswer(object, "Number");
    case 81: {
      CoursewareState state;
      const bool read = AnswerMember::Bool(object, "IsRemote", state.isRemote) && AnswerMember::Int(object, "State", state.state);
      return VnAny(read, state);
    }
    case 83: {
      CoursewareInfo info;
      const bool read = AnswerMember::Text(object, "Token", info.token) && AnswerMember::Text(object, "SlideId", info.slideId) &&
                        AnswerMember::Text(object, "RemoteId", info.remoteId);
      return VnAny(read, info);
    }
    case 302: {
      Handler::QuizState quiz;
      const bool read = AnswerMember::Int(object, "State", quiz.state) && AnswerMember::Int(object, "Version", quiz.version);
      return VnAny(read, quiz);
    }
    case 312: {
      std::vector<StudentInfo> students;
      const bool read = VnEntries(object, "Students", "Name", &StudentInfo::name, students);
      return VnAny(read, students);
    }
    case 332: {
      std::vector<SolutionInfo> solutions;
      const bool read = VnEntries(object, "Solutions", "Answer", &SolutionInfo::answer, solutions);
      return VnAny(read, solutions);
    }
    case 392:
      return VnIntAnswer(object, "Max");
    default:
      return std::nullopt;
  }
}

bool VnKnownAnswer(int id) {
  switch (id) {
    case 3: case 20: case 43: case 46: case 50: case 52: case 54: case 56: case 58: case 68: case 75:
    case 81: case 83: case 302: case 312: case 332: case 392:
      return true;
    default:
      return false;
  }
}

// The answer for the log: a cloud token shows only that it was given.
std::string VnLogText(bool parsed, const Json::Value& value, const std::string& text) {
  if (!parsed) {
    return text.find("Token") == std::string::npos ? text : "(" + std::to_string(text.size()) + " bytes)";
  }
  if (!value.isObject() || !value.isMember("Token")) {
    return text;
  }
  Json::Value shown = value;
  shown["Token"] = "(set)";
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, shown);
}

Json::Value VnIntArray(std::initializer_list<Json::Int> numbers) {
  Json::Value array(Json::arrayValue);
  for (const Json::Int number : numbers) {
    array.append(number);
  }
  return array;
}

Json::Value VnModeObject(int mode) {
  Json::Value body(Json::objectValue);
  body["Mode"] = mode;
  return body;
}

}  // namespace

std::optional<VNServerProtocolHandler::Answer> VNServerProtocolHandler::HandleProtocol(int id,
                                                                                      const std::string& text) {
  Json::Value value;
  const bool parsed = JsonTextReader::Parse(text, value);
  CLOG(INFO) << "Receive VN Data id:" << id << " data:" << VnLogText(parsed, value, text);
  if (!parsed) {
    CLOG(WARNING) << "answer " << id << " is not JSON, dropped";
    return std::nullopt;
  }
  if (!VnKnownAnswer(id)) {
    CLOG(WARNING) << "unknown answer id " << id << ", ignored";
    return std::nullopt;
  }
  if (!value.isObject()) {
    CLOG(WARNING) << "answer " << id << " is not a JSON object, dropped";
    return std::nullopt;
  }
  std::optional<std::any> payload = VnDecode(id, value);
  if (!payload) {
    CLOG(WARNING) << "answer " << id << " has a member of the wrong type, dropped";
    return std::nullopt;
  }
  return Answer{id, std::move(*payload)};
}

std::string VNServerProtocolHandler::HandshakeBody(const std::string& productVersion) {
  Json::Value body(Json::objectValue);
  body["Paras"].append("Corvane");
  body["Paras"].append(productVersion);
  return StyledJson(body);
}

std::string VNServerProtocolHandler::AvailabilityBody() {
  Json::Value body(Json::objectValue);
  body["Paras"].append("Corvane");
  return StyledJson(body);
}

std::string VNServerProtocolHandler::ThumbnailBody(int width, int height, int firstSlide, int lastSlide) {
  Json::Value body(Json::objectValue);
  body["SizeInfo"] = Json::Value();
  if (width != 0) {
    body["SizeInfo"]["Widths"] = VnIntArray({width});
  }
  if (height != 0) {
    body["SizeInfo"]["Heights"] = VnIntArray({height});
  }
  body["Slides"] = Json::Value();
  if (firstSlide < 0 && lastSlide < 0) {
    body["Slides"] = VnIntArray({-1});
  } else {
    for (long long slide = firstSlide; slide <= lastSlide; ++slide) {
      body["Slides"].append(static_cast<Json::Int>(slide));
    }
  }
  return StyledJson(body);
}

std::string VNServerProtocolHandler::InsertFileBody(const std::wstring& path) {
  Json::Value body(Json::objectValue);
  body["Paras"].append(CommonUtils::WideToUtf8(path));
  return StyledJson(body);
}

std::string VNServerProtocolHandler::FilePathsBody(const std::vector<std::wstring>& paths) {
  Json::Value body(Json::objectValue);
  body["FilePaths"] = Json::Value(Json::arrayValue);
  for (const std::wstring& path : paths) {
    body["FilePaths"].append(CommonUtils::WideToUtf8(path));
  }
  return StyledJson(body);
}

std::string VNServerProtocolHandler::SlideNumberBody(int slide) {
  Json::Value body(Json::objectValue);
  body["Number"] = static_cast<Json::UInt>(slide);
  return StyledJson(body);
}

std::string VNServerProtocolHandler::ModeBody(int mode) { return StyledJson(VnModeObject(mode)); }

std::string VNServerProtocolHandler::ModeParamBody(int mode, int first, int second) {
  Json::Value body = VnModeObject(mode);
  if (mode >= 0 && mode <= 2) {
    body["Param"] = first;
  } else if (mode == 4) {
    body["Param"] = second;
  }
  return StyledJson(body);
}

std::string VNServerProtocolHandler::SolutionsBody(int mode, int index) {
  Json::Value body = VnModeObject(mode);
  body["Index"] = index;
  return StyledJson(body);
}

std::string VNServerProtocolHandler::AnswerBody(int mode, int index, const std::string& answer) {
  Json::Value body = VnModeObject(mode);
  body["Index"] = index;
  body["Answer"] = answer;
  return StyledJson(body);
}

std::string VNServerProtocolHandler::SubModeIndexBody(int mode, int subMode, int index) {
  Json::Value body = VnModeObject(mode);
  body["SubMode"] = subMode;
  body["Index"] = index;
  return StyledJson(body);
}

std::string VNServerProtocolHandler::SubModeBody(int mode, int subMode) {
  Json::Value body = VnModeObject(mode);
  body["SubMode"] = subMode;
  return StyledJson(body);
}

std::string VNServerProtocolHandler::IdBody(int mode, int id) {
  Json::Value body = VnModeObject(mode);
  body["Id"] = id;
  return StyledJson(body);
}

std::int32_t VNServerProtocolHandler::StrToNumber(const std::string& text) {
  std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  bool valid = digits < text.size();
  for (std::size_t i = digits; i < text.size() && valid; ++i) {
    valid = text[i] >= '0' && text[i] <= '9';
  }
  long long value = 0;
  if (valid) {
    errno = 0;
    value = std::strtoll(text.c_str(), nullptr, 10);
    valid = errno == 0 && value >= INT32_MIN && value <= INT32_MAX;
  }
  if (!valid) {
    CLOG(WARNING) << "bad lexical cast";
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::string VNServerProtocolHandler::NormalizeFileId(const std::string& fileId) {
  if (fileId == "Nothing") {
    return Singleton<MachineCode>::Instance()->GetMachineCode() + "Nothing";
  }
  return fileId;
}
