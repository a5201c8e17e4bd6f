#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <regex>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

#include "presenter/slideshow/DeckforgeController.h"
#include "tests/support/ClosingListener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/OwnProcess.h"
#include "tests/support/TestRoot.h"
#include "tests/support/Waiting.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The fake Deckforge of tests/fakes on a port of its own, recording what it receives.
class FakeDeckforge {
 public:
  explicit FakeDeckforge(const std::string& mode, const std::vector<std::string>& extra = {},
                         const std::vector<std::string>& prefix = {}) {
    static int instances = 0;
    root_ = fs::path(corvane::test::TestRoot()) / ("deckforge-" + mode + "-" + std::to_string(++instances));
    fs::create_directories(root_ / "exports");
    std::vector<std::string> args = prefix;
    args.insert(args.end(), {"/usr/bin/python3", std::string(CORVANE_SOURCE_DIR) + "/tests/fakes/deckforge.py",
                             "--mode", mode, "--export-dir", (root_ / "exports").string(), "--record",
                             (root_ / "record.json").string()});
    if (prefix.empty()) args.insert(args.end(), {"--port", "0", "--port-file", (root_ / "port").string()});
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ);
  }
  ~FakeDeckforge() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // The port it listens on; 0 when it did not come up.
  uint16_t Port() {
    for (int i = 0; i < 200; ++i) {
      std::ifstream file(root_ / "port");
      int port = 0;
      if (file >> port) return static_cast<uint16_t>(port);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  Json::Value Record() {
    std::ifstream file(root_ / "record.json");
    Json::Value frames;
    std::stringstream text;
    text << file.rdbuf();
    Json::Reader().parse(text.str(), frames);
    return frames;
  }

  fs::path Exports() const { return root_ / "exports"; }

 private:
  fs::path root_;
  pid_t pid_ = -1;
};

TEST(DeckforgeControllerTest, TheClientIntroducesItselfAsksForTheFolderAndAnExport) {
  FakeDeckforge fake("normal");
  DeckforgeController client(fake.Port());
  client.Start(1);
  ASSERT_TRUE(client.IsHandShaked());
  EXPECT_EQ(client.RequestExportPath(), fake.Exports().string());
  EXPECT_TRUE(client.RequestExportThumbnails(3, 1));
  EXPECT_TRUE(fs::exists(fake.Exports() / "3.jpg"));
  Json::Value frames = fake.Record();
  ASSERT_EQ(frames.size(), 3u);
  Json::Value hello;
  Json::Reader().parse(frames[0]["payload"].asString(), hello);
  EXPECT_EQ(frames[0]["id"].asInt(), 201);
  EXPECT_EQ(hello["AppName"].asString(), "Corvane");
  EXPECT_TRUE(std::regex_match(hello["AppVersion"].asString(), std::regex(R"(\d+\.\d+\.\d+\.\d+)")));
  EXPECT_EQ(frames[1]["head"].asString(), "04000000cb000000");
  EXPECT_EQ(frames[1]["length"].asInt(), 4);
  Json::Value exportRequest;
  Json::Reader().parse(frames[2]["payload"].asString(), exportRequest);
  EXPECT_EQ(exportRequest["ExportIndex"].asInt(), 3);
  EXPECT_EQ(exportRequest["ExportRange"].asInt(), 1);
}

TEST(DeckforgeControllerTest, BadAnswersAreIgnoredOrCloseTheConnection) {
  struct Case {
    const char* mode;
    bool handShaked;  // after the start
    bool folder;      // the folder is answered
  } cases[] = {
      {"handshake-false", true, true},
      {"zero-frame", true, true},
      {"junk", true, true},
      {"no-path", true, false},
      {"huge-length", false, false},
  };
  for (const Case& c : cases) {
    FakeDeckforge fake(c.mode);
    DeckforgeController client(fake.Port());
    client.Start(1);
    EXPECT_TRUE(client.IsHandShaked()) << c.mode;
    std::string folder = client.RequestExportPath();
    EXPECT_EQ(folder, c.folder ? fake.Exports().string() : "") << c.mode;
    // A refused length closes the connection, which costs the handshake.
    for (int i = 0; i < 100 && client.IsHandShaked() != c.handShaked; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(client.IsHandShaked(), c.handShaked) << c.mode;
  }
}

TEST(DeckforgeControllerTest, OverlappingRequestsShareTheOneAnswerAndALateAnswerIsDropped) {
  // Answers that come are awaited generously (a busy machine delays the fake); only the late
  // answer meets a wait shorter than its delay.
  {
    DeckforgeController::SetAnswerWaitForTesting(20000);
    FakeDeckforge fake("late", {"--delay", "1"});
    DeckforgeController client(fake.Port());
    client.Start(1);
    auto first = std::async(std::launch::async, [&] { return client.RequestExportPath(); });
    auto second = std::async(std::launch::async, [&] { return client.RequestExportPath(); });
    EXPECT_EQ(first.get(), fake.Exports().string());
    EXPECT_EQ(second.get(), fake.Exports().string());
  }
  FakeDeckforge fake("late", {"--delay", "1.5"});
  DeckforgeController client(fake.Port());
  client.Start(1);
  corvane::test::LogCapture log;
  // The wait's end is under test, not its length.
  DeckforgeController::SetAnswerWaitForTesting(500);
  EXPECT_EQ(client.RequestExportPath(), "");
  DeckforgeController::SetAnswerWaitForTesting(DeckforgeController::kAnswerWaitMs);
  // The late answer arrives unawaited.
  EXPECT_TRUE(corvane::test::PollUntil([&log] { return log.Contains("Receive Deckforge Data id:204"); }));
  EXPECT_TRUE(client.IsHandShaked());
  DeckforgeController::SetAnswerWaitForTesting(20000);
  EXPECT_TRUE(client.RequestExportThumbnails(2, 1)) << "the connection did not survive the late answer";
  DeckforgeController::SetAnswerWaitForTesting(DeckforgeController::kAnswerWaitMs);
}

TEST(DeckforgeControllerTest, AProgramOfAnotherUserIsNotUsed) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root and setpriv";
  // A free port, picked by binding and letting go.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  uint16_t port = probe.local_endpoint().port();
  probe.close();
  FakeDeckforge fake("normal", {"--port", std::to_string(port)},
                     {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  DeckforgeController client(port);
  boost::asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  for (int i = 0; i < 200; ++i) {
    socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
    if (!error) break;
    socket.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(error) << "the fake did not come up";
  socket.close();
  client.Start(1);
  EXPECT_FALSE(client.IsHandShaked());
  EXPECT_EQ(client.RequestExportPath(), "");
}

// Another user squats on the program's port and closes each connection at once, a handshake and
// an export folder already sent: the FIN_WAIT2 row its side leaves is listed under root. The client
// must not use it: no handshake holds and none of its answers is taken.
TEST(DeckforgeControllerTest, ASquatterThatClosesAtOnceIsNotUsed) {
  if (!corvane::test::ClosingListener::Available()) {
    GTEST_SKIP() << "only root can run a listener as another user in a network of the case's own";
  }
  CORVANE_CASE_IN_OWN_PROCESS();
  ASSERT_TRUE(corvane::test::EnterOwnNetwork());
  std::string answers;
  for (const auto& frame : {DeckforgeController::MakeFrame(202, R"({"HandshakeState":true})"),
                            DeckforgeController::MakeFrame(204, R"({"ExportPath":"/tmp/别人的"})")}) {
    answers.append(frame.begin(), frame.end());
  }
  corvane::test::ClosingListener squatter(answers, DeckforgeController::kPort);
  ASSERT_EQ(squatter.Port(), DeckforgeController::kPort);
  corvane::test::LogCapture log;
  DeckforgeController client(DeckforgeController::kPort);
  client.Start(1);
  constexpr int kAttempts = 20;
  for (int i = 0; i < kAttempts; ++i) {
    EXPECT_EQ(client.RequestExportPath(), "") << "attempt " << i;
  }
  EXPECT_TRUE(squatter.AwaitClosed(kAttempts)) << "the attempts did not all reach the squatter";
  EXPECT_FALSE(client.IsHandShaked());
  EXPECT_FALSE(log.Contains("Receive Deckforge Data")) << "an answer of the squatter was read";
}

}  // namespace
