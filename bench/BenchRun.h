#pragma once

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "platform/log/Logger.h"

// Runs the program's benchmarks with the product's log lines going to files in a new folder
// `<logFolder>-XXXXXX` of the run's own below the temporary folder, which stays after the run, as
// the product writes them (in the zone the product's logger names); the rest of the run's files go
// to a temporary folder of its own (BenchFolder::UsePrivateTemporaryFolder).
inline void RunBenchmarksLoggingTo(const char* logFolder, int& argc, char** argv) {
  NameLocalTimeZone();
  const std::filesystem::path logs = BenchFolder::Make(logFolder);
  BenchFolder::UsePrivateTemporaryFolder();
  if (!logs.empty()) {
    FLAGS_log_dir = logs.string();
    std::fprintf(stderr, "log files in %s\n", FLAGS_log_dir.c_str());
  }
  google::InitGoogleLogging(argv[0]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// The value below which the fraction `p` of `values` lies (0 for none).
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

// Median, p95 and count of latencies in milliseconds as the benchmark's counters; an error when none.
inline void ReportLatencies(benchmark::State& state, const std::vector<double>& milliseconds) {
  if (milliseconds.empty()) {
    state.SkipWithError("no picture was seen");
    return;
  }
  state.counters["median_ms"] = Percentile(milliseconds, 0.5);
  state.counters["p95_ms"] = Percentile(milliseconds, 0.95);
  state.counters["frames_seen"] = static_cast<double>(milliseconds.size());
}

struct Percentiles {
  double p50 = 0;
  double p99 = 0;
};

// p50 and p99 of samples in microseconds as the benchmark's counters "p50_us" and "p99_us", their
// names after `prefix`.
inline Percentiles ReportMicroseconds(benchmark::State& state, const std::vector<double>& microseconds,
                                      const std::string& prefix = "") {
  const Percentiles result{Percentile(microseconds, 0.5), Percentile(microseconds, 0.99)};
  state.counters[prefix + "p50_us"] = result.p50;
  state.counters[prefix + "p99_us"] = result.p99;
  return result;
}
