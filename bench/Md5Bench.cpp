// MD5 throughput on a 1 GiB file, side by side with the system's md5sum on the same file. The file
// is made in the user's temporary folder before the runs and removed after them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/Md5sumRun.h"
#include "core/identity/MD5.h"
#include "platform/paths/KnownFolders.h"

namespace {

constexpr std::uint64_t kFileSize = 1ull << 30;

std::string g_file;
std::string g_ourDigest;
double g_ourSeconds = 0;
double g_md5sumSeconds = 0;
int g_ourRuns = 0;
int g_md5sumRuns = 0;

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

void BM_Md5UpdateFromStream(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream stream(g_file, std::ios::binary);
    MD5 digest;
    digest.UpdateFromStream(stream);
    g_ourDigest = digest.ToString();
    g_ourSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_ourRuns;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_Md5sum(benchmark::State& state) {
  const std::string outputPath = g_file + ".md5sum";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string digest = bench::RunMd5sum(g_file, outputPath);
    g_md5sumSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_md5sumRuns;
    if (digest.empty() || digest != g_ourDigest) {
      state.SkipWithError("md5sum did not run or disagrees with MD5");
      break;
    }
  }
  std::remove(outputPath.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_Md5UpdateFromStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Md5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = platform::KnownFolders::UserTemp();
  if (folder.empty()) {
    std::cerr << "no private temporary folder\n";
    return 1;
  }
  g_file = folder + "/md5-bench-1GiB.bin";
  if (!MakeFile(g_file)) {
    std::cerr << "cannot write " << g_file << "\n";
    std::filesystem::remove(g_file);
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(g_file);

  if (g_ourRuns > 0 && g_md5sumRuns > 0 && g_ourSeconds > 0) {
    const double ours = g_ourRuns * double(kFileSize) / g_ourSeconds / (1 << 20);
    const double theirs = g_md5sumRuns * double(kFileSize) / g_md5sumSeconds / (1 << 20);
    std::printf("MD5 %.0f MiB/s, md5sum %.0f MiB/s, ratio %.2f\n", ours, theirs, ours / theirs);
  }
  return 0;
}
