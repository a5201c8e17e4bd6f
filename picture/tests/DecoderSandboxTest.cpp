// The decoding helper's sandbox, as a flaw in a decoder would meet it: attempts made from inside
// it, and real pictures decoded by the helper itself, both as an ordinary user (the test drops to
// "nobody" when it runs as root), since that is how the teacher's program runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/keyctl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "picture/decoder/DecoderSandbox.h"
#include "picture/decoding/PictureDecodePool.h"
#include "platform/paths/KnownFolders.h"
#include "tests/support/ForkedChild.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// The test's files as the user the helper runs as: "nobody" when the test runs as root.
void GiveToTheHelpersUser(const fs::path& path) {
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNoGroup), 0) << path;
  }
}

// In a forked child: becomes "nobody" when root. False when that failed.
bool BecomeOrdinaryUser() {
  return ::geteuid() != 0 ||
         (::setgroups(0, nullptr) == 0 && ::setgid(kNoGroup) == 0 && ::setuid(kNobody) == 0 && ::geteuid() != 0);
}

// One attempt from inside the sandbox: -1 with errno when refused.
struct Attempt {
  const char* name;
  std::function<long()> call;
  // The errno it ends with; 0 when it must succeed.
  int expected;
  // Refused by the file rules, which only a kernel with Landlock has.
  bool needsLandlock = false;
};

class DecoderSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(corvane::test::CaseFolder()) / "老师";
    readable_ = fs::path(corvane::test::CaseFolder()) / "字体";
    fs::create_directories(folder_);
    fs::create_directories(readable_);
    std::ofstream(folder_ / "作业.txt") << "the teacher's homework";
    std::ofstream(readable_ / "字体.conf") << "<fontconfig/>";
    ::chmod(folder_.c_str(), 0700);
    for (const fs::path& path : {folder_, folder_ / "作业.txt", readable_, readable_ / "字体.conf"}) {
      GiveToTheHelpersUser(path);
    }
    if (::geteuid() == 0) {
      corvane::test::OtherUser::OpenTestRootPath(folder_);
      corvane::test::OtherUser::OpenTestRootPath(readable_);
    }
  }

  // Runs every attempt in a forked child that has entered the sandbox as an ordinary user; each
  // line of the answer is "<name> <errno>" (0 when it succeeded), after a first line that says
  // whether the file rules hold.
  std::string TriedInTheSandbox(const std::vector<Attempt>& attempts) {
    const corvane::test::ForkedEnd end = corvane::test::RunForked([&](int report) {
      if (!BecomeOrdinaryUser()) {
        return 2;
      }
      bool limited = false;
      if (!DecoderSandbox::Enter({readable_.string(), "/usr", "/proc/self/statm"}, limited)) {
        return 3;
      }
      std::string said = limited ? "files limited\n" : "files open\n";
      for (const Attempt& attempt : attempts) {
        errno = 0;
        const long result = attempt.call();
        said += std::string(attempt.name) + " " + std::to_string(result < 0 ? errno : 0) + "\n";
      }
      [[maybe_unused]] const ssize_t written = ::write(report, said.data(), said.size());
      return 0;
    });
    EXPECT_TRUE(end.ended && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0) << end.said;
    return end.said;
  }

  fs::path folder_;
  fs::path readable_;
};

TEST_F(DecoderSandboxTest, AFlawInADecoderReachesNothingButWhatDecodingNeeds) {
  const pid_t parent = ::getpid();
  const std::string homework = (folder_ / "作业.txt").string();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const rlimit oneSecond{1, 1};
  const rlimit ownLimit{600, RLIM_INFINITY};
  const std::vector<Attempt> attempts{
      // What decoding does.
      {"read a font file", [&] { return ::open((readable_ / "字体.conf").c_str(), O_RDONLY | O_CLOEXEC); }, 0},
      {"lower its own limit", [&] { return ::prlimit(0, RLIMIT_CPU, &ownLimit, nullptr); }, 0},
      {"signal itself", [] { return ::kill(::getpid(), 0); }, 0},
      {"a thread",
       [] {
         bool ran = false;
         std::thread([&ran] { ran = true; }).join();
         return ran ? 0L : -1L;
       },
       0},
      // The teacher's files.
      {"truncate a file", [&] { return ::truncate(homework.c_str(), 0); }, EPERM},
      {"open a file to write", [&] { return ::open(homework.c_str(), O_WRONLY | O_CLOEXEC); }, EACCES},
      {"make a file", [&] { return ::open((folder_ / "新.txt").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600); },
       EACCES},
      {"chmod a folder", [&] { return ::chmod(folder_.c_str(), 0777); }, EPERM},
      {"chown a file", [&] { return ::chown(homework.c_str(), ::getuid(), ::getgid()); }, EPERM},
      {"set a file's times", [&] { return ::utimensat(AT_FDCWD, homework.c_str(), nullptr, 0); }, EPERM},
      {"read outside", [&] { return ::open(homework.c_str(), O_RDONLY | O_CLOEXEC); }, EACCES, true},
      {"read the connections", [] { return ::open("/proc/self/net/tcp", O_RDONLY | O_CLOEXEC); }, EACCES, true},
      // The program and other processes.
      {"the parent's processor limit", [&] { return ::prlimit(parent, RLIMIT_CPU, &oneSecond, nullptr); }, EPERM},
      {"the parent's priority", [&] { return ::setpriority(PRIO_PROCESS, parent, 15); }, EPERM},
      {"a pipe's owner", [&] { return ::fcntl(pipeEnds[1], F_SETOWN, parent); }, EPERM},
      {"a pipe's signal", [&] { return ::fcntl(pipeEnds[1], F_SETSIG, SIGKILL); }, EPERM},
      {"signals of a pipe", [&] { return ::fcntl(pipeEnds[1], F_SETFL, O_ASYNC); }, EPERM},
      {"signal the parent", [&] { return ::kill(parent, 0); }, EPERM},
      {"clear its death signal", [] { return ::prctl(PR_SET_PDEATHSIG, 0); }, EPERM},
      {"a terminal's input", [] { return ::ioctl(STDIN_FILENO, TIOCSTI, "x"); }, ENOTTY},
      {"fork",
       [] {
         const pid_t child = ::fork();
         if (child == 0) {
           ::_exit(0);
         }
         return static_cast<long>(child);
       },
       EPERM},
      {"exec",
       [] {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         return static_cast<long>(::execv("/bin/true", argv));
       },
       EPERM},
      {"an inet socket", [] { return ::socket(AF_INET, SOCK_STREAM, 0); }, EPERM},
      {"a unix socket", [] { return ::socket(AF_UNIX, SOCK_DGRAM, 0); }, EPERM},
      {"a user namespace", [] { return ::unshare(CLONE_NEWUSER); }, EPERM},
      {"a key", [] { return ::syscall(SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0); }, EPERM},
      // Memory outside its address-space limit.
      {"a memfd", [] { return ::syscall(SYS_memfd_create, "held", 0); }, EPERM},
      {"System V memory", [] { return ::shmget(IPC_PRIVATE, 1 << 20, IPC_CREAT | 0600); }, EPERM},
      {"writable code", [] {
         void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return page == MAP_FAILED ? -1L : 0L;
       },
       EACCES},
  };
  const fs::perms folderMode = fs::status(folder_).permissions();
  const std::string said = TriedInTheSandbox(attempts);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  const bool filesLimited = said.rfind("files limited\n", 0) == 0;
  EXPECT_EQ(filesLimited, DecoderSandbox::KernelLimitsFiles());
  for (const Attempt& attempt : attempts) {
    if (attempt.needsLandlock && !filesLimited) {
      continue;
    }
    const std::string line = std::string(attempt.name) + " " + std::to_string(attempt.expected);
    EXPECT_NE(said.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << said;
  }
  std::string kept;
  std::getline(std::ifstream(folder_ / "作业.txt"), kept);
  EXPECT_EQ(kept, "the teacher's homework");
  EXPECT_EQ(fs::status(folder_).permissions(), folderMode);
}

// The pixels of `image` once the helper, as an ordinary user, decoded `bytes` into them.
QImage DecodedByTheHelper(const QByteArray& bytes, const char* suffix, const fs::path& folder) {
  const fs::path file = folder / (std::string("图片.") + suffix);
  std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
  const int picture = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const QSize bound = PictureFit::Bound(PictureFit::Kind::kPhoto);
  const std::size_t capacity = static_cast<std::size_t>(bound.width()) * bound.height() * 4;
  const int memory = static_cast<int>(::syscall(SYS_memfd_create, "pixels", MFD_CLOEXEC));
  if (picture < 0 || memory < 0 || ::ftruncate(memory, static_cast<off_t>(capacity)) != 0) {
    ADD_FAILURE() << "no picture or memory";
    return QImage();
  }
  const std::string helper = platform::KnownFolders::SiblingProgram(PictureDecodePool::kProgramName);
  const pid_t parent = ::getpid();
  const corvane::test::ForkedEnd end = corvane::test::RunForked(
      [&](int report) {
        const int silent = ::open("/dev/null", O_WRONLY);
        if (!BecomeOrdinaryUser() || ::dup2(picture, 0) < 0 || ::dup2(report, 1) < 0 || ::dup2(silent, 2) < 0 ||
            ::dup2(memory, 3) < 0) {
          return 2;
        }
        const std::string parentId = std::to_string(parent);
        char* const argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("photo"),
                              const_cast<char*>("1073741824"), const_cast<char*>("15"), const_cast<char*>(suffix),
                              const_cast<char*>(parentId.c_str()), nullptr};
        ::execv(helper.c_str(), argv);
        return 3;
      },
      std::chrono::seconds(60));
  ::close(picture);
  int width = 0;
  int height = 0;
  char format[16] = {};
  if (std::sscanf(end.said.c_str(), "decoded %15s %d %d", format, &width, &height) != 3 || width < 1 ||
      height < 1) {
    ADD_FAILURE() << suffix << ": " << end.said;
    ::close(memory);
    return QImage();
  }
  const std::size_t bytesHeld = static_cast<std::size_t>(width) * height * 4;
  void* pixels = ::mmap(nullptr, bytesHeld, PROT_READ, MAP_SHARED, memory, 0);
  QImage image = QImage(static_cast<const uchar*>(pixels), width, height, width * 4,
                        std::string(format) == "argb32p" ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32)
                     .copy();
  ::munmap(pixels, bytesHeld);
  ::close(memory);
  return image;
}

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// What must still work inside: a JPEG, a PNG and an SVG whose text is drawn with the fonts the
// sandbox lets the helper read.
TEST_F(DecoderSandboxTest, TheHelperDecodesPicturesInsideItsSandbox) {
  QImage green(320, 200, QImage::Format_RGB32);
  green.fill(QColor(0, 160, 0));
  const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="120">)"
                         R"(<rect width="400" height="120" fill="#0000ff"/>)"
                         R"(<text x="10" y="90" font-size="80" fill="#ffffff">黑板 Ab</text></svg>)";
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* suffix;
    QSize size;
    // A colour the decoded picture must hold somewhere.
    QRgb holds;
  };
  const Case cases[] = {
      {"JPEG", Encoded(green, "JPG"), "jpg", green.size(), qRgb(0, 160, 0)},
      {"PNG", Encoded(green, "PNG"), "png", green.size(), qRgb(0, 160, 0)},
      {"SVG with text", svg, "svg", QSize(400, 120), qRgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    const QImage image = DecodedByTheHelper(c.bytes, c.suffix, folder_);
    ASSERT_EQ(image.size(), c.size) << c.name;
    bool held = false;
    for (int y = 0; y < image.height() && !held; ++y) {
      for (int x = 0; x < image.width() && !held; ++x) {
        const QColor pixel(image.pixel(x, y));
        const QColor wanted(c.holds);
        held = std::abs(pixel.red() - wanted.red()) < 24 && std::abs(pixel.green() - wanted.green()) < 24 &&
               std::abs(pixel.blue() - wanted.blue()) < 24;
      }
    }
    EXPECT_TRUE(held) << c.name << ": none of its pixels is " << QColor(c.holds).name().toStdString();
  }
}

}  // namespace
