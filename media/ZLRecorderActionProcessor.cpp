#include "media/ZLRecorderActionProcessor.h"

#include <stdio.h>
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "core/utils/PhoneMessage.h"
#include "media/MediaPlayer.h"
#include "media/RecorderServices.h"
#include "media/RecordingList.h"
#include "media/SystemUtils.h"
#include "media/ZLVideoDisplay.h"
#include "phone/link/network/PhoneLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "platform/paths/SafePath.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecorderAct = 7;
constexpr int kResultMissing = 0;
constexpr int kResultDone = 1;
constexpr int kResultFailed = 2;

// The member's text; false when it is missing or not a string.
bool NameMember(const Json::Value& command, const char* member, std::string& name) {
  if (!MemberText(command, member, name)) {
    CLOG(WARNING) << "\"" << member << "\" missing or not a text";
    return false;
  }
  return true;
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

PhoneFeature::Claims ZLRecorderActionProcessor::Takes() const { return {{{kRecorderAct, {}}}, {}}; }

void ZLRecorderActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLRecorderActionProcessor::OnPhoneGone() {
  StopRecording();
  CLOG(INFO) << "StopRecording";
  StopRecordingPlay();
  CLOG(INFO) << "StopRecordingPlay";
}

void ZLRecorderActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    phoneIp_ = packet.GetPeerIp();
    localIp_ = packet.GetLocalIp();
  }
  const Json::Value& command = packet.Value();
  RecorderServices* services = services_;
  switch (packet.GetCmd()) {
    case 1: {
      int rotation = 0;
      MemberInt(command, "rotation", rotation);
      StartRecording(rotation);
      return;
    }
    case 2:
      StopRecording();
      return;
    case 3: {
      int rotation = 0;
      MemberInt(command, "rotation", rotation);
      Singleton<ZLVideoDisplay>::Instance()->SetRotation(rotation);
      return;
    }
    case 4: {
      {
        std::lock_guard<std::mutex> lock(savedMutex_);
        saved_ = false;
        savedRecording_.clear();
      }
      Ipv4Address phone;
      Ipv4Address local;
      {
        std::lock_guard<std::mutex> lock(addressMutex_);
        phone = phoneIp_;
        local = localIp_;
      }
      if (services == nullptr || services->StartRecordingReceiver(phone, local) != 0) {
        CLOG(ERROR) << "the recording receiver did not start";
      }
      return;
    }
    case 5:
      FinishReceiving(command);
      return;
    case 6: {
      std::string name;
      if (!NameMember(command, "record_name", name)) {
        Json::Value reply = PhoneMessage::Make(kRecorderAct, 26);
        reply["result"] = kResultMissing;
        reply["record_name"] = "";
        Reply(reply);
        return;
      }
      PlayRecordingSave(name);
      return;
    }
    case 7:
      DeleteRecording(command);
      return;
    case 8:
      RenameRecording(command);
      return;
    case 9:
      StopRecordingPlay();
      return;
    case 10: {
      std::wstring folder;
      GetRecordDirectory(folder);
      CLOG(INFO) << "deleting every recording";
      SystemUtils::GetInstance()->DeleteDirectory(folder);
      return;
    }
    case 11:
      ListRecordings();
      return;
    default:
      return;
  }
}

void ZLRecorderActionProcessor::StartRecording(int rotation) {
  if (viewing_.exchange(true)) {
    return;
  }
  RecorderServices* services = services_;
  if (services == nullptr || services->StartVideoStreamServer() != 0) {
    CLOG(ERROR) << "the video stream server did not start";
    viewing_ = false;
    return;
  }
  ZLVideoDisplay* display = Singleton<ZLVideoDisplay>::Instance();
  display->SetRotation(rotation);
  if (!display->Start()) {
    CLOG(ERROR) << "video display did not start";
    services->StopVideoStreamServer();
    viewing_ = false;
    return;
  }
  display->SetCloseCallback([this] { StopRecording(); });
  CLOG(INFO) << "recording view started";
  Reply(PhoneMessage::Make(kRecorderAct, 1));
}

void ZLRecorderActionProcessor::StopRecording() {
  if (!viewing_.exchange(false)) {
    return;
  }
  if (RecorderServices* services = services_) {
    services->StopVideoStreamServer();
  }
  Singleton<ZLVideoDisplay>::Instance()->quit();
  CLOG(INFO) << "recording view stopped";
  Reply(PhoneMessage::Make(kRecorderAct, 2), false);
}

void ZLRecorderActionProcessor::StopRecordingPlay() { Singleton<MediaPlayer>::Instance()->Stop(); }

void ZLRecorderActionProcessor::GetRecordDirectory(std::wstring& directory) {
  directory = Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory();
  if (directory.empty() || directory.back() != L'/') {
    directory += L'/';
  }
  directory += L"record/";
}

void ZLRecorderActionProcessor::OnRecordingSaved(const std::string& recording) {
  {
    std::lock_guard<std::mutex> lock(savedMutex_);
    saved_ = true;
    savedRecording_ = recording;
  }
  savedChanged_.notify_all();
}

fs::path ZLRecorderActionProcessor::RecordFolder() {
  std::wstring directory;
  GetRecordDirectory(directory);
  return platform::TextCodec::WideToPath(directory);
}

bool ZLRecorderActionProcessor::RecordingPath(const std::string& name, fs::path& path) {
  // A name that is no exact UTF-8 could not be listed for the phone again.
  if (platform::TextCodec::Utf8ToPath(name).empty() || !platform::SafePath::Join(RecordFolder(), name, path)) {
    CLOG(WARNING) << "refused a recording name that is not a plain file name";
    return false;
  }
  return true;
}

void ZLRecorderActionProcessor::FinishReceiving(const Json::Value& command) {
  std::string name;
  if (!NameMember(command, "record_name", name)) {
    Json::Value reply = PhoneMessage::Make(kRecorderAct, 25);
    reply["result"] = kResultFailed;
    reply["record_name"] = "";
    Reply(reply);
    return;
  }
  if (name.empty()) {
    DiscardRecording();
    return;
  }
  RecorderServices* services = services_;
  const bool saved = services != nullptr && services->StopRecordingReceiver(name);
  Json::Value reply = PhoneMessage::Make(kRecorderAct, 25);
  reply["result"] = saved ? kResultDone : kResultFailed;
  reply["record_name"] = name;
  Reply(reply);
}

void ZLRecorderActionProcessor::DiscardRecording() {
  std::string recording;
  {
    std::unique_lock<std::mutex> lock(savedMutex_);
    if (!savedChanged_.wait_for(lock, std::chrono::milliseconds(saveWaitMs_.load()), [this] { return saved_; })) {
      CLOG(WARNING) << "the recording was not saved in time; nothing to throw away";
      return;
    }
    recording.swap(savedRecording_);
  }
  if (recording.empty()) {
    return;
  }
  std::error_code error;
  if (fs::remove(fs::u8path(recording), error)) {
    CLOG(INFO) << "recording thrown away: " << recording;
  } else {
    CLOG(WARNING) << "cannot delete " << recording << ": " << error.message();
  }
}

void ZLRecorderActionProcessor::PlayRecordingSave(const std::string& name) {
  fs::path path;
  if (!RecordingPath(name, path) || !fs::is_regular_file(path)) {
    Json::Value reply = PhoneMessage::Make(kRecorderAct, 26);
    reply["result"] = kResultMissing;
    reply["record_name"] = name;
    Reply(reply);
    return;
  }
  RecorderServices* services = services_;
  if (services != nullptr && services->IsProcessRunning(L"VeskNote.exe") && services->CheckVeskNoteCanBeenUse() != 0) {
    if (services->sendToVeskNoteWithAction(kVeskNotePlayAction, path.u8string())) {
      CLOG(INFO) << "play Record with VN";
      return;
    }
    CLOG(WARNING) << "the whiteboard program did not take the recording; playing it here";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kPlayDelayMs));
  Singleton<MediaPlayer>::Instance()->Play(platform::TextCodec::PathToWide(path));
}

void ZLRecorderActionProcessor::DeleteRecording(const Json::Value& command) {
  std::string name;
  fs::path path;
  int result = kResultFailed;
  if (NameMember(command, "record_name", name) && RecordingPath(name, path)) {
    if (!Exists(path)) {
      result = kResultMissing;
    } else {
      std::error_code error;
      result = fs::remove(path, error) ? kResultDone : kResultFailed;
      CLOG(INFO) << "deleting recording " << name << ": " << (result == kResultDone ? "done" : error.message());
    }
  }
  Json::Value reply = PhoneMessage::Make(kRecorderAct, 27);
  reply["result"] = result;
  reply["record_name"] = name;
  Reply(reply);
}

void ZLRecorderActionProcessor::RenameRecording(const Json::Value& command) {
  std::string name;
  std::string newName;
  fs::path from;
  fs::path to;
  int result = kResultFailed;
  const bool named = NameMember(command, "record_name", name);
  if (NameMember(command, "new_name", newName) && named && RecordingPath(name, from) && RecordingPath(newName, to)) {
    if (!Exists(from)) {
      result = kResultMissing;
    } else if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      // The new name never replaces a recording that has it already.
      result = kResultDone;
      CLOG(INFO) << "recording " << name << " renamed to " << newName;
    } else {
      CLOG(WARNING) << "cannot rename recording " << name << ": " << std::strerror(errno);
    }
  }
  Json::Value reply = PhoneMessage::Make(kRecorderAct, 28);
  reply["result"] = result;
  reply["record_name"] = name;
  reply["new_name"] = newName;
  Reply(reply);
}

void ZLRecorderActionProcessor::ListRecordings() {
  const Json::Value list = RecordingList::ToJson(RecordingList::Read(RecordFolder()));
  Json::Value reply = PhoneMessage::Make(kRecorderAct, 31);
  if (!list.empty()) {
    reply["record_list"] = list;
  }
  CLOG(INFO) << "listing " << list.size() << " recordings";
  Reply(reply);
}

void ZLRecorderActionProcessor::Reply(Json::Value reply, bool waiting) {
  Ipv4Address phone;
  Ipv4Address local;
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    phone = phoneIp_;
    local = localIp_;
  }
  if (phone.IsUnspecified()) {
    return;
  }
  const std::string text = StyledJson(reply);
  if (waiting) {
    Phone().SendJson(phone, text, local);
  } else {
    Phone().AsyncSendJson(phone, text, local);
  }
}
