// MD5 throughput on a 1 GiB file, side by side with the system's md5sum on the same file: the two
// take turns, one run each a round, the one that goes first changing from round to round, so that
// both see the same load. The file is made in the user's temporary folder and read once whole
// before the runs (by our MD5, whose digest md5sum's must match), so every run reads it from the
// page cache; it is removed after them. Prints the medians and their ratio last.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/BenchRun.h"
#include "bench/Md5sumRun.h"
#include "core/identity/MD5.h"

namespace {

constexpr std::uint64_t kFileSize = 1ull << 30;

std::string g_file;
std::string g_ourDigest;
std::vector<double> g_ourSeconds;
std::vector<double> g_md5sumSeconds;

bool MakeFile(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 random(1321);
  std::vector<std::uint64_t> block((1 << 20) / sizeof(std::uint64_t));
  for (std::uint64_t written = 0; written < kFileSize && out; written += block.size() * sizeof(block[0])) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * sizeof(block[0])));
  }
  return static_cast<bool>(out);
}

std::string OurDigest() {
  std::ifstream stream(g_file, std::ios::binary);
  MD5 digest;
  digest.UpdateFromStream(stream);
  return digest.ToString();
}

double SecondsOf(const std::function<bool()>& run) {
  const auto start = std::chrono::steady_clock::now();
  return run() ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
}

void Md5BesideMd5sum(benchmark::State& state) {
  const std::string outputPath = g_file + ".md5sum";
  const std::function<bool()> ours = [] { return OurDigest() == g_ourDigest; };
  const std::function<bool()> md5sum = [&outputPath] { return bench::RunMd5sum(g_file, outputPath) == g_ourDigest; };
  bool oursFirst = true;
  for (auto _ : state) {
    const double first = SecondsOf(oursFirst ? ours : md5sum);
    const double second = SecondsOf(oursFirst ? md5sum : ours);
    if (first < 0 || second < 0) {
      state.SkipWithError("md5sum did not run or disagrees with MD5");
      break;
    }
    g_ourSeconds.push_back(oursFirst ? first : second);
    g_md5sumSeconds.push_back(oursFirst ? second : first);
    oursFirst = !oursFirst;
  }
  std::remove(outputPath.c_str());
  state.counters["ours_ms"] = Percentile(g_ourSeconds, 0.5) * 1000;
  state.counters["md5sum_ms"] = Percentile(g_md5sumSeconds, 0.5) * 1000;
}
BENCHMARK(Md5BesideMd5sum)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  // The files below have fixed names: in a temporary folder of the run's own.
  benchmark::Initialize(&argc, argv);
  const std::string folder = BenchFolder::PrivateProgramFolder();
  if (folder.empty()) {
    return 1;
  }
  g_file = folder + "/md5-bench-1GiB.bin";
  if (!MakeFile(g_file)) {
    std::cerr << "cannot write " << g_file << "\n";
    std::filesystem::remove(g_file);
    return 1;
  }
  g_ourDigest = OurDigest();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(g_file);

  const double ours = Percentile(g_ourSeconds, 0.5);
  const double theirs = Percentile(g_md5sumSeconds, 0.5);
  if (ours > 0 && theirs > 0) {
    const double mib = double(kFileSize) / (1 << 20);
    std::printf("MD5 %.0f MiB/s, md5sum %.0f MiB/s (medians of %zu runs each): ratio %.2f\n", mib / ours,
                mib / theirs, g_ourSeconds.size(), theirs / ours);
  }
  return 0;
}
