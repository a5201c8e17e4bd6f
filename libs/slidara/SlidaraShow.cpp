// Exports that start, stop and move through the slide show.
#include "libs/slidara/ExportFrame.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "libs/slidara/Slidara.h"
#include "platform/desktop/Desktop.h"

using platform::automation::AutomationError;
using platform::automation::DispatchDriver;
using platform::automation::Variant;
using platform::desktop::Desktop;

namespace {

enum class PositionRead { kSettled, kOnce };

// Up-front status check, prologue, running-show chain, the view call, the final check and the
// position read shared by the stepping exports.
int Step(const char* name, SlidaraContext* context, int32_t viewCall, PositionRead read) {
  return RunExport(name, context, [&](PPTEventMonitor& monitor) {
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, name, true, false, &presentation)) return code;
    DispatchDriver view;
    if (int code = ExportSupport::RunningShowView(monitor, presentation, &view)) return code;
    view.Call(viewCall);
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    return read == PositionRead::kSettled ? ExportSupport::ReadShowPosition(view)
                                          : view.GetInt(ppt::kViewCurrentShowPosition);
  });
}

// The slide to start at when the caller leaves it to the editing window's selection.
int SelectedStartSlide(const DispatchDriver& app) {
  DispatchDriver selection = app.GetObject(ppt::kAppActiveWindow).GetObject(ppt::kDocWindowSelection);
  switch (selection.GetInt(ppt::kSelectionType)) {
    case 0:
      try {
        return selection.GetObject(ppt::kSelectionSlideRange).GetInt(ppt::kSlideRangeSlideIndex);
      } catch (const AutomationError& error) {
        if (error.kind() != AutomationError::Kind::kDispatch) throw;
        SLIDARA_LOG(INFO, "StartSlideShow") << "Slidara::StartSlideShow >> select none catch exception!!";
        return 1;
      }
    case 1: {
      DispatchDriver range = selection.GetObject(ppt::kSelectionSlideRange);
      return range.GetInt(ppt::kCount) > 1 ? 1 : range.GetInt(ppt::kSlideRangeSlideIndex);
    }
    case 2:
    case 3:
      return selection.GetObject(ppt::kSelectionSlideRange).GetInt(ppt::kSlideRangeSlideIndex);
    default:
      return 1;
  }
}

}  // namespace

int StartSlideShow(SlidaraContext* context, int slide) {
  if (!context) {
    std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
    Slidara::LoggerPacking logger("StartSlideShow");
    SLIDARA_LOG(INFO, "StartSlideShow") << "context is empty, then return!!";
    return -1;
  }
  return RunExport("StartSlideShow", context, [&](PPTEventMonitor& monitor) {
    monitor.ResetApplication();
    DispatchDriver app(monitor.GetApplication(true));
    if (!app) {
      SLIDARA_LOG(INFO, "StartSlideShow") << "application is empty, then return!!";
      return -2;
    }
    if (GetSlideShowingStatus(context) == 1) {
      SetSlideShowViewState(context, 4);
      return 0;
    }
    if (app.GetObject(ppt::kAppPresentations).GetInt(ppt::kCount) == 0) {
      SLIDARA_LOG(INFO, "StartSlideShow") << "presentations count is zero, then return unopen code!!";
      return -2;
    }
    DispatchDriver settings = app.GetObject(ppt::kAppActivePresentation).GetObject(ppt::kPresSlideShowSettings);
    int start = slide >= 1 ? slide : SelectedStartSlide(app);
    monitor.NoteShowStart();
    DispatchDriver window = settings.CallForObject(ppt::kSettingsRun);
    window.GetObject(ppt::kWindowView).Call(ppt::kViewGotoSlide, {Variant(start), Variant(1)});
    if (auto showWindow = Desktop::FindTopLevelWindow("screenClass")) {
      if (auto pane = Desktop::FindChildWindow(showWindow, "MsoWorkPane")) Desktop::SetForegroundWindow(pane);
    }
    return 0;
  });
}

int StopSlideShow(SlidaraContext* context) {
  return RunExport("StopSlideShow", context, [](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "StopSlideShow", true, false, &presentation)) return code;
    DispatchDriver view;
    if (ExportSupport::RunningShowView(monitor, presentation, &view) != 0) return 0;
    view.Call(ppt::kViewExit);
    monitor.ResetApplication();
    return 0;
  });
}

int NextSlide(SlidaraContext* context) { return Step("NextSlide", context, ppt::kViewNext, PositionRead::kSettled); }

int PrevSlide(SlidaraContext* context) {
  return Step("PrevSlide", context, ppt::kViewPrevious, PositionRead::kSettled);
}

int JumpToFirstSlide(SlidaraContext* context) {
  return Step("JumpToFirstSlide", context, ppt::kViewFirst, PositionRead::kOnce);
}

int JumpToLastSlide(SlidaraContext* context) {
  return Step("JumpToLastSlide", context, ppt::kViewLast, PositionRead::kOnce);
}

int JumpToSlide(SlidaraContext* context, int slideIndex) {
  return RunExport("JumpToSlide", context, [&](PPTEventMonitor& monitor) {
    if (!ExportSupport::ShowRunning(monitor)) return -2;
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "JumpToSlide", true, false, &presentation)) return code;
    DispatchDriver view;
    if (int code = ExportSupport::RunningShowView(monitor, presentation, &view)) return code;
    view.Call(ppt::kViewGotoSlide, {Variant(slideIndex), Variant(1)});
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    ExportSupport::ReadShowPosition(view);
    return 0;
  });
}

int GetCurrentSlideIndex(SlidaraContext* context) {
  return RunExport("GetCurrentSlideIndex", context, [](PPTEventMonitor& monitor) {
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "GetCurrentSlideIndex", true, false, &presentation)) {
      return code;
    }
    DispatchDriver view;
    if (int code = ExportSupport::RunningShowView(monitor, presentation, &view)) return code;
    return ExportSupport::ReadShowPosition(view);
  });
}

int ClosePresentation(SlidaraContext* context) {
  return RunExport("ClosePresentation", context, [](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "ClosePresentation", true, false, &presentation)) {
      return code;
    }
    presentation.Call(ppt::kPresClose);
    return 0;
  });
}
