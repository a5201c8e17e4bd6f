#include "media/ZLMirrorActionProcessor.h"

#include "platform/log/Log.h"

void ZLMirrorActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

PhoneFeature::Claims ZLMirrorActionProcessor::Takes() const { return {{{3, {}}}, {}}; }

void ZLMirrorActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }
