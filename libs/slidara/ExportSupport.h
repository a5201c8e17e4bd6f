#pragma once

#include <string>

#include "libs/slidara/SlidaraContext.h"
#include "platform/automation/DispatchDriver.h"

class PPTEventMonitor;

// Steps the exports share. Called under the global lock; automation failures pass through to
// the export's frame.
class ExportSupport {
 public:
  // The context's monitor, made on first use.
  static PPTEventMonitor& Monitor(SlidaraContext* context);

  // Binds the application and takes its active presentation: 0, or -2 when the application
  // cannot be bound or no presentation is open.
  static int BoundPresentation(PPTEventMonitor& monitor, const char* exportName, bool startEvents,
                               bool logNoApplication, platform::automation::DispatchDriver* presentation);

  static bool ShowRunning(PPTEventMonitor& monitor);

  // The running show's view, checking before each step that the show still runs: 0, or -4.
  static int RunningShowView(PPTEventMonitor& monitor, const platform::automation::DispatchDriver& presentation,
                             platform::automation::DispatchDriver* view);

  // CurrentShowPosition, waiting up to 2 s while the application reports 0.
  static int ReadShowPosition(const platform::automation::DispatchDriver& view);
  // Slides.Count, waiting up to 2 s while the application reports 0.
  static int ReadSlideCount(const platform::automation::DispatchDriver& presentation);

  // Copies the text and its terminator into a buffer of that size: the bytes written, or -1
  // (nothing written) when it does not fit.
  static int CopyText(const std::string& text, char* buffer, int bufferSize);
};
