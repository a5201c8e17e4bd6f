// Throughput and peak memory of the phone's file uploads on loopback (127.0.0.1; the veth pair of
// the end-to-end tests needs root and a second namespace, which a benchmark does not set up):
//  - Upload7995: a 1 GiB act 12 transfer in 1 MiB frames through FileServer and FileTransfer,
//    until the PC has checked the MD5 and reported the result;
//  - Upload7992: a 100 MiB act 5 reception through ZLNetworkManager and ZLFileTransferManager,
//    until the completion message;
//  - PlainSocketCopy: the same bytes over one TCP connection into a file, read from the socket
//    in pieces of the size the upload's receiver reads (FileSession::kPieceSize for 7995,
//    ZLFileTransferManager::kReceiveSize for 7992): the floor of both uploads;
//  - Md5Alone: the program's own MD5 over the 1 GiB copy just made, read from the file in pieces
//    of the size the upload's digest reads: the digest work 7995 does beside its copy, without the
//    upload around it.
// Each upload and its anchor take turns, the one that goes first changing from turn to turn, so
// that both see the same load. Last it prints each upload's ratio to its anchor (medians over the
// turns): Upload7992 against the plain copy of its size, Upload7995 against the slower of the
// plain copy and the MD5 alone (the digest runs beside the copy, so neither can be beaten), and
// against the two one after the other.
// <path>_peak_rss_above_idle_MiB is the process's highest peak resident memory during a run of the
// path above its resident memory just before it (the phone's side here is one 1 MiB buffer).
// Files live in a temporary folder that is removed at the end.
// CORVANE_BENCH_SENDER_CORES ("6,7") puts the phone's side, the sending thread, on cores of its
// own while it sends: the phone is another machine, whose work takes none of the receiver's cores.
#include <benchmark/benchmark.h>
#include <glog/logging.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BenchFolder.h"
#include "core/identity/MD5.h"
#include "core/notify/Singleton.h"
#include "core/settings/ApplicationSetting.h"
#include "phone/features/fileaction/ProgressText.h"
#include "phone/features/fileaction/ZLFileTransferManager.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileSession.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/filetransfer/PhoneFileLink.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/tests/LoopbackPeer.h"
#include "phone/tests/SilentPhone.h"
#include "platform/text/TextCodec.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kSlice = 1 << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t k100MiB = uint64_t{100} << 20;
constexpr const char* kKey = "benchbenchbenchbenchbenchbench32";
constexpr int kTurns = 5;
// The pieces the upload's digest reads the received file in.
constexpr std::size_t kDigestPiece = 256 * 1024;

std::vector<char> pattern;
// Seconds of each run by what was measured and its size, for the ratios printed at the end.
std::map<std::pair<std::string, uint64_t>, std::vector<double>> timings;
// The highest peak resident memory above idle of each path, in KiB.
std::map<std::string, long> peaks;
std::mutex doneMutex;
std::condition_variable doneChanged;
int doneAct = 0;
int doneCmd = 0;

// The stream of `size` bytes: the 1 MiB pattern over and over.
std::string StreamMd5(uint64_t size) {
  MD5 digest;
  for (uint64_t sent = 0; sent < size; sent += kSlice) {
    digest.Update(pattern.data(), static_cast<std::size_t>(std::min<uint64_t>(kSlice, size - sent)));
  }
  return digest.ToString();
}

long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) {
      return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    }
  }
  return 0;
}

// Resets the peak to the current resident size and returns that size.
long ResetPeakKiB() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusKiB("VmRSS:");
}

void ExpectMessage(int act, int cmd) {
  std::lock_guard<std::mutex> lock(doneMutex);
  doneAct = act;
  doneCmd = cmd;
}

bool WaitMessage() {
  std::unique_lock<std::mutex> lock(doneMutex);
  return doneChanged.wait_for(lock, std::chrono::minutes(5), [] { return doneAct == 0; });
}

// The calling thread on the cores CORVANE_BENCH_SENDER_CORES names while this lives; unchanged when
// it is not set.
class SenderCores {
 public:
  SenderCores() {
    const char* cores = std::getenv("CORVANE_BENCH_SENDER_CORES");
    if (cores == nullptr || *cores == '\0' || pthread_getaffinity_np(pthread_self(), sizeof before_, &before_) != 0) {
      return;
    }
    cpu_set_t sender;
    CPU_ZERO(&sender);
    for (const char* at = cores; *at != '\0';) {
      char* end = nullptr;
      const long core = std::strtol(at, &end, 10);
      if (end == at) break;
      if (core >= 0 && core < CPU_SETSIZE) CPU_SET(static_cast<int>(core), &sender);
      at = *end == ',' ? end + 1 : end;
    }
    moved_ = CPU_COUNT(&sender) > 0 && pthread_setaffinity_np(pthread_self(), sizeof sender, &sender) == 0;
  }
  ~SenderCores() {
    if (moved_) pthread_setaffinity_np(pthread_self(), sizeof before_, &before_);
  }
  SenderCores(const SenderCores&) = delete;
  SenderCores& operator=(const SenderCores&) = delete;

 private:
  cpu_set_t before_{};
  bool moved_ = false;
};

void SendStream(int fd, uint64_t size, bool framed) {
  const SenderCores cores;
  for (uint64_t sent = 0; sent < size; sent += kSlice) {
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kSlice, size - sent));
    if (framed) {
      std::vector<uint8_t> head(4);
      const uint32_t total = htonl(static_cast<uint32_t>(36 + count));
      std::memcpy(head.data(), &total, 4);
      head.insert(head.end(), kKey, kKey + 32);
      loopback::SendAll(fd, head);
    }
    for (std::size_t at = 0; at < count;) {
      const ssize_t n = ::send(fd, pattern.data() + at, count - at, MSG_NOSIGNAL);
      if (n <= 0) {
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  }
}

fs::path ReceiveFolder() {
  return platform::TextCodec::WideToPath(Singleton<ApplicationSetting>::Instance()->GetReceiveDirectory());
}

void Record(const std::string& name, double seconds, uint64_t size, long idleKiB) {
  timings[{name, size}].push_back(seconds);
  long& peak = peaks[name];
  peak = std::max(peak, StatusKiB("VmHWM:") - idleKiB);
}

// One 7995 upload of `size` bytes; false when the PC never reported the result.
bool Upload7995(FileServer& server, uint64_t size, const std::string& md5) {
  FileTransferProtocolHandler::GetInstance()->HandleTransferRequest("big.bin", size, "d", "t", md5, kKey);
  ExpectMessage(12, 4);
  const long idle = ResetPeakKiB();
  const auto begin = Clock::now();
  const int fd = loopback::ConnectTcp(server.LocalPort());
  SendStream(fd, size, true);
  const bool done = WaitMessage();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  ::close(fd);
  Record("Upload7995", seconds, size, idle);
  fs::remove(ReceiveFolder() / "bench-phone" / ("big_" + md5 + ".bin"));
  return done;
}

// One 7992 reception of `size` bytes; false without the completion message.
bool Upload7992(uint64_t size) {
  const fs::path file = ReceiveFolder() / "bench-device" / "upload.bin";
  fs::create_directories(file.parent_path());
  ZLFileActionProcessor::CreateSizedFile(file, size);
  ProgressText::Write(file.string() + ".tmp", 0);
  ExpectMessage(5, 4);
  const long idle = ResetPeakKiB();
  const auto begin = Clock::now();
  const int fd = loopback::ConnectTcp(ZLNetworkManager::GetInstance()->FileDataPort());
  Json::Value header;
  header["cmd"] = 1;
  header["filename"] = "upload.bin";
  header["filesize"] = Json::UInt64(size);
  header["transmitID"] = "t";
  header["deviceUUID"] = "bench-device";
  const std::string text = Json::FastWriter().write(header);
  std::vector<uint8_t> frame{static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
  frame.insert(frame.end(), text.begin(), text.end());
  loopback::SendAll(fd, frame);
  SendStream(fd, size, false);
  const bool done = WaitMessage();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  ::close(fd);
  Record("Upload7992", seconds, size, idle);
  fs::remove(file);
  return done;
}

// Receives one connection of `size` bytes into `file` as plainly as can be, `readSize` bytes a
// read; the seconds it took.
double CopyFromSocket(uint64_t size, const fs::path& file, std::size_t readSize) {
  uint16_t port = 0;
  const int listener = loopback::ListenTcp(port);
  const auto begin = Clock::now();
  std::thread receiver([&] {
    const int connection = ::accept(listener, nullptr, nullptr);
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(readSize);
    ssize_t n;
    while ((n = ::recv(connection, buffer.data(), buffer.size(), 0)) > 0) {
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
        break;
      }
    }
    ::close(out);
    ::close(connection);
  });
  const int fd = loopback::ConnectTcp(port);
  SendStream(fd, size, false);
  ::close(fd);
  receiver.join();
  ::close(listener);
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// The plain copy of `size` bytes read as 7992 reads them.
void PlainCopyAs7992(uint64_t size) {
  const fs::path file = ReceiveFolder() / "plain.bin";
  const long idle = ResetPeakKiB();
  Record("PlainSocketCopy", CopyFromSocket(size, file, ZLFileTransferManager::kReceiveSize), size, idle);
  fs::remove(file);
}

// The MD5 of `file`, read in pieces of the size the upload's digest reads; empty when it cannot be
// read.
std::string FileMd5(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return std::string();
  }
  MD5 digest;
  std::vector<char> piece(kDigestPiece);
  ssize_t n;
  while ((n = ::read(fd, piece.data(), piece.size())) > 0) {
    digest.Update(piece.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return n == 0 ? digest.ToString() : std::string();
}

// The anchor of Upload7995: the plain copy read as 7995 reads it, then the program's MD5 over the
// stored file; false when the digest disagrees.
bool PlainCopyAs7995ThenMd5(uint64_t size, const std::string& expected) {
  const fs::path file = ReceiveFolder() / "plain.bin";
  const long idle = ResetPeakKiB();
  Record("PlainSocketCopy", CopyFromSocket(size, file, FileSession::kPieceSize), size, idle);
  const auto md5Begin = Clock::now();
  const std::string digest = FileMd5(file);
  timings[{"Md5Alone", size}].push_back(std::chrono::duration<double>(Clock::now() - md5Begin).count());
  fs::remove(file);
  return digest == expected;
}

void UploadsBesideAnchors(benchmark::State& state) {
  static FileServer server;
  static const bool started = server.Init(1, 0);
  if (!started) {
    state.SkipWithError("file server did not start");
    return;
  }
  ZLNetworkManager* network = ZLNetworkManager::GetInstance();
  if (network->FileDataPort() == 0 && network->StartFileDataServer(0) != 0) {
    state.SkipWithError("file data server did not start");
    return;
  }
  const std::string md5 = StreamMd5(kGiB);
  bool uploadsFirst = true;
  for (auto _ : state) {
    bool passed = true;
    for (bool upload : {uploadsFirst, !uploadsFirst}) {
      passed = passed && (upload ? Upload7995(server, kGiB, md5) : PlainCopyAs7995ThenMd5(kGiB, md5));
    }
    for (bool upload : {uploadsFirst, !uploadsFirst}) {
      if (upload) {
        passed = passed && Upload7992(k100MiB);
      } else {
        PlainCopyAs7992(k100MiB);
      }
    }
    if (!passed) {
      state.SkipWithError("an upload got no result, or the anchor's MD5 disagrees");
      break;
    }
    uploadsFirst = !uploadsFirst;
  }
  for (const auto& [name, peakKiB] : peaks) {
    state.counters[name + "_peak_rss_above_idle_MiB"] = static_cast<double>(peakKiB) / 1024;
  }
}
BENCHMARK(UploadsBesideAnchors)->Iterations(kTurns)->UseRealTime()->Unit(benchmark::kSecond);

double Median(const std::string& name, uint64_t size) {
  const auto found = timings.find({name, size});
  if (found == timings.end() || found->second.empty()) {
    return 0;
  }
  std::vector<double> values = found->second;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void PrintRatios() {
  const double upload7992 = Median("Upload7992", k100MiB);
  const double copy100 = Median("PlainSocketCopy", k100MiB);
  const double upload7995 = Median("Upload7995", kGiB);
  const double copyGiB = Median("PlainSocketCopy", kGiB);
  const double md5GiB = Median("Md5Alone", kGiB);
  const double slower = std::max(copyGiB, md5GiB);
  if (upload7995 > 0 && slower > 0) {
    std::printf("7995 1 GiB: %.0f ms; plain copy (%zu KiB reads) %.0f ms, the program's MD5 alone (%zu KiB reads) "
                "%.0f ms; ratio %.2f to the slower, %.2f to the two one after the other\n",
                upload7995 * 1000, FileSession::kPieceSize / 1024, copyGiB * 1000, kDigestPiece / 1024,
                md5GiB * 1000, upload7995 / slower, upload7995 / (copyGiB + md5GiB));
  }
  if (upload7992 > 0 && copy100 > 0) {
    std::printf("7992 100 MiB: %.0f ms; plain copy (%zu KiB reads) %.0f ms; ratio %.2f\n", upload7992 * 1000,
                ZLFileTransferManager::kReceiveSize / 1024, copy100 * 1000, upload7992 / copy100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const BenchFolder run("corvane-file-bench");
  if (run.Path().empty()) {
    return 1;
  }
  const char* folder = run.Path().c_str();
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR",
                           "CORVANE_SYSTEM_ROOT"}) {
    ::setenv(name, folder, 1);
  }
  FLAGS_log_dir = folder;
  google::InitGoogleLogging(argv[0]);
  pattern.resize(kSlice);
  std::mt19937 rng(42);
  for (char& c : pattern) {
    c = static_cast<char>(rng());
  }
  ApplicationSetting* settings = Singleton<ApplicationSetting>::Instance();
  settings->Init();
  settings->SetClientGuidSource([] { return std::string("bench-phone"); });
  // The phone at 127.0.0.1: the message a run waits for wakes it.
  class BenchPhone : public SilentPhone {
   public:
    BenchPhone() : SilentPhone("127.0.0.1") {}
    bool SendJson(Ipv4Address, const std::string& json, Ipv4Address) override {
      Json::Value value;
      Json::Reader().parse(json, value);
      std::lock_guard<std::mutex> lock(doneMutex);
      if (value["act"].asInt() == doneAct && value["cmd"].asInt() == doneCmd) {
        doneAct = 0;
        doneChanged.notify_all();
      }
      return true;
    }
  };
  static BenchPhone phone;
  PhoneFileLink::Use(&phone);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  ZLNetworkManager::GetInstance()->StopFileDataServer();
  PrintRatios();
  return 0;
}
