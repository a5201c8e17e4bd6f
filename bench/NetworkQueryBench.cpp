// The network queries the main panel makes on its one-second refresh, which runs on the GUI
// thread: the local address list, the joined Wi-Fi name, the Wi-Fi adapter and network checks, the
// LAN check and the DNS suffix. Each benchmark times single calls and reports their median and
// 99th percentile; "Tick" is one refresh on its longest path (every query once).

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/netenv/InternetConnectionChecker.h"
#include "core/netenv/NetworkUtils.h"
#include "platform/net/Adapters.h"
#include "platform/net/CommandOutput.h"
#include "platform/net/NetworkManagerWireless.h"
#include "platform/net/Wireless.h"

namespace {

// `pause` runs between calls, outside the timing.
void TimeCalls(benchmark::State& state, const std::function<void()>& call, const std::function<void()>& pause = {}) {
  std::vector<double> micros;
  for (auto _ : state) {
    if (pause) {
      pause();
    }
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  if (micros.empty()) {
    return;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void LocalAddressList(benchmark::State& state) {
  TimeCalls(state, [] { benchmark::DoNotOptimize(platform::Adapters::List()); });
}

void HasWirelessAdapters(benchmark::State& state) {
  TimeCalls(state, [] { benchmark::DoNotOptimize(NetworkUtils::HasWirelessAdapters()); });
}

void HasAvailableWirelessNetwork(benchmark::State& state) {
  TimeCalls(state, [] { benchmark::DoNotOptimize(NetworkUtils::HasAvailableWirelessNetwork()); });
}

void GetConnectedWirelessNetwork(benchmark::State& state) {
  TimeCalls(state, [] { benchmark::DoNotOptimize(NetworkUtils::GetConnectedWirelessNetwork()); });
}

void IsLanConnected(benchmark::State& state) {
  const InternetConnectionChecker checker;
  TimeCalls(state, [&] { benchmark::DoNotOptimize(checker.IsLanConnected()); });
}

void GetAdapterDnsSuffix(benchmark::State& state) {
  TimeCalls(state, [] { benchmark::DoNotOptimize(NetworkUtils::GetAdapterDnsSuffix()); });
}

void Tick(benchmark::State& state) {
  const InternetConnectionChecker checker;
  TimeCalls(state, [&] {
    benchmark::DoNotOptimize(platform::Adapters::List());
    benchmark::DoNotOptimize(NetworkUtils::GetConnectedWirelessNetwork());
    benchmark::DoNotOptimize(NetworkUtils::HasWirelessAdapters());
    benchmark::DoNotOptimize(NetworkUtils::GetConnectedWirelessNetwork());
    benchmark::DoNotOptimize(checker.IsLanConnected());
    benchmark::DoNotOptimize(NetworkUtils::HasAvailableWirelessNetwork());
    benchmark::DoNotOptimize(NetworkUtils::GetAdapterDnsSuffix());
  });
}

// Where a Wi-Fi interface exists the network list comes from nmcli. A stand-in nmcli (a shell
// script printing two networks) shows the cost of one run of the helper, which happens off the
// calling thread after the first list, and of a call as the panel makes it, every second.
class FakeNmcli {
 public:
  FakeNmcli() {
    if (!folder_.Path().empty()) {
      path_ = (folder_.Path() / "nmcli").string();
      std::ofstream(path_) << "#!/bin/sh\nprintf '*:Classroom\\n:Lab\\n'\n";
      ::chmod(path_.c_str(), 0700);
    }
  }
  const std::string& path() const { return path_; }

 private:
  const BenchFolder folder_{"corvane-nmcli-bench"};
  std::string path_;
};

void NmcliRun(benchmark::State& state) {
  FakeNmcli nmcli;
  std::string output;
  TimeCalls(state, [&] { benchmark::DoNotOptimize(platform::CommandOutput::Run(nmcli.path(), {}, 4096, 5000, output)); });
}

void NmcliNetworkListEverySecond(benchmark::State& state) {
  FakeNmcli nmcli;
  platform::NetworkManagerWireless provider(nmcli.path());
  std::vector<platform::WirelessNetwork> networks;
  provider.GetAvailableNetworkList("wlan0", networks);
  TimeCalls(
      state, [&] { benchmark::DoNotOptimize(provider.GetAvailableNetworkList("wlan0", networks)); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); });
}

}  // namespace

BENCHMARK(LocalAddressList)->UseManualTime();
BENCHMARK(HasWirelessAdapters)->UseManualTime();
BENCHMARK(HasAvailableWirelessNetwork)->UseManualTime();
BENCHMARK(GetConnectedWirelessNetwork)->UseManualTime();
BENCHMARK(IsLanConnected)->UseManualTime();
BENCHMARK(GetAdapterDnsSuffix)->UseManualTime();
BENCHMARK(Tick)->UseManualTime();
BENCHMARK(NmcliRun)->UseManualTime()->Iterations(200);
BENCHMARK(NmcliNetworkListEverySecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
