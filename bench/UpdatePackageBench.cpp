// The update service's package work beside the system's tools on the same files: the digest check
// of a 200 MiB package (made on every application request that finds it ready) beside md5sum, and
// the preparation of a delta update (a 100 MiB installed tree and a 20 MiB archive) beside
// "unzip -q" and "cp -a" of the same trees. Everything is made below the user's temporary folder
// before the runs and removed after them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRun.h"
#include "bench/Md5sumRun.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"
#include "update/protocol/UpdateFolders.h"
#include "update/service/apps/AppConfigFile.h"
#include "update/service/packages/DeltaUpdate.h"
#include "update/service/packages/PackageCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMiB = 1 << 20;
constexpr std::uint64_t kPackageMiB = 200;
constexpr int kInstalledFiles = 100;  // of 1 MiB each
constexpr int kArchiveFiles = 20;
constexpr char kAppKey[] = "5d41402abc4b2a76b9719d911017c592aabbccdd";

fs::path g_root;
std::string g_package;
std::string g_packageMd5;
std::string g_configFile;
double g_checkSeconds = 0, g_md5sumSeconds = 0, g_prepareSeconds = 0, g_toolsSeconds = 0;

bool WriteRandom(const fs::path& path, std::uint64_t bytes, std::uint64_t seed) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> block(kMiB / sizeof(std::uint64_t));
  for (std::uint64_t written = 0; written < bytes && out; written += kMiB) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kMiB));
  }
  return static_cast<bool>(out);
}

bool Run(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  int exitCode = -1;
  return platform::Process::Start(program, arguments, pid) &&
         platform::Process::Wait(pid, -1, exitCode) == platform::Process::WaitResult::kExited && exitCode == 0;
}

fs::path InstallDir() { return g_root / "apps" / "App" / "App_1.0"; }
fs::path NewVersionFolder() { return g_root / "apps" / "App" / "App_1.1"; }

// The installed tree, the delta archive in the download folder and the configuration naming both.
bool MakeDeltaFixture() {
  for (int i = 0; i < kInstalledFiles; ++i) {
    if (!WriteRandom(InstallDir() / ("part" + std::to_string(i % 10)) / ("file" + std::to_string(i) + ".bin"), kMiB,
                     static_cast<std::uint64_t>(i))) {
      return false;
    }
  }
  const fs::path source = g_root / "delta-source";
  for (int i = 0; i < kArchiveFiles; ++i) {
    if (!WriteRandom(source / ("part" + std::to_string(i % 10)) / ("file" + std::to_string(i) + ".bin"), kMiB,
                     static_cast<std::uint64_t>(1000 + i))) {
      return false;
    }
  }
  const std::string downloads = AppConfigFile::AppDownloadFolder(kAppKey);
  fs::create_directories(downloads);
  fs::create_directories(UpdateFolders::ConfigDirectory());
  g_configFile = AppConfigFile::ConfigFilePath(kAppKey);
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"AppKey", kAppKey}, {"AppName", "App"}, {"Version", "1.1"}, {"VersionBak", "1.0"},
           {"InstallDir", InstallDir().string()}}) {
    AppConfigFile::SetOwnerIniValue(g_configFile, key, value);
  }
  return Run("/usr/bin/python3", {"-c", "import shutil, sys; shutil.make_archive(sys.argv[1], 'zip', sys.argv[2])",
                                  downloads + "/1.0-1.1", source.string()});
}

double SecondsOf(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CheckFileExist(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!PackageCheck::CheckFileExist(g_package, g_packageMd5, false)) {
      state.SkipWithError("the package's digest did not match");
      break;
    }
    g_checkSeconds += SecondsOf(start);
  }
}

void BM_Md5sumOfPackage(benchmark::State& state) {
  const std::string output = g_package + ".md5sum";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (bench::RunMd5sum(g_package, output) != g_packageMd5) {
      state.SkipWithError("md5sum did not run or disagrees");
      break;
    }
    g_md5sumSeconds += SecondsOf(start);
  }
  std::remove(output.c_str());
}

void BM_PrepareDeltaUpdate(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(NewVersionFolder());
    AppConfigFile::SetOwnerIniValue(g_configFile, "DeltaReady", "false");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    DeltaUpdate::PrepareDeltaUpdate(g_configFile);
    g_prepareSeconds += SecondsOf(start);
    if (!DeltaUpdate::IsDeltaPrepared(g_configFile)) {
      state.SkipWithError("the delta was not prepared");
      break;
    }
  }
}

void BM_UnzipAndCopy(benchmark::State& state) {
  const fs::path work = g_root / "tools-work";
  const fs::path target = g_root / "tools-new";
  const std::string archive = AppConfigFile::AppDownloadFolder(kAppKey) + "/1.0-1.1.zip";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(work);
    fs::remove_all(target);
    fs::create_directories(target);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Run("/usr/bin/unzip", {"-q", archive, "-d", work.string()}) &&
                    Run("/bin/cp", {"-a", InstallDir().string() + "/.", target.string()}) &&
                    Run("/bin/cp", {"-a", work.string() + "/.", target.string()});
    g_toolsSeconds += SecondsOf(start);
    if (!ok) {
      state.SkipWithError("unzip or cp failed");
      break;
    }
  }
}

BENCHMARK(BM_CheckFileExist)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Md5sumOfPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PrepareDeltaUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UnzipAndCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const std::string temp = platform::KnownFolders::UserTemp();
  if (temp.empty()) {
    std::cerr << "no private temporary folder\n";
    return 1;
  }
  g_root = fs::path(temp) / "update-package-bench";
  fs::remove_all(g_root);
  ::setenv("CORVANE_SYSTEM_ROOT", (g_root / "system").c_str(), 1);
  g_package = (g_root / "package-1.1.exe").string();
  if (!WriteRandom(g_package, kPackageMiB * kMiB, 11) || !MakeDeltaFixture()) {
    std::cerr << "cannot make the packages below " << g_root << "\n";
    fs::remove_all(g_root);
    return 1;
  }
  g_packageMd5 = PackageCheck::FileMd5(g_package);
  RunBenchmarksLoggingTo("update-package-bench-logs", argc, argv);
  fs::remove_all(g_root);
  if (g_checkSeconds > 0 && g_md5sumSeconds > 0 && g_prepareSeconds > 0 && g_toolsSeconds > 0) {
    std::printf("CheckFileExist / md5sum time ratio %.2f; PrepareDeltaUpdate / (unzip + cp -a) time ratio %.2f\n",
                g_checkSeconds / g_md5sumSeconds, g_prepareSeconds / g_toolsSeconds);
  }
  return 0;
}
