#include "picture/image/QuellonPaperApi.h"

#include <atomic>

namespace {

const QuellonPaperApi kQuellonPaper = {
    enhanceBlackboardByPathWithArguments,
    releaseBuffer,
};

std::atomic<const QuellonPaperApi*> currentQuellonPaper{&kQuellonPaper};

}  // namespace

const QuellonPaperApi& QuellonPaperApi::Current() { return *currentQuellonPaper.load(std::memory_order_acquire); }

void QuellonPaperApi::SetForTesting(const QuellonPaperApi* api) {
  currentQuellonPaper.store(api != nullptr ? api : &kQuellonPaper, std::memory_order_release);
}
