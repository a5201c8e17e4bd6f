// Exports that act on the running show's view and window, and the slide-size switch.
#include <cmath>

#include "libs/slidara/ExportFrame.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "libs/slidara/Slidara.h"
#include "platform/desktop/Desktop.h"

using platform::automation::DispatchDriver;
using platform::automation::Variant;
using platform::desktop::Desktop;

namespace {

constexpr int kBlackScreen = 3;
constexpr int kPen = 2;
constexpr int kArrow = 1;

// Prologue and running-show chain, then the body with the view.
template <class Body>
int WithView(const char* name, SlidaraContext* context, Body body) {
  return RunExport(name, context, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, name, true, false, &presentation)) return code;
    DispatchDriver view;
    if (int code = ExportSupport::RunningShowView(monitor, presentation, &view)) return code;
    return body(view);
  });
}

}  // namespace

int SetSlideShowViewPointerType(SlidaraContext* context, int pointerType) {
  return WithView("SetSlideShowViewPointerType", context, [&](const DispatchDriver& view) {
    view.Put(ppt::kViewPointerType, Variant(pointerType));
    return 0;
  });
}

int GetSlideShowViewPointerType(SlidaraContext* context) {
  return WithView("GetSlideShowViewPointerType", context,
                  [](const DispatchDriver& view) { return view.GetInt(ppt::kViewPointerType); });
}

int SwitchSlideShowViewPointerType(SlidaraContext* context) {
  return WithView("SwitchSlideShowViewPointerType", context, [](const DispatchDriver& view) {
    view.Put(ppt::kViewPointerType, Variant(view.GetInt(ppt::kViewPointerType) == kPen ? kArrow : kPen));
    return 0;
  });
}

int GetSlideShowViewState(SlidaraContext* context) {
  return WithView("GetSlideShowViewState", context,
                  [](const DispatchDriver& view) { return view.GetInt(ppt::kViewState); });
}

int SetSlideShowViewState(SlidaraContext* context, int viewState) {
  return RunExport("SetSlideShowViewState", context, [&](PPTEventMonitor& monitor) {
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "SetSlideShowViewState", true, false, &presentation)) {
      return code;
    }
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    DispatchDriver view = presentation.GetObject(ppt::kPresSlideShowWindow).GetObject(ppt::kWindowView);
    if (viewState == kBlackScreen) {
      if (!ExportSupport::ShowRunning(monitor)) return -4;
      view.Put(ppt::kViewState, Variant(kBlackScreen));
      return 0;
    }
    if (GetSlideShowViewState(context) != kBlackScreen) return 0;
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    // The application leaves the black screen on a click.
    Desktop::ClickLeftButton();
    return 0;
  });
}

int ActiveSlideShowWindow(SlidaraContext* context) {
  return RunExport("ActiveSlideShowWindow", context, [](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "ActiveSlideShowWindow", true, false, &presentation)) {
      return code;
    }
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    DispatchDriver window = presentation.GetObject(ppt::kPresSlideShowWindow);
    if (!ExportSupport::ShowRunning(monitor)) return -4;
    window.Call(ppt::kWindowActivate);
    return 0;
  });
}

int DrawLine(SlidaraContext* context, int x1, int y1, int x2, int y2) {
  return WithView("DrawLine", context, [&](const DispatchDriver& view) {
    view.Call(ppt::kViewDrawLine, {Variant(static_cast<float>(x1)), Variant(static_cast<float>(y1)),
                                   Variant(static_cast<float>(x2)), Variant(static_cast<float>(y2))});
    return 0;
  });
}

int SwitchSlideRect(SlidaraContext* context) {
  return RunExport("SwitchSlideRect", context, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "SwitchSlideRect", true, false, &presentation)) {
      return code;
    }
    DispatchDriver pageSetup = presentation.GetObject(ppt::kPresPageSetup);
    float width = pageSetup.GetFloat(ppt::kPageSlideWidth);
    float height = pageSetup.GetFloat(ppt::kPageSlideHeight);
    float slideRatio = height == 0.0f ? 1.0f : width / height;
    auto screen = Desktop::PrimaryScreenSize();
    float screenRatio = screen.height == 0 ? 1.0f : static_cast<float>(static_cast<double>(screen.width) / screen.height);
    if (std::fabs(slideRatio - screenRatio) >= 0.001f) {
      context->savedSlideWidth = -1;
      context->savedSlideHeight = -1;
    }
    if (context->savedSlideWidth == -1) {
      pageSetup.Put(ppt::kPageSlideWidth, Variant(height * screenRatio));
      context->savedSlideWidth = static_cast<int>(width);
      context->savedSlideHeight = static_cast<int>(height);
    } else {
      pageSetup.Put(ppt::kPageSlideWidth, Variant(static_cast<float>(context->savedSlideWidth)));
      pageSetup.Put(ppt::kPageSlideHeight, Variant(static_cast<float>(context->savedSlideHeight)));
      context->savedSlideWidth = -1;
      context->savedSlideHeight = -1;
    }
    presentation.GetObject(ppt::kPresSlideShowWindow).GetObject(ppt::kWindowView).Call(ppt::kViewExit);
    presentation.GetObject(ppt::kPresSlideShowSettings).Call(ppt::kSettingsRun);
    return 0;
  });
}
