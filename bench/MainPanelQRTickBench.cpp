// The main panel's one-second QR refresh when nothing has changed (the address list, the joined
// Wi-Fi name and the code's text are made again and compared; nothing is encoded) beside one bare
// address list query, timed alternately in the same run. "tick_per_list" is the ratio of their
// medians: what the refresh costs over the one query it cannot do without.

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <stdlib.h>

#include <QApplication>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "mainwindow/CorvaneWidget.h"
#include "platform/net/Adapters.h"
#include "startup/PanelBindings.h"

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double TimeMicros(const std::function<void()>& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void UnchangedQRTickBesideAddressList(benchmark::State& state) {
  CorvaneWidget panel(PanelBindings::Product());
  const auto tick = [&panel] { QMetaObject::invokeMethod(&panel, "onUpdateQRCode", Qt::DirectConnection); };
  // The first tick makes the picture; the timed ones find the text unchanged.
  tick();
  std::vector<double> ticks;
  std::vector<double> lists;
  for (auto _ : state) {
    ticks.push_back(TimeMicros(tick));
    lists.push_back(TimeMicros([] { benchmark::DoNotOptimize(platform::Adapters::List()); }));
    state.SetIterationTime(ticks.back() / 1e6);
  }
  if (ticks.empty()) {
    return;
  }
  state.counters["tick_median_us"] = Median(ticks);
  state.counters["list_median_us"] = Median(lists);
  state.counters["tick_per_list"] = Median(ticks) / std::max(Median(lists), 1e-3);
}

BENCHMARK(UnchangedQRTickBesideAddressList)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const BenchFolder run("corvane-qr-tick-bench");
  if (run.Path().empty()) {
    return 1;
  }
  const char* folder = run.Path().c_str();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
                           "CORVANE_SYSTEM_ROOT"}) {
    ::setenv(name, folder, 1);
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  FLAGS_log_dir = folder;
  google::InitGoogleLogging(argv[0]);
  QApplication application(argc, argv);
  Singleton<ApplicationSetting>::Instance()->Init();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
