// Exports that write slide pictures.
#include <unistd.h>

#include <cstdio>

#include "libs/slidara/ExportFrame.h"
#include "platform/automation/PowerPointDispatchIds.h"
#include "libs/slidara/Slidara.h"
#include "platform/text/TextCodec.h"

using platform::automation::DispatchDriver;
using platform::automation::Variant;

namespace {

const char16_t kFilter[] = u"JPG";

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

void Export(const DispatchDriver& slide, const std::string& path, int width, int height) {
  // The picture is written where it was asked for or not at all.
  if (platform::TextCodec::Utf8ToPath(path).empty()) return;
  slide.Call(ppt::kSlideExport,
             {Variant(platform::TextCodec::Utf8ToUtf16(path)), Variant(std::u16string(kFilter)), Variant(width), Variant(height)});
}

}  // namespace

int ExtractSlideThumbnail(SlidaraContext* context, const char* filePath, int slideNumber, int width, int height) {
  if (!filePath || slideNumber <= 0 || (width == 0 && height == 0)) context = nullptr;
  return RunExport("ExtractSlideThumbnail", context, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code = ExportSupport::BoundPresentation(monitor, "ExtractSlideThumbnail", true, false, &presentation)) {
      return code;
    }
    DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
    DispatchDriver pageSetup = presentation.GetObject(ppt::kPresPageSetup);
    double slideHeight = pageSetup.GetFloat(ppt::kPageSlideHeight);
    double slideWidth = pageSetup.GetFloat(ppt::kPageSlideWidth);
    if (slideHeight > 0 && slideWidth > 0) {
      double ratio = slideWidth / slideHeight;
      if (width == 0) width = static_cast<int>(height * ratio);
      if (height == 0) height = static_cast<int>(width / ratio);
    }
    int first = pageSetup.GetInt(ppt::kPageFirstSlideNumber);
    // A picture once written is never written again.
    if (Readable(filePath)) return 0;
    Export(slides.CallForObject(ppt::kItem, {Variant(slideNumber - first + 1)}), filePath, width, height);
    return 0;
  });
}

int ExtractAllSlideThumbnails(SlidaraContext* context, const char* pathPrefix, const char* pathSuffix, int width,
                              int height) {
  if (!pathPrefix || !pathSuffix || width == 0 || height == 0) context = nullptr;
  return RunExport("ExtractAllSlideThumbnails", context, [&](PPTEventMonitor& monitor) {
    DispatchDriver presentation;
    if (int code =
            ExportSupport::BoundPresentation(monitor, "ExtractAllSlideThumbnails", true, false, &presentation)) {
      return code;
    }
    DispatchDriver slides = presentation.GetObject(ppt::kPresSlides);
    int count = slides.GetInt(ppt::kCount);
    for (int i = 1; i <= count; ++i) {
      char index[16];
      std::snprintf(index, sizeof index, "%04ld_", static_cast<long>(i));
      std::string path = std::string(pathPrefix) + index + pathSuffix;
      if (Readable(path)) continue;
      Export(slides.CallForObject(ppt::kItem, {Variant(i)}), path, width, height);
    }
    return 0;
  });
}
