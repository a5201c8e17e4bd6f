// Exports that read the open presentation.
#include <functional>
#include <map>
#include <mutex>

#include "libs/slidara/ExportFrame.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "libs/slidara/Slidara.h"
#include "platform/text/TextCodec.h"

using platform::automation::AutomationError;
using platform::automation::DispatchDriver;
using platform::automation::Variant;

namespace {

int PresentationText(const char* name, SlidaraContext* context, int32_t dispid, char* buffer, int bufferSize) {
  return RunExport(name, buffer ? context : nullptr, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, name, true, false, &presentation)) return code;
    return ExportSupport::CopyText(platform::TextCodec::Utf16ToUtf8(presentation.GetText(dispid)), buffer, bufferSize);
  });
}

int SlideSide(const char* name, SlidaraContext* context, int32_t dispid, double* out) {
  return RunExport(name, out ? context : nullptr, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, name, true, false, &presentation)) return code;
    *out = presentation.GetObject(ppt::kPresPageSetup).GetFloat(dispid);
    return 0;
  });
}

// Binds without starting events; these two report failures without the monitor's handling.
int WithoutEvents(const char* name, SlidaraContext* context, int failure,
                  const std::function<int(const DispatchDriver&)>& body) {
  std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
  Slidara::LoggerPacking logger(name);
  if (!context) {
    SLIDARA_LOG(INFO, name) << "context is empty, then return!!";
    return -1;
  }
  PPTEventMonitor& monitor = ExportSupport::Monitor(context);
  try {
    DispatchDriver presentation;
    int code = ExportSupport::BoundPresentation(monitor, name, false, true, &presentation);
    return code != 0 ? code : body(presentation);
  } catch (const AutomationError& error) {
    SLIDARA_LOG(INFO, name) << "get presentation exception, then return exception code!!";
    // A caller that only polls these must still get past an application that has gone away.
    if (error.kind() == AutomationError::Kind::kStale) monitor.ResetApplication();
    return failure;
  }
}

// The slide numbers of a named show's slides, in show order, written from the array's start.
void NamedShowSlideNumbers(const DispatchDriver& presentation, const DispatchDriver& show, int* array, int size) {
  std::map<int, int> numberById;
  try {
    DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
    int count = slides.GetInt(ppt::kCount);
    for (int i = 1; i <= count; ++i) {
      DispatchDriver slide = slides.CallForObject(ppt::kItem, {Variant(i)});
      numberById[slide.GetInt(ppt::kSlideId)] = slide.GetInt(ppt::kSlideNumber);
    }
  } catch (const AutomationError&) {
    // The map ends where the failure came; the ids found so far still count.
  }
  Variant ids = show.Get(ppt::kNamedShowSlideIds);
  if (!ids.IsArray()) return;
  const Variant::Array& items = ids.ToArray();
  for (size_t i = 0; i < items.size() && i < static_cast<size_t>(size); ++i) {
    auto it = numberById.find(items[i].ToInt());
    if (it != numberById.end()) array[i] = it->second;
  }
}

}  // namespace

bool CheckOpenStatus(SlidaraContext* context) {
  return WithoutEvents("CheckOpenStatus", context, 0, [](const DispatchDriver&) { return 1; }) == 1;
}

int GetFirstSlideNumber(SlidaraContext* context) {
  return WithoutEvents("GetFirstSlideNumber", context, -3, [](const DispatchDriver& presentation) {
    return presentation.GetObject(ppt::kPresPageSetup).GetInt(ppt::kPageFirstSlideNumber);
  });
}

int GetSlideCount(SlidaraContext* context) {
  return RunExport("GetSlideCount", context, [](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "GetSlideCount", true, false, &presentation)) return code;
    return ExportSupport::ReadSlideCount(presentation);
  });
}

int GetFileName(SlidaraContext* context, char* buffer, int bufferSize) {
  return PresentationText("GetFileName", context, ppt::kPresName, buffer, bufferSize);
}

int GetFullFileName(SlidaraContext* context, char* buffer, int bufferSize) {
  return PresentationText("GetFullFileName", context, ppt::kPresFullName, buffer, bufferSize);
}

int GetSlideWidth(SlidaraContext* context, double* width) {
  return SlideSide("GetSlideWidth", context, ppt::kPageSlideWidth, width);
}

int GetSlideHeight(SlidaraContext* context, double* height) {
  return SlideSide("GetSlideHeight", context, ppt::kPageSlideHeight, height);
}

int GetIsPresentationSaved(SlidaraContext* context) {
  return RunExport("GetPresentationSaved", context, [](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "GetIsPresentationSaved", true, false, &presentation)) {
      return code;
    }
    int saved = presentation.GetInt(ppt::kPresSaved);
    return saved < 0 ? 1 : saved;
  });
}

int GetSlideComment(SlidaraContext* context, int slideIndex, int commentIndex, char* buffer, int bufferSize) {
  if (slideIndex < 0 || commentIndex < 0) context = nullptr;
  return RunExport("GetSlideComment", context, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "GetSlideComment", true, false, &presentation)) {
      return code;
    }
    DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
    if (slides.GetInt(ppt::kCount) < slideIndex) return -1;
    DispatchDriver comments = slides.CallForObject(ppt::kItem, {Variant(slideIndex)}).GetObject(ppt::kSlideComments);
    if (comments.GetInt(ppt::kCount) < commentIndex) return -1;
    std::u16string text = comments.CallForObject(ppt::kItem, {Variant(commentIndex)}).GetText(ppt::kCommentText);
    if (buffer && ExportSupport::CopyText(platform::TextCodec::Utf16ToUtf8(text), buffer, bufferSize) < 0) return -1;
    return static_cast<int>(text.size());
  });
}

int GetSlideShowSettingInfo(SlidaraContext* context, int* rangeType, int* arraySize, int* array) {
  const char* name = "GetSlideShowSettingInfo";
  if (!context || !rangeType || !arraySize) {
    std::lock_guard<std::recursive_mutex> lock(SlidaraLock::Global());
    Slidara::LoggerPacking logger(name);
    SLIDARA_LOG(INFO, name) << "parameter is empty, then return!!";
    SLIDARA_LOG(INFO, name) << "pContext : " << context;
    SLIDARA_LOG(INFO, name) << "pRangeType : " << rangeType;
    SLIDARA_LOG(INFO, name) << "pArraySize : " << arraySize;
    return -1;
  }
  return RunExport(name, context, [&](PPTEventMonitor& monitor) {
    monitor.ResetApplication();
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, name, true, true, &presentation)) return code;
    DispatchDriver settings = presentation.GetObject(ppt::kPresSlideShowSettings);
    *rangeType = settings.GetInt(ppt::kSettingsRangeType);
    int first = presentation.GetObject(ppt::kPresPageSetup).GetInt(ppt::kPageFirstSlideNumber);
    if (*rangeType == 1) {
      *arraySize = 2;
      if (array) {
        array[0] = first;
        array[1] = first + ExportSupport::ReadSlideCount(presentation) - 1;
      }
    } else if (*rangeType == 2) {
      *arraySize = 2;
      if (array) {
        array[0] = settings.GetInt(ppt::kSettingsStartingSlide);
        array[1] = settings.GetInt(ppt::kSettingsEndingSlide);
      }
    } else if (*rangeType == 3) {
      std::u16string showName = settings.GetText(ppt::kSettingsSlideShowName);
      DispatchDriver shows = settings.GetObject(ppt::kSettingsNamedSlideShows);
      int count = shows.GetInt(ppt::kCount);
      DispatchDriver show;
      for (int i = 1; i <= count && !show; ++i) {
        DispatchDriver candidate = shows.CallForObject(ppt::kItem, {Variant(i)});
        if (candidate.GetText(ppt::kNamedShowName) == showName) show = candidate;
      }
      if (!show) return -3;
      *arraySize = show.GetInt(ppt::kNamedShowCount);
      if (array) NamedShowSlideNumbers(presentation, show, array, *arraySize);
    }
    return 0;
  });
}

int GetSlideShowingStatus(SlidaraContext* context) {
  return RunExport("GetSlideShowingStatus", context,
                   [](PPTEventMonitor& monitor) { return monitor.GetSlideShowStatus(); });
}
