#include "libs/slidara/ExportSupport.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "libs/slidara/LoggerPacking.h"
#include "libs/slidara/PPTEventMonitor.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "platform/log/Log.h"

using platform::automation::DispatchDriver;

namespace {

constexpr int kExtraReads = 4;
constexpr auto kReadPause = std::chrono::milliseconds(500);

}  // namespace

PPTEventMonitor& ExportSupport::Monitor(SlidaraContext* context) {
  if (!context->monitor) context->monitor = new PPTEventMonitor();
  return *context->monitor;
}

int ExportSupport::BoundPresentation(PPTEventMonitor& monitor, const char* exportName, bool startEvents,
                                     bool logNoApplication, DispatchDriver* presentation) {
  DispatchDriver app(monitor.GetApplication(startEvents));
  if (!app) {
    if (logNoApplication) SLIDARA_LOG(INFO, exportName) << "application is empty, then return!!";
    return -2;
  }
  if (app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount) == 0) {
    SLIDARA_LOG(INFO, exportName) << "presentations count is zero, then return unopen code!!";
    return -2;
  }
  *presentation = app.GetObject(ppt::kAppActivePresentation);
  return 0;
}

bool ExportSupport::ShowRunning(PPTEventMonitor& monitor) { return monitor.GetSlideShowStatus() == 1; }

int ExportSupport::RunningShowView(PPTEventMonitor& monitor, const DispatchDriver& presentation,
                                   DispatchDriver* view) {
  if (!ShowRunning(monitor)) return -4;
  DispatchDriver window = presentation.GetObject(ppt::kPresSlideShowWindow);
  if (!ShowRunning(monitor)) return -4;
  *view = window.GetObject(ppt::kWindowView);
  if (!ShowRunning(monitor)) return -4;
  return 0;
}

int ExportSupport::ReadShowPosition(const DispatchDriver& view) {
  int position = view.GetInt(ppt::kViewCurrentShowPosition);
  for (int i = 0; position == 0 && i < kExtraReads; ++i) {
    std::this_thread::sleep_for(kReadPause);
    position = view.GetInt(ppt::kViewCurrentShowPosition);
  }
  return position;
}

int ExportSupport::ReadSlideCount(const DispatchDriver& presentation) {
  DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
  int count = slides.GetInt(ppt::kCount);
  for (int i = 0; count == 0 && i < kExtraReads; ++i) {
    std::this_thread::sleep_for(kReadPause);
    count = slides.GetInt(ppt::kCount);
  }
  if (count == 0) SLIDARA_LOG(INFO, "GetSlideCount") << "Slidara::GetSlideCount >> Get Slide Count is Empty!!";
  return count;
}

int ExportSupport::CopyText(const std::string& text, char* buffer, int bufferSize) {
  if (bufferSize <= 0 || text.size() >= static_cast<size_t>(bufferSize)) return -1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<int>(text.size() + 1);
}
