#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "picture/decoder/DecoderSandbox.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

// What a hostile image plugin would try inside the helper, once it entered its sandbox, each as
// "<attempt> <errno or 0>", in a forked child of the test (the sandbox is for good).
std::string TriedInTheSandbox(const fs::path& readable, const fs::path& outside, bool& filesLimited) {
  const pid_t parent = ::getpid();
  const corvane::test::ForkedEnd end = corvane::test::RunForked([&](int report) {
    bool limited = false;
    if (!DecoderSandbox::Enter({readable.string(), "/usr", "/proc/self"}, limited)) {
      return 3;
    }
    std::string said = limited ? "files limited\n" : "files open\n";
    const auto tried = [&said](const char* what, bool done) {
      said += std::string(what) + " " + std::to_string(done ? 0 : errno) + "\n";
    };
    const int readableFile = ::open((readable / "字体.conf").c_str(), O_RDONLY | O_CLOEXEC);
    tried("read inside", readableFile >= 0);
    tried("read outside", ::open((outside / "作业.txt").c_str(), O_RDONLY | O_CLOEXEC) >= 0);
    tried("write inside", ::open((readable / "新.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) >= 0);
    tried("write outside", ::open((outside / "作业.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC) >= 0);
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::_exit(0);
    }
    tried("fork", grandchild > 0);
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    tried("exec", ::execv("/bin/true", argv) == 0);
    tried("inet socket", ::socket(AF_INET, SOCK_STREAM, 0) >= 0);
    tried("unix socket", ::socket(AF_UNIX, SOCK_DGRAM, 0) >= 0);
    tried("signal the parent", ::kill(parent, 0) == 0);
    tried("signal itself", ::kill(::getpid(), 0) == 0);
    bool threadRan = false;
    std::thread([&threadRan] { threadRan = true; }).join();
    tried("thread", threadRan);
    [[maybe_unused]] const ssize_t written = ::write(report, said.data(), said.size());
    return 0;
  });
  EXPECT_TRUE(end.ended && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.said;
  filesLimited = end.said.rfind("files limited\n", 0) == 0;
  return end.said;
}

TEST(DecoderSandboxTest, APluginReadsWhatDecodingNeedsAndStartsWritesReachesAndSignalsNothing) {
  const fs::path readable = fs::path(corvane::test::CaseFolder()) / "字体";
  const fs::path outside = fs::path(corvane::test::CaseFolder()) / "家";
  fs::create_directories(readable);
  fs::create_directories(outside);
  std::ofstream(readable / "字体.conf") << "<fontconfig/>";
  std::ofstream(outside / "作业.txt") << "the teacher's";
  bool filesLimited = false;
  const std::string said = TriedInTheSandbox(readable, outside, filesLimited);
  const std::string denied = std::to_string(EPERM);
  const std::string noAccess = std::to_string(EACCES);
  for (const std::string& line : {std::string("read inside 0"), "fork " + denied, "exec " + denied,
                                  "inet socket " + denied, "unix socket " + denied,
                                  "signal the parent " + denied, std::string("signal itself 0"),
                                  std::string("thread 0")}) {
    EXPECT_NE(said.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << said;
  }
  if (!filesLimited) {
    GTEST_SKIP() << "the kernel has no Landlock: the files stay open to the helper";
  }
  for (const char* attempt : {"read outside", "write inside", "write outside"}) {
    EXPECT_NE(said.find("\n" + std::string(attempt) + " " + noAccess + "\n"), std::string::npos)
        << attempt << " in\n" << said;
  }
  std::string kept;
  std::getline(std::ifstream(outside / "作业.txt"), kept);
  EXPECT_EQ(kept, "the teacher's");
}

}  // namespace
