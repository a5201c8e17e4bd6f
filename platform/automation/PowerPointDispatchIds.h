#pragma once

#include <cstdint>

// The dispatch ids of the presentation application's published object model, and the identifier
// of its application events interface: what the library calls and what the fake application serves.
namespace ppt {

constexpr char kProgId[] = "PowerPoint.Application";

constexpr char kApplicationEventsIid[] = "{914934C2-5A91-11CF-8700-00AA0060263B}";

constexpr int32_t kItem = 0;
constexpr int32_t kCount = 11;

constexpr int32_t kAppPresentations = 2001;
constexpr int32_t kAppActiveWindow = 2004;
constexpr int32_t kAppActivePresentation = 2005;
constexpr int32_t kAppSlideShowWindows = 2006;

constexpr int32_t kPresSlides = 2011;
constexpr int32_t kPresPageSetup = 2012;
constexpr int32_t kPresSlideShowSettings = 2015;
constexpr int32_t kPresFullName = 2024;
constexpr int32_t kPresName = 2025;
constexpr int32_t kPresSaved = 2027;
constexpr int32_t kPresClose = 2039;
constexpr int32_t kPresSlideShowWindow = 2047;

constexpr int32_t kPageFirstSlideNumber = 2003;
constexpr int32_t kPageSlideHeight = 2004;
constexpr int32_t kPageSlideWidth = 2005;

constexpr int32_t kSettingsNamedSlideShows = 2004;
constexpr int32_t kSettingsStartingSlide = 2005;
constexpr int32_t kSettingsEndingSlide = 2006;
constexpr int32_t kSettingsRun = 2008;
constexpr int32_t kSettingsSlideShowName = 2013;
constexpr int32_t kSettingsRangeType = 2014;

constexpr int32_t kNamedShowName = 2003;
constexpr int32_t kNamedShowSlideIds = 2005;
constexpr int32_t kNamedShowCount = 2006;

constexpr int32_t kSlideId = 2009;
constexpr int32_t kSlideNumber = 2019;
constexpr int32_t kSlideExport = 2025;
constexpr int32_t kSlideComments = 2028;
constexpr int32_t kCommentText = 2005;

constexpr int32_t kWindowView = 2003;
constexpr int32_t kWindowActivate = 2012;

constexpr int32_t kViewPointerType = 2005;
constexpr int32_t kViewState = 2006;
constexpr int32_t kViewDrawLine = 2015;
constexpr int32_t kViewFirst = 2017;
constexpr int32_t kViewLast = 2018;
constexpr int32_t kViewNext = 2019;
constexpr int32_t kViewPrevious = 2020;
constexpr int32_t kViewGotoSlide = 2021;
constexpr int32_t kViewExit = 2025;
constexpr int32_t kViewCurrentShowPosition = 2027;

constexpr int32_t kDocWindowSelection = 2003;
constexpr int32_t kSelectionType = 2007;
constexpr int32_t kSelectionSlideRange = 2008;
constexpr int32_t kSlideRangeSlideIndex = 2018;

constexpr int32_t kEventSlideShowBegin = 2011;
constexpr int32_t kEventSlideShowNextSlide = 2013;
constexpr int32_t kEventSlideShowEnd = 2014;

}  // namespace ppt
