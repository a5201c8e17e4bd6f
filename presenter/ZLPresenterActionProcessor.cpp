#include "presenter/ZLPresenterActionProcessor.h"

#include <mutex>

#include "platform/log/Log.h"

ZLPresenterActionProcessor* ZLPresenterActionProcessor::Instance() {
  static std::mutex mutex;
  static ZLPresenterActionProcessor* instance = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (instance == nullptr) {
    instance = new ZLPresenterActionProcessor();
  }
  return instance;
}

void ZLPresenterActionProcessor::ProcessJsonPacket(const ZLJsonPacket& packet) {
  CLOG(WARNING) << "not available";
}

void ZLPresenterActionProcessor::ProcessBytePacket(const CommandPacket& packet) {
  CLOG(WARNING) << "not available";
}

int ZLPresenterActionProcessor::ExtractSlideThumbnail(int slideNumber, int width, int height) {
  CLOG(WARNING) << "not available";
  return 0;
}

bool ZLPresenterActionProcessor::IsSlideShowing() {
  CLOG(WARNING) << "not available";
  return false;
}

int ZLPresenterActionProcessor::GetCurrentSlideNum() {
  CLOG(WARNING) << "not available";
  return 0;
}

int ZLPresenterActionProcessor::GetSlideShowRect(RECT* rect) {
  CLOG(WARNING) << "not available";
  *rect = RECT();
  return 0;
}

PhoneFeature::Claims ZLPresenterActionProcessor::Takes() const { return {{{4, {}}}, {{0xC0, 0xCF}}}; }

void ZLPresenterActionProcessor::OnJsonCommand(const ZLJsonPacket& packet) { ProcessJsonPacket(packet); }

void ZLPresenterActionProcessor::OnByteCommand(const CommandPacket& packet) { ProcessBytePacket(packet); }
