#include "media/ZLRecorderActionProcessor.h"

#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "platform/log/Log.h"

void ZLRecorderActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void ZLRecorderActionProcessor::StopRecording() { CLOG(WARNING) << "not available"; }

void ZLRecorderActionProcessor::StopRecordingPlay() { CLOG(WARNING) << "not available"; }

void ZLRecorderActionProcessor::GetRecordDirectory(std::wstring& directory) {
  directory = Singleton<ApplicationSetting>::Instance()->GetClientReceiveDirectory();
  if (directory.empty() || directory.back() != L'/') {
    directory += L'/';
  }
  directory += L"record/";
}

PhoneFeature::Claims ZLRecorderActionProcessor::Takes() const { return {{{7, {}}}, {}}; }

void ZLRecorderActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLRecorderActionProcessor::OnPhoneGone() {
  StopRecording();
  CLOG(INFO) << "StopRecording";
  StopRecordingPlay();
  CLOG(INFO) << "StopRecordingPlay";
}
