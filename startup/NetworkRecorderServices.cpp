#include "startup/NetworkRecorderServices.h"

#include "core/utils/CommonUtils.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "platform/process/Process.h"

int NetworkRecorderServices::StartVideoStreamServer() {
  return ZLNetworkManager::GetInstance()->StartVideoStreamServer();
}

void NetworkRecorderServices::StopVideoStreamServer() { ZLNetworkManager::GetInstance()->StopVideoStreamServer(); }

int NetworkRecorderServices::StartRecordingReceiver(Ipv4Address phoneIp, Ipv4Address localIp) {
  return ZLNetworkManager::GetInstance()->StartRecordingReceiver(phoneIp, localIp);
}

bool NetworkRecorderServices::StopRecordingReceiver(const std::string& finalName) {
  return ZLNetworkManager::GetInstance()->StopRecordingReceiver(finalName);
}

bool NetworkRecorderServices::IsProcessRunning(const std::wstring& exeName) {
  // Our programs carry no ".exe": the comparison drops it.
  const std::string name = CommonUtils::WideToUtf8(exeName);
  for (const platform::ProcessEntry& entry : platform::Process::List()) {
    if (platform::Process::SameExecutableName(entry.exeName, name)) {
      return true;
    }
  }
  return false;
}

int NetworkRecorderServices::CheckVeskNoteCanBeenUse() { return ZLNetworkManager::GetInstance()->CheckVeskNoteCanBeenUse(); }

bool NetworkRecorderServices::sendToVeskNoteWithAction(int action, const std::string& text) {
  return ZLNetworkManager::GetInstance()->sendToVeskNoteWithAction(action, text);
}
