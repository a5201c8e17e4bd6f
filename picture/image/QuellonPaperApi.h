#pragma once

#include "platform/quellonpaper/libQuellonPaper.h"

// The enhancement library's calls as the product makes them. The product reaches the library only
// through this table, so a test can put a recording library in its place.
struct QuellonPaperApi {
  decltype(&enhanceBlackboardByPathWithArguments) EnhanceBlackboardByPathWithArguments;
  decltype(&releaseBuffer) ReleaseBuffer;

  // The table in use: the library's own unless a test replaced it. Any thread.
  static const QuellonPaperApi& Current();
  // Tests only: `api` (which must outlive its use) stands in for the library; null restores it.
  static void SetForTesting(const QuellonPaperApi* api);
};
