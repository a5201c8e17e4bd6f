// The file data server on TCP 7992 with ZLFileTransferManager: receptions written piece by piece,
// interrupted and resumed, files sent from a start position, strangers and unknown headers closed.
#include <arpa/inet.h>

#include <algorithm>

#include "core/identity/MD5.h"
#include "phone/features/fileaction/ZLFileActionProcessor.h"
#include "phone/features/fileaction/ZLFileTransferManager.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/tests/FileLinkFixture.h"
#include "phone/tests/LoopbackPeer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Header(const Json::Value& header) {
  const std::string text = Json::FastWriter().write(header);
  std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

Json::Value ReceiveHeader(const std::string& name, uint64_t size) {
  Json::Value h;
  h["cmd"] = 1;
  h["filename"] = name;
  h["filesize"] = Json::UInt64(size);
  h["transmitID"] = "tx-7";
  h["deviceUUID"] = "dev-9";
  return h;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  while (loopback::Readable(fd)) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

class FileDataServerTest : public FileLinkFixture {
 protected:
  void SetUp() override {
    FileLinkFixture::SetUp();
    ASSERT_EQ(ZLNetworkManager::GetInstance()->StartFileDataServer(0), 0);
    folder_ = ReceiveRoot() / "dev-9";
  }

  void TearDown() override {
    ZLNetworkManager::GetInstance()->StopFileDataServer();
    FileLinkFixture::TearDown();
  }

  int Connect() { return loopback::ConnectTcp(ZLNetworkManager::GetInstance()->FileDataPort()); }

  // Sends the header and the bytes in pieces, then closes and waits until the server is done.
  void Upload(const Json::Value& header, const std::string& bytes, std::size_t piece) {
    const int fd = Connect();
    loopback::SendAll(fd, Header(header));
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      const std::string part = bytes.substr(at, piece);
      loopback::SendAll(fd, std::vector<uint8_t>(part.begin(), part.end()));
    }
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }

  std::size_t Completions(const std::string& transmitID = "") {
    std::size_t count = 0;
    for (const Sent& s : SentMessages()) {
      count += s.json["act"].asInt() == 5 && s.json["cmd"].asInt() == 4 &&
               (transmitID.empty() || s.json["transmitID"].asString() == transmitID);
    }
    return count;
  }

  // The phone's request before each connection of a reception (act 5 cmd 1): the first prepares
  // the file, later ones answer the stored count to go on from.
  uint64_t AskStartPosition(const Json::Value& header) {
    Json::Value request = header;
    request["act"] = 5;
    const std::size_t before = SentCount();
    processor_.ProcessJsonPacket(Packet(request));
    Sent reply;
    EXPECT_TRUE(WaitFor(5, 2, reply, before));
    EXPECT_EQ(reply.json["resulttype"].asInt(), 1);
    return reply.json["startposition"].asUInt64();
  }

  // Sends bytes [from, to) of `data` in the phone's pieces on a new connection, then ends it: with
  // a reset, and the server stopped and started again so that its connection is over; else
  // closing, and waiting for the server to close too.
  void SendPart(const Json::Value& header, const std::string& data, uint64_t from, uint64_t to, bool reset) {
    const int fd = Connect();
    loopback::SendAll(fd, Header(header));
    for (uint64_t at = from; at < to; at += ZLFileTransferManager::kBlockSize) {
      const std::string piece = data.substr(at, std::min<uint64_t>(ZLFileTransferManager::kBlockSize, to - at));
      loopback::SendAll(fd, std::vector<uint8_t>(piece.begin(), piece.end()));
    }
    if (reset) {
      const linger abort{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      ::close(fd);
      ZLNetworkManager::GetInstance()->StopFileDataServer();
      ASSERT_EQ(ZLNetworkManager::GetInstance()->StartFileDataServer(0), 0);
      return;
    }
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }

  ZLFileActionProcessor processor_;

  fs::path folder_;
};

TEST_F(FileDataServerTest, ReceptionIsWrittenInOrderAndReportedOnce) {
  const std::string data = RandomBytes(25000, 11);
  WriteFile(folder_ / "clip.mp4", std::string(data.size(), '\0'));
  WriteFile(folder_ / "clip.mp4.tmp", "0");
  Upload(ReceiveHeader("clip.mp4", data.size()), data, 4000);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
  EXPECT_EQ(done.json["transmitID"].asString(), "tx-7");
  EXPECT_EQ(done.json["resulttype"].asInt(), 1);
  EXPECT_EQ(done.destination, kPhoneIp);
  EXPECT_EQ(done.local, "127.0.0.1");
  EXPECT_EQ(ReadFile(folder_ / "clip.mp4"), data);
  EXPECT_FALSE(fs::exists(folder_ / "clip.mp4.tmp"));
  EXPECT_EQ(Completions(), 1u);
}

TEST_F(FileDataServerTest, ReceptionResumesAtTheStoredCount) {
  const std::string data = RandomBytes(25000, 12);
  // The first 10240 bytes differ from the data, so a write anywhere before the count shows.
  const std::string kept(10240, 'P');
  WriteFile(folder_ / "r.bin", kept + std::string(data.size() - kept.size(), '\0'));
  WriteFile(folder_ / "r.bin.tmp", "10240");
  Upload(ReceiveHeader("r.bin", data.size()), data.substr(10240), 5000);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
  EXPECT_EQ(ReadFile(folder_ / "r.bin"), kept + data.substr(10240));
}

TEST_F(FileDataServerTest, ReceptionWritesPastFourGibibytes) {
  const uint64_t stored = uint64_t{5} << 30;
  fs::create_directories(folder_);
  ASSERT_EQ(ZLFileActionProcessor::CreateSizedFile(folder_ / "huge.bin", stored + 10), 1);
  WriteFile(folder_ / "huge.bin.tmp", std::to_string(stored));
  Upload(ReceiveHeader("huge.bin", stored + 10), "abcdefghij", 10);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
  std::ifstream data(folder_ / "huge.bin", std::ios::binary);
  data.seekg(static_cast<std::streamoff>(stored));
  char bytes[10];
  ASSERT_TRUE(data.read(bytes, sizeof bytes));
  EXPECT_EQ(std::string(bytes, sizeof bytes), "abcdefghij");
}

TEST_F(FileDataServerTest, InterruptedReceptionKeepsItsCount) {
  const std::string data = RandomBytes(25000, 13);
  WriteFile(folder_ / "i.bin", std::string(data.size(), '\0'));
  Upload(ReceiveHeader("i.bin", data.size()), data.substr(0, 12000), 12000);
  for (int i = 0; i < 500 && ReadFile(folder_ / "i.bin.tmp") != "12000"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ReadFile(folder_ / "i.bin.tmp"), "12000");
  EXPECT_EQ(Completions(), 0u);
}

TEST_F(FileDataServerTest, InterruptedReceptionsResumeIntoTheSameFile) {
  constexpr uint64_t kReceive = ZLFileTransferManager::kReceiveSize;
  constexpr uint64_t kPiece = ZLFileTransferManager::kBlockSize;
  const std::string data = RandomBytes(3 * kReceive + 12345, 17);
  const uint64_t size = data.size();
  struct Case {
    const char* name;
    std::vector<uint64_t> stops;  // where the phone's connections end, one after the other
    bool reset;                   // ended by a reset rather than closed
  };
  const Case cases[] = {
      {"before the first byte", {0}, false},
      {"inside the first piece", {1}, false},
      {"at the end of a piece", {kPiece}, false},
      {"one byte into the next piece", {kPiece + 1}, false},
      {"past one take from the socket", {kReceive + 5}, false},
      {"one byte short", {size - 1}, false},
      {"several times", {7000, kReceive, 2 * kReceive + kPiece / 2, size - 1}, false},
      {"reset in the middle", {size / 2}, true},
      {"reset several times", {kPiece * 3, kReceive + 1, size - 2}, true},
  };
  MD5 expected;
  expected.Update(data.data(), data.size());
  const std::string expectedMd5 = expected.ToString();
  for (const Case& c : cases) {
    const std::string name = std::string("课件 ") + c.name + ".bin";
    Json::Value header = ReceiveHeader(name, size);
    header["transmitID"] = c.name;
    ASSERT_EQ(AskStartPosition(header), 0u) << c.name;
    for (const uint64_t stop : c.stops) {
      const uint64_t start = AskStartPosition(header);
      ASSERT_LE(start, stop) << c.name;
      SendPart(header, data, start, stop, c.reset);
      if (!c.reset) {
        EXPECT_EQ(ReadFile(folder_ / (name + ".tmp")), std::to_string(stop)) << c.name;
      }
    }
    EXPECT_EQ(Completions(c.name), 0u) << c.name;
    // The completion is told before the server closes the connection.
    SendPart(header, data, AskStartPosition(header), size, false);
    EXPECT_EQ(Completions(c.name), 1u) << c.name;
    const std::string stored = ReadFile(folder_ / name);
    EXPECT_TRUE(stored == data) << c.name;
    MD5 digest;
    digest.Update(stored.data(), stored.size());
    EXPECT_EQ(digest.ToString(), expectedMd5) << c.name;
    EXPECT_FALSE(fs::exists(folder_ / (name + ".tmp"))) << c.name;
  }
}

TEST_F(FileDataServerTest, EmptyFileIsReportedWhenThePhoneCloses) {
  WriteFile(folder_ / "empty.txt", "");
  Upload(ReceiveHeader("empty.txt", 0), "", 1);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
}

TEST_F(FileDataServerTest, ReceptionStopsAtTheAnnouncedSizeAndCompletesOnce) {
  const std::string data = RandomBytes(10000, 16);
  WriteFile(folder_ / "over.bin", std::string(data.size(), '\0'));
  WriteFile(folder_ / "over.bin.tmp", "0");
  Upload(ReceiveHeader("over.bin", data.size()), data + std::string(200000, 'x'), 10240);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Completions(), 1u);
  EXPECT_EQ(ReadFile(folder_ / "over.bin"), data);
}

TEST_F(FileDataServerTest, HeadersOfNegativeOrUnfittingSizeWriteNothing) {
  struct Case {
    const char* name;
    Json::Value size;
  };
  const Case cases[] = {{"negative", Json::Int64(-1)}, {"an exbibyte", Json::UInt64(uint64_t{1} << 60)}};
  for (const Case& c : cases) {
    WriteFile(folder_ / "h.bin", "0123");
    WriteFile(folder_ / "h.bin.tmp", "0");
    Json::Value header = ReceiveHeader("h.bin", 4);
    header["filesize"] = c.size;
    Upload(header, "abcd", 4);
    EXPECT_EQ(ReadFile(folder_ / "h.bin"), "0123") << c.name;
  }
  EXPECT_EQ(Completions(), 0u);
}

TEST_F(FileDataServerTest, DeeplyNestedHeadersAreClosedAndReceptionsGoOn) {
  WriteFile(folder_ / "n.bin", "0123");
  WriteFile(folder_ / "n.bin.tmp", "0");
  // A receive header whose members are all there, behind a nesting no phone sends.
  std::string deepMember = Json::FastWriter().write(ReceiveHeader("n.bin", 4));
  deepMember.erase(deepMember.find_last_of('}'));
  deepMember += ",\"extra\":" + std::string(30000, '[') + std::string(30000, ']') + "}";
  const std::string headers[] = {std::string(65535, '['), std::string(65535, '{'), deepMember};
  for (const std::string& text : headers) {
    ASSERT_LE(text.size(), 65535u);
    const int fd = Connect();
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size() >> 8), static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), {'a', 'b', 'c', 'd'});
    loopback::SendAll(fd, bytes);
    ::shutdown(fd, SHUT_WR);
    EXPECT_TRUE(ClosedByPeer(fd)) << text.substr(0, 40);
    ::close(fd);
  }
  EXPECT_EQ(ReadFile(folder_ / "n.bin"), "0123");
  EXPECT_EQ(Completions(), 0u);
  Upload(ReceiveHeader("n.bin", 4), "abcd", 4);
  Sent done;
  ASSERT_TRUE(WaitFor(5, 4, done));
  EXPECT_EQ(ReadFile(folder_ / "n.bin"), "abcd");
  EXPECT_EQ(Completions(), 1u);
}

TEST_F(FileDataServerTest, PieceThatCannotBeWrittenStopsWithoutCompletion) {
  // No prepared file: the reception cannot write and must not report success.
  const std::string data = RandomBytes(5000, 14);
  Upload(ReceiveHeader("unprepared.bin", data.size()), data, 5000);
  EXPECT_EQ(Completions(), 0u);
  EXPECT_FALSE(fs::exists(folder_ / "unprepared.bin"));
}

TEST_F(FileDataServerTest, SendingStartsAtTheRequestedPosition) {
  const std::string data = RandomBytes(30000, 15);
  WriteFile(folder_ / "down.bin", data);
  struct Case {
    int64_t start;
    std::string expected;
  };
  const Case cases[] = {{0, data}, {10240, data.substr(10240)}, {30000, ""}, {40000, ""}, {-5, ""}};
  for (const Case& c : cases) {
    Json::Value h;
    h["cmd"] = 5;
    h["filename"] = "down.bin";
    h["startposition"] = Json::Int64(c.start);
    h["transmitID"] = "tx";
    h["deviceUUID"] = "dev-9";
    const int fd = Connect();
    loopback::SendAll(fd, Header(h));
    EXPECT_EQ(ReadAll(fd), c.expected) << "start " << c.start;
    ::close(fd);
  }
}

// Anyone may put the phone's address on a connection: the port serves so many at once and resets
// the rest; one that sends nothing for the idle limit ends, and its place serves a reception.
TEST_F(FileDataServerTest, ConnectionsPastTheLimitAreResetAndSilentOnesEnd) {
  ZLNetworkManager* manager = ZLNetworkManager::GetInstance();
  manager->SetIdleLimitForTesting(std::chrono::seconds(3));
  ExpectPlacesThenIdleEnd([this] { return Connect(); }, ZLNetworkManager::kFileDataConnections);
  manager->SetIdleLimitForTesting(ZLNetworkManager::kIdleLimit);
  const std::string data = RandomBytes(3000, 12);
  const Json::Value header = ReceiveHeader("限.bin", data.size());
  AskStartPosition(header);
  Upload(header, data, ZLFileTransferManager::kBlockSize);
  EXPECT_EQ(ReadFile(folder_ / "限.bin"), data);
  EXPECT_EQ(Completions("tx-7"), 1u);
}

TEST_F(FileDataServerTest, UnknownCommandsBadNamesAndStrangersAreClosedWithoutAReply) {
  WriteFile(ReceiveRoot() / "secret.txt", "secret");
  Json::Value unknown;
  unknown["cmd"] = 3;
  Json::Value escape;
  escape["cmd"] = 5;
  escape["filename"] = "../secret.txt";
  escape["deviceUUID"] = "dev-9";
  escape["startposition"] = 0;
  Json::Value escapeDevice = escape;
  escapeDevice["filename"] = "secret.txt";
  escapeDevice["deviceUUID"] = "..";
  for (const Json::Value& h : {unknown, escape, escapeDevice}) {
    const int fd = Connect();
    loopback::SendAll(fd, Header(h));
    EXPECT_EQ(ReadAll(fd), "");
    ::close(fd);
  }
  Upload(ReceiveHeader("../secret.txt", 3), "bad", 3);
  EXPECT_EQ(ReadFile(ReceiveRoot() / "secret.txt"), "secret");

  SetClientIp("127.0.0.9");
  const int fd = Connect();
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_EQ(SentCount(), 0u);
}

}  // namespace
