#include "media/ZLRecorderActionProcessor.h"

#include "platform/log/Log.h"

void ZLRecorderActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void ZLRecorderActionProcessor::StopRecording() { CLOG(WARNING) << "not available"; }

void ZLRecorderActionProcessor::StopRecordingPlay() { CLOG(WARNING) << "not available"; }
