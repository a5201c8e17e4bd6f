#include "phone/features/filetransfer/FileTransferProtocolHandler.h"

#include <json/json.h>

#include <memory>

#include "core/analytics/UserAnalyticsManager.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/json/JsonMembers.h"
#include "core/utils/JsonText.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kAccepted = 1;
constexpr int kRefused = 2;
constexpr int kNotPrepared = 1;
constexpr int kAlreadyStored = 2;

}  // namespace

FileTransferProtocolHandler* FileTransferProtocolHandler::GetInstance() {
  static std::mutex mutex;
  static FileTransferProtocolHandler* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new FileTransferProtocolHandler();
  }
  return instance;
}

void FileTransferProtocolHandler::ProcessJsonPacket(const ZLJsonPacket& packet) {
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    peerIp_ = packet.GetPeerIp();
    localIp_ = packet.GetLocalIp();
  }
  if (packet.GetCmd() != 1) {
    return;
  }
  const Json::Value& value = packet.Value();
  if (MemberInt64(value, "filesize") < 0) {
    CLOG(WARNING) << "refused a transfer of negative size";
    SendTransferReply(kRefused, kListeningPort, 0, MemberText(value, "transmitID"), MemberText(value, "uuid"),
                      kNotPrepared);
    return;
  }
  uint64_t size = 0;
  MemberUInt64(value, "filesize", size);
  HandleTransferRequest(MemberText(value, "filename"), size, MemberText(value, "deviceUUID"),
                        MemberText(value, "transmitID"), MemberText(value, "md5"), MemberText(value, "uuid"),
                        packet.IsDatagram());
}

void FileTransferProtocolHandler::HandleTransferRequest(const std::string& fileName, uint64_t size,
                                                        const std::string& deviceUUID, const std::string& transmitID,
                                                        const std::string& md5, const std::string& uuid,
                                                        bool datagram) {
  const std::filesystem::path saveFolder =
      platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory());
  auto transfer = std::make_shared<FileTransfer>(saveFolder, fileName, size, deviceUUID,
                                                 transmitID, md5, uuid);
  transfer->SetReports(
      {[this, transmitID, uuid](uint64_t received) { SendTransferProgress(received, transmitID, uuid); },
       [this, transmitID, uuid](const std::string& finalFileName, int result) {
         SendTransferResult(finalFileName, result, transmitID, uuid);
       }});
  if (!transfer->HasSafePaths()) {
    SendTransferReply(kRefused, kListeningPort, 0, transmitID, uuid, kNotPrepared);
    return;
  }
  if (transfer->TargetExists()) {
    SendTransferReply(kRefused, kListeningPort, 0, transmitID, uuid, kAlreadyStored);
    return;
  }
  // A repeated request must not open the file a second time behind the transfer that receives
  // the frames: answer with where that one stands. The phone asks again when its connection
  // broke, which the PC may not have seen yet: its next connection for the transfer takes it.
  FileTransferRegistry* registry = FileTransferRegistry::GetInstance();
  if (const std::shared_ptr<FileTransfer> registered = registry->Find(uuid)) {
    if (registered->IsOpen()) {
      Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUpload();
      registered->HandOver();
      SendTransferReply(kAccepted, kListeningPort, registered->GetReceived(), transmitID, uuid, 0);
      return;
    }
    // Closed by its connection's end but not yet taken out: the new request replaces it.
    registry->Remove(uuid, registered);
  }
  if (!registry->HasRoom(datagram)) {
    uint64_t skipped = 0;
    if (noPlaceLog_.Admit(skipped)) {
      CLOG(WARNING) << "no place for another transfer asked for " << (datagram ? "in a datagram" : "over a connection")
                    << "; " << uuid << " is not prepared (" << skipped << " such lines left out before)";
    }
    SendTransferReply(kRefused, kListeningPort, 0, transmitID, uuid, kNotPrepared);
    return;
  }
  if (!transfer->Init()) {
    SendTransferReply(kRefused, kListeningPort, transfer->GetReceived(), transmitID, uuid, kNotPrepared);
    return;
  }
  if (!registry->Add(uuid, transfer, datagram)) {
    // Another request took the key or the last place meanwhile: nothing of this one is left behind.
    transfer->TakeOutIfWaitingSince(FileTransfer::Clock::time_point::max());
    SendTransferReply(kRefused, kListeningPort, transfer->GetReceived(), transmitID, uuid, kNotPrepared);
    return;
  }
  // An upload under way is what the event counts; a request refused costs no event (and so no thread).
  Singleton<UserAnalyticsManager>::Instance()->SendToolPictureUpload();
  SendTransferReply(kAccepted, kListeningPort, transfer->GetReceived(), transmitID, uuid, 0);
}

void FileTransferProtocolHandler::SendTransferReply(int result, uint16_t port, uint64_t startPosition,
                                                    const std::string& transmitID, const std::string& uuid,
                                                    int failReason) {
  Json::Value message;
  message["act"] = 12;
  message["cmd"] = 2;
  message["result"] = result;
  if (result == kRefused) {
    message["failreason"] = failReason;
  }
  message["listeningport"] = port;
  message["startposition"] = Json::UInt64(startPosition);
  message["transmitID"] = transmitID;
  message["uuid"] = uuid;
  Send(StyledJson(message));
}

void FileTransferProtocolHandler::SendTransferProgress(uint64_t position, const std::string& transmitID,
                                                       const std::string& uuid) {
  Json::Value message;
  message["act"] = 12;
  message["cmd"] = 3;
  message["position"] = Json::UInt64(position);
  message["transmitID"] = transmitID;
  message["uuid"] = uuid;
  Send(StyledJson(message));
}

void FileTransferProtocolHandler::SendTransferResult(const std::string& finalFileName, int result,
                                                     const std::string& transmitID, const std::string& uuid) {
  Json::Value message;
  message["act"] = 12;
  message["cmd"] = 4;
  message["filename"] = finalFileName;
  message["result"] = result;
  message["transmitID"] = transmitID;
  message["uuid"] = uuid;
  Send(StyledJson(message));
}

void FileTransferProtocolHandler::Send(const std::string& json) {
  Ipv4Address peer;
  Ipv4Address local;
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    peer = peerIp_;
    local = localIp_;
  }
  PhoneFileLink::SendJson(peer, json, local);
}

PhoneFeature::Claims FileTransferProtocolHandler::Takes() const { return {{{12, {}}}, {}}; }

// A new phone never continues its predecessor's transfers.
void FileTransferProtocolHandler::OnPhoneLoggingIn() { FileTransferRegistry::GetInstance()->CloseAll(); }

void FileTransferProtocolHandler::OnPhoneGone() {
  FileTransferRegistry::GetInstance()->CloseAll();
  CLOG(INFO) << "CloseFileTransfer";
}
