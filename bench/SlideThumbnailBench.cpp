// The cost of slide images for the phone, from the presentation library (no Deckforge runs):
//  - ThumbnailRun: a cmd 17's thumbnail thread on a 50-slide deck at two sizes, timed to the first
//    10 slides' images (the quota made at full speed) and to all 100 images;
//  - LibraryLoop: the library's ExtractSlideThumbnail called directly in a loop on the same deck
//    and sizes.
// Prints the ratio of the whole run to the direct loop.
#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/BenchRun.h"
#include "core/utils/JsonText.h"
#include "libs/slidara/Slidara.h"
#include "phone/link/packet/CommandPacket.h"
#include "phone/link/packet/ZLJsonPacket.h"
#include "platform/automation/fake/FakePresentationApp.h"
#include "platform/paths/KnownFolders.h"
#include "presenter/slideshow/DeckforgeController.h"
#include "presenter/slideshow/ZLPresenterActionProcessor.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kSlides = 50;
const std::string kRequest =
    R"({"act":4,"cmd":17,"rectcount":2,"rect":{"width1":320,"height1":180,"width2":160,"height2":90},"startslide":1})";

double g_first10 = 0;
double g_all = 0;
double g_direct = 0;
int g_deck = 0;

platform::automation::FakeDeck NewDeck() {
  platform::automation::FakeDeck deck;
  deck.fullName = "/decks/bench-" + std::to_string(++g_deck) + ".pptx";  // a new identity each time
  deck.slideCount = kSlides;
  deck.endingSlide = kSlides;
  return deck;
}

int CountImages(const std::string& folder) {
  std::error_code error;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().find(".part") == std::string::npos) ++count;
  }
  return count;
}

void ThumbnailRun(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  ZLPresenterActionProcessor* processor = ZLPresenterActionProcessor::Instance();
  std::vector<uint8_t> bytes{1};
  bytes.insert(bytes.end(), kRequest.begin(), kRequest.end());
  CommandPacket raw(bytes.data(), static_cast<int32_t>(bytes.size()));
  Json::Value value;
  ParseJsonText(kRequest, value);
  for (auto _ : state) {
    app.OpenDeck(NewDeck());
    processor->ResetCaches();
    std::string folder = processor->GetSlideThumbnailsDirectory();
    const auto start = Clock::now();
    processor->StartSlideShowWidthExtractThumbnailFile(ZLJsonPacket(value, raw));
    double first10 = 0;
    int made = 0;
    while ((made = CountImages(folder)) < 2 * kSlides) {
      if (made >= 20 && first10 == 0) first10 = std::chrono::duration<double>(Clock::now() - start).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double all = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(all);
    g_first10 = first10;
    g_all = all;
  }
  state.counters["first10_s"] = g_first10;
  state.counters["all_s"] = g_all;
}
BENCHMARK(ThumbnailRun)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void LibraryLoop(benchmark::State& state) {
  platform::automation::FakePresentationApp app;
  app.OpenDeck(NewDeck());
  InitializeOle(1);
  SlidaraContext* context = CreateContext();
  int run = 0;
  for (auto _ : state) {
    std::string folder = platform::KnownFolders::UserTemp() + "/direct-" + std::to_string(++run) + "/";
    fs::create_directories(folder);
    const auto start = Clock::now();
    for (int slide = 1; slide <= kSlides; ++slide) {
      for (auto [w, h] : {std::pair{320, 180}, std::pair{160, 90}}) {
        std::string path = folder + ZLPresenterActionProcessor::ThumbnailFileName(slide, w, h);
        benchmark::DoNotOptimize(ExtractSlideThumbnail(context, path.c_str(), slide, w, h));
      }
    }
    g_direct = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(g_direct);
  }
  state.counters["all_s"] = g_direct;
  DestoryContext(context);
}
BENCHMARK(LibraryLoop)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication qt(argc, argv);
  DeckforgeController::UsePortForTesting(1);  // nothing listens there: the library makes every image
  RunBenchmarksLoggingTo("corvane-slide-thumbnail-bench", argc, argv);
  if (g_direct > 0) std::printf("thumbnail run / direct library loop (100 images): %.2fx\n", g_all / g_direct);
  return 0;
}
