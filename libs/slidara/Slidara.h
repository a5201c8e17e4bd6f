#pragma once

#include <memory>

#include "libs/slidara/AbstractPPTCallbackInterface.h"
#include "libs/slidara/SlidaraContext.h"

// The presentation library's C interface. Every export runs under one process-wide recursive
// lock, so calls from several threads run one at a time. Integer results: 0 done, -1 a missing
// or bad argument, -2 the presentation application cannot be bound or no presentation is open,
// -3 an automation call failed, -4 no slide show runs; values are non-negative.
#define SLIDARA_API extern "C" __attribute__((visibility("default")))

SLIDARA_API int InitializeOle(int multithreaded);
SLIDARA_API int UnintializeOle();
SLIDARA_API SlidaraContext* CreateContext();
SLIDARA_API void DestoryContext(SlidaraContext* context);
SLIDARA_API void ResetContext(SlidaraContext* context);

SLIDARA_API bool CheckOpenStatus(SlidaraContext* context);
SLIDARA_API int GetFirstSlideNumber(SlidaraContext* context);
SLIDARA_API int GetSlideShowSettingInfo(SlidaraContext* context, int* rangeType, int* arraySize, int* array);
SLIDARA_API int StartSlideShow(SlidaraContext* context, int slide);
SLIDARA_API int StopSlideShow(SlidaraContext* context);
SLIDARA_API int NextSlide(SlidaraContext* context);
SLIDARA_API int PrevSlide(SlidaraContext* context);
SLIDARA_API int JumpToSlide(SlidaraContext* context, int slideIndex);
SLIDARA_API int JumpToFirstSlide(SlidaraContext* context);
SLIDARA_API int JumpToLastSlide(SlidaraContext* context);
SLIDARA_API int SetSlideShowViewPointerType(SlidaraContext* context, int pointerType);
SLIDARA_API int GetSlideShowViewPointerType(SlidaraContext* context);
SLIDARA_API int SwitchSlideShowViewPointerType(SlidaraContext* context);
SLIDARA_API int SetSlideShowViewState(SlidaraContext* context, int viewState);
SLIDARA_API int GetSlideShowViewState(SlidaraContext* context);
SLIDARA_API int GetCurrentSlideIndex(SlidaraContext* context);
SLIDARA_API int GetSlideCount(SlidaraContext* context);
// The text exports write at most bufferSize bytes; a text that does not fit with its terminator
// is refused with -1 and nothing is written.
SLIDARA_API int GetFileName(SlidaraContext* context, char* buffer, int bufferSize);
SLIDARA_API int GetFullFileName(SlidaraContext* context, char* buffer, int bufferSize);
SLIDARA_API int GetSlideShowingStatus(SlidaraContext* context);
SLIDARA_API int GetSlideWidth(SlidaraContext* context, double* width);
SLIDARA_API int GetSlideHeight(SlidaraContext* context, double* height);
SLIDARA_API int SwitchSlideRect(SlidaraContext* context);
SLIDARA_API int GetSlideComment(SlidaraContext* context, int slideIndex, int commentIndex, char* buffer,
                                int bufferSize);
SLIDARA_API int GetIsPresentationSaved(SlidaraContext* context);
SLIDARA_API int ClosePresentation(SlidaraContext* context);
SLIDARA_API int ActiveSlideShowWindow(SlidaraContext* context);
SLIDARA_API int DrawLine(SlidaraContext* context, int x1, int y1, int x2, int y2);
SLIDARA_API int ExtractSlideThumbnail(SlidaraContext* context, const char* filePath, int slideNumber, int width,
                                      int height);
SLIDARA_API int ExtractAllSlideThumbnails(SlidaraContext* context, const char* pathPrefix, const char* pathSuffix,
                                          int width, int height);
SLIDARA_API int RegisterCallback(SlidaraContext* context, std::weak_ptr<AbstractPPTCallbackInterface> callback);
SLIDARA_API int UnRegisterCallback(SlidaraContext* context, std::weak_ptr<AbstractPPTCallbackInterface> callback);
