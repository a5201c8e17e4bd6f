// Act 12 requests and the file transfer server: a real FileServer on an ephemeral port, the phone
// played by plain sockets on 127.0.0.1.
#include <arpa/inet.h>
#include <dirent.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "core/identity/MD5.h"
#include "phone/features/filetransfer/FileServer.h"
#include "phone/features/filetransfer/FileTransfer.h"
#include "phone/features/filetransfer/FileTransferProtocolHandler.h"
#include "phone/features/filetransfer/FileTransferRegistry.h"
#include "phone/tests/FileLinkFixture.h"
#include "phone/tests/LoopbackPeer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/Waiting.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";
// The phone's TCP connection its requests come over.
constexpr uint64_t kPhoneConnection = 1;

std::vector<uint8_t> Frame(const std::string& key, const std::string& data, uint32_t total = 0) {
  if (total == 0) {
    total = static_cast<uint32_t>(36 + data.size());
  }
  std::vector<uint8_t> frame(4);
  const uint32_t big = htonl(total);
  std::memcpy(frame.data(), &big, 4);
  frame.insert(frame.end(), key.begin(), key.end());
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

std::string LittleEndian(uint64_t value) {
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<char>(value >> (8 * i));
  }
  return bytes;
}

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The threads of this process that digest a transfer's file.
std::size_t DigestThreads() {
  std::size_t count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    count += std::getline(comm, name) && name == "FileDigest" ? 1 : 0;
  }
  return count;
}

class FileServerTest : public FileLinkFixture {
 protected:
  void SetUp() override {
    FileLinkFixture::SetUp();
    Serve(FileServerLimits());
    folder_ = ReceiveRoot() / kGuid;
  }

  void Serve(const FileServerLimits& limits) {
    server_.reset();
    server_ = std::make_unique<FileServer>(limits);
    ASSERT_TRUE(server_->Init(1, 0));
  }

  void TearDown() override {
    server_.reset();
    FileTransferRegistry::GetInstance()->CloseAll();
    FileLinkFixture::TearDown();
  }

  // The phone's request over its connection; `datagram`: the same in a datagram, which anyone may
  // send with the phone's address.
  Json::Value Request(const std::string& name, uint64_t size, const std::string& md5, const std::string& key = kKey,
                      bool datagram = false) {
    const std::size_t before = SentCount();
    Json::Value request;
    request["act"] = 12;
    request["cmd"] = 1;
    request["filename"] = name;
    request["filesize"] = Json::UInt64(size);
    request["deviceUUID"] = "device";
    request["transmitID"] = "t-1";
    request["md5"] = md5;
    request["uuid"] = key;
    FileTransferProtocolHandler::GetInstance()->ProcessJsonPacket(
        Packet(request, datagram ? CommandPacket::kDatagram : kPhoneConnection));
    Sent reply;
    EXPECT_TRUE(WaitFor(12, 2, reply, before, key));
    return reply.json;
  }

  int Connect() { return loopback::ConnectTcp(server_->LocalPort()); }

  // A connection that has sent each slice as a frame of `key`; left open.
  int Send(const std::string& key, const std::vector<std::string>& slices) {
    const int fd = Connect();
    for (const std::string& slice : slices) {
      loopback::SendAll(fd, Frame(key, slice));
    }
    return fd;
  }

  // Whether the phone hears (in a message from `from` on) that `key`'s file is stored as `finalName`
  // (closing `fd` then, when given), and the stored file holds exactly `data`, its MD5 computed from
  // the file.
  ::testing::AssertionResult Stored(const std::string& finalName, const std::string& data,
                                    const std::string& key = kKey, int fd = -1, std::size_t from = 0) {
    Sent result;
    const bool told = WaitFor(12, 4, result, from, key);
    if (fd >= 0) {
      ::close(fd);
    }
    if (!told) {
      return ::testing::AssertionFailure() << "no result for " << key;
    }
    if (result.json["result"].asInt() != 1 || result.json["filename"].asString() != finalName) {
      return ::testing::AssertionFailure() << "told " << result.json.toStyledString();
    }
    const std::string held = MD5(ReadFile(folder_ / finalName)).ToString();
    if (held != MD5(data).ToString()) {
      return ::testing::AssertionFailure() << finalName << " holds bytes of md5 " << held;
    }
    return ::testing::AssertionSuccess();
  }

  // Whether the phone hears (in a message from `from` on) that `key`'s transfer stopped at
  // `position`.
  ::testing::AssertionResult StoppedAt(uint64_t position, const std::string& key = kKey, std::size_t from = 0) {
    Sent progress;
    if (!WaitFor(12, 3, progress, from, key)) {
      return ::testing::AssertionFailure() << "no progress for " << key;
    }
    if (progress.json["position"].asUInt64() != position) {
      return ::testing::AssertionFailure() << "told position " << progress.json["position"].asUInt64();
    }
    return ::testing::AssertionSuccess();
  }

  // The temporary file (".tmp") or progress file (".config") of a transfer of `name`.
  fs::path Part(const std::string& name, const std::string& md5, uint64_t size, const char* suffix) const {
    const fs::path path(name);
    return folder_ / (path.stem().string() + "_" + md5 + path.extension().string() + "." + std::to_string(size) +
                      suffix);
  }

  // Whether the transfer under `key` holds `bytes` at least, once it does.
  static bool ReceivedReaches(uint64_t bytes, const std::string& key = kKey) {
    return corvane::test::PollUntil([bytes, key] {
      const std::shared_ptr<FileTransfer> transfer = FileTransferRegistry::GetInstance()->Find(key);
      return transfer != nullptr && transfer->GetReceived() >= bytes;
    });
  }

  std::unique_ptr<FileServer> server_;
  fs::path folder_;
};

TEST_F(FileServerTest, InterruptedTransferResumesFromItsProgressFileAndStoresTheFileUnderItsDigest) {
  const std::string data = RandomBytes(5000, 1);
  const std::string md5 = MD5(data).ToString();
  Json::Value reply = Request("a/b:c?.jpg", data.size(), md5);
  EXPECT_EQ(reply["result"].asInt(), 1);
  EXPECT_EQ(reply["startposition"].asUInt64(), 0u);
  EXPECT_EQ(reply["listeningport"].asInt(), 7995);
  EXPECT_EQ(reply["uuid"].asString(), kKey);
  const fs::path temp = Part("a_b_c_.jpg", md5, data.size(), ".tmp");
  const fs::path config = Part("a_b_c_.jpg", md5, data.size(), ".config");
  EXPECT_EQ(fs::file_size(temp), 5000u);

  ::close(Send(kKey, {data.substr(0, 600), data.substr(600, 400)}));
  EXPECT_TRUE(StoppedAt(1000));
  EXPECT_EQ(ReadFile(config), std::string("\xE8\x03\0\0\0\0\0\0", 8));

  reply = Request("a/b:c?.jpg", data.size(), md5);
  EXPECT_EQ(reply["result"].asInt(), 1);
  EXPECT_EQ(reply["startposition"].asUInt64(), 1000u);
  const std::string finalName = "a_b_c__" + md5 + ".jpg";
  EXPECT_TRUE(Stored(finalName, data, kKey, Send(kKey, {"", data.substr(1000)})));
  EXPECT_FALSE(fs::exists(config));
  EXPECT_FALSE(fs::exists(temp));

  reply = Request("a/b:c?.jpg", data.size(), md5);
  EXPECT_EQ(reply["result"].asInt(), 2);
  EXPECT_EQ(reply["failreason"].asInt(), 2);
}

TEST_F(FileServerTest, OffsetsPastFourGibibytesResumeAndKeepTheirProgress) {
  const uint64_t size = (uint64_t{5} << 30) + 100;
  const uint64_t stored = uint64_t{5} << 30;
  const std::string md5(32, 'e');
  // A sparse temporary file of the full size with its progress, as an earlier attempt leaves it.
  const fs::path temp = Part("big.bin", md5, size, ".tmp");
  fs::create_directories(folder_);
  { std::ofstream(temp, std::ios::binary); }
  fs::resize_file(temp, size);
  WriteFile(Part("big.bin", md5, size, ".config"), LittleEndian(stored));

  const Json::Value reply = Request("big.bin", size, md5);
  ASSERT_EQ(reply["result"].asInt(), 1);
  EXPECT_EQ(reply["startposition"].asUInt64(), stored);
  ::close(Send(kKey, {"0123456789"}));
  EXPECT_TRUE(StoppedAt(stored + 10));
  std::ifstream data(temp, std::ios::binary);
  data.seekg(static_cast<std::streamoff>(stored));
  char bytes[10];
  ASSERT_TRUE(data.read(bytes, sizeof bytes));
  EXPECT_EQ(std::string(bytes, sizeof bytes), "0123456789");
  EXPECT_EQ(ReadFile(Part("big.bin", md5, size, ".config")), LittleEndian(stored + 10));
}

TEST_F(FileServerTest, WrongDigestDeletesTheData) {
  const std::string data = RandomBytes(3000, 2);
  const std::string md5(32, '0');
  ASSERT_EQ(Request("photo.png", data.size(), md5)["result"].asInt(), 1);
  const int fd = Send(kKey, {data});
  Sent result;
  ASSERT_TRUE(WaitFor(12, 4, result));
  ::close(fd);
  EXPECT_EQ(result.json["result"].asInt(), 2);
  EXPECT_FALSE(fs::exists(Part("photo.png", md5, data.size(), ".tmp")));
  EXPECT_FALSE(fs::exists(folder_ / ("photo_" + md5 + ".png")));
}

TEST_F(FileServerTest, FailedFinalRenameIsReportedAsAFailure) {
  const std::string data = RandomBytes(100, 3);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("x.bin", data.size(), md5)["result"].asInt(), 1);
  // A folder in the final name's place makes the rename fail.
  fs::create_directories(folder_ / ("x_" + md5 + ".bin") / "occupied");
  const int fd = Send(kKey, {data});
  Sent result;
  ASSERT_TRUE(WaitFor(12, 4, result));
  ::close(fd);
  EXPECT_EQ(result.json["result"].asInt(), 2);
}

TEST_F(FileServerTest, RepeatedRequestIsAnsweredWithTheRegisteredTransfersPosition) {
  const std::string data = RandomBytes(2000, 4);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("r.bin", data.size(), md5)["result"].asInt(), 1);
  const int fd = Send(kKey, {data.substr(0, 700)});
  ASSERT_TRUE(ReceivedReaches(700));
  const Json::Value reply = Request("r.bin", data.size(), md5);
  EXPECT_EQ(reply["result"].asInt(), 1);
  EXPECT_EQ(reply["startposition"].asUInt64(), 700u);
  // The phone goes on from there on a connection of its own.
  EXPECT_TRUE(Stored("r_" + md5 + ".bin", data, kKey, Send(kKey, {data.substr(700)})));
  ::close(fd);
}

TEST_F(FileServerTest, RequestRightAfterAConnectionEndedReplacesTheClosedTransfer) {
  const std::string data = RandomBytes(1500, 7);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("q.bin", data.size(), md5)["result"].asInt(), 1);
  const int fd = Send(kKey, {data.substr(0, 500)});
  ASSERT_TRUE(ReceivedReaches(500));
  const std::shared_ptr<FileTransfer> closed = FileTransferRegistry::GetInstance()->Find(kKey);
  ::close(fd);
  EXPECT_TRUE(StoppedAt(500));
  ASSERT_TRUE(corvane::test::PollUntil([] { return FileTransferRegistry::GetInstance()->Find(kKey) == nullptr; }));
  // As between the server's close of the transfer and its removal from the registry.
  ASSERT_TRUE(FileTransferRegistry::GetInstance()->Add(kKey, closed));
  const Json::Value reply = Request("q.bin", data.size(), md5);
  EXPECT_EQ(reply["result"].asInt(), 1);
  EXPECT_EQ(reply["startposition"].asUInt64(), 500u);
  EXPECT_NE(FileTransferRegistry::GetInstance()->Find(kKey), closed);
  EXPECT_TRUE(Stored("q_" + md5 + ".bin", data, kKey, Send(kKey, {data.substr(500)})));
}

TEST_F(FileServerTest, ShortLengthClosesTheConnectionAndKeepsTheProgress) {
  const std::string data = RandomBytes(1000, 5);
  ASSERT_EQ(Request("s.bin", data.size(), MD5(data).ToString())["result"].asInt(), 1);
  const int fd = Send(kKey, {data.substr(0, 300)});
  loopback::SendAll(fd, Frame(kKey, "", 35));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_TRUE(StoppedAt(300));
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
}

// A head too short for itself is anyone's to send as fast as the network carries it: its log
// lines stay within the refusals' bound.
TEST_F(FileServerTest, ShortHeadsAreLoggedWithinABound) {
  corvane::test::LogCapture log;
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    const int fd = Connect();
    loopback::SendAll(fd, Frame(kKey, "", 35));
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }
  std::size_t lines = 0;
  for (const std::string& line : log.Lines()) {
    lines += line.find("incorrect length info.") != std::string::npos ? 1 : 0;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 5u * (static_cast<std::size_t>(seconds.count()) + 1)) << "five lines a second at most";
}

TEST_F(FileServerTest, ConnectionBrokenInsideAHeadClosesTheTransferOfTheLastWholeHead) {
  const std::string data = RandomBytes(800, 8);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("h.bin", data.size(), md5)["result"].asInt(), 1);
  const int fd = Send(kKey, {data.substr(0, 250)});
  // Ten bytes of the next head: its length and six bytes of another key.
  const std::vector<uint8_t> next = Frame("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", data.substr(250, 100));
  loopback::SendAll(fd, std::vector<uint8_t>(next.begin(), next.begin() + 10));
  ::close(fd);
  EXPECT_TRUE(StoppedAt(250));
  EXPECT_EQ(ReadFile(Part("h.bin", md5, data.size(), ".config")), LittleEndian(250));
}

TEST_F(FileServerTest, EmptyFileCompletesWhenItsConnectionEnds) {
  const std::string md5 = MD5(std::string()).ToString();
  ASSERT_EQ(Request("空白讲义.txt", 0, md5)["result"].asInt(), 1);
  ::close(Send(kKey, {""}));
  EXPECT_TRUE(Stored("空白讲义_" + md5 + ".txt", ""));
}

TEST_F(FileServerTest, NamesThatWouldLeaveTheFolderAreRefusedAndNothingIsCreated) {
  struct Case {
    const char* name;
    const char* fileName;
    std::string md5;
  };
  const Case cases[] = {
      {"dot-dot name", "..", std::string(32, 'a')},
      {"dot name", ".", std::string(32, 'a')},
      {"digest with a path", "f.jpg", "../../../escaped"},
      {"digest with a NUL", "f.jpg", std::string("ab\0cd", 5)},
      {"empty name", "", std::string(32, 'a')},
      {"no UTF-8 name: it could not be reported back", "\xE8\xAF\xBE\xFF.jpg", std::string(32, 'a')},
  };
  for (const Case& c : cases) {
    const Json::Value reply = Request(c.fileName, 10, c.md5);
    EXPECT_EQ(reply["result"].asInt(), 2) << c.name;
    EXPECT_EQ(reply["failreason"].asInt(), 1) << c.name;
  }
  EXPECT_FALSE(fs::exists(folder_)) << "nothing may be created";
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
  // Separators in a name are replaced, so a path-like name stays a plain name in the folder.
  EXPECT_EQ(FileTransfer::SanitizeFileName("../x"), ".._x");
  EXPECT_EQ(FileTransfer::SanitizeFileName("/etc/passwd"), "_etc_passwd");
  EXPECT_EQ(FileTransfer::SanitizeFileName(R"(<>:"/\|?*.jpg)"), "_________.jpg");
}

TEST_F(FileServerTest, SizePastTheSignedRangeIsRefused) {
  const Json::Value reply = Request("n.bin", std::numeric_limits<uint64_t>::max(), std::string(32, 'a'));
  EXPECT_EQ(reply["result"].asInt(), 2);
  EXPECT_EQ(reply["failreason"].asInt(), 1);
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
}

TEST_F(FileServerTest, SizesBelowZeroOrBeyondTheFreeSpaceAreRefused) {
  struct Case {
    const char* name;
    Json::Value size;
  };
  const Case cases[] = {
      {"negative", Json::Int64(-1)},
      {"largest signed", Json::Int64(std::numeric_limits<int64_t>::max())},
      {"an exbibyte", Json::UInt64(uint64_t{1} << 60)},
  };
  for (const Case& c : cases) {
    const std::size_t before = SentCount();
    Json::Value request;
    request["act"] = 12;
    request["cmd"] = 1;
    request["filename"] = "big.bin";
    request["filesize"] = c.size;
    request["md5"] = std::string(32, 'a');
    request["uuid"] = kKey;
    FileTransferProtocolHandler::GetInstance()->ProcessJsonPacket(Packet(request));
    Sent reply;
    ASSERT_TRUE(WaitFor(12, 2, reply, before)) << c.name;
    EXPECT_EQ(reply.json["result"].asInt(), 2) << c.name;
    EXPECT_EQ(reply.json["failreason"].asInt(), 1) << c.name;
    EXPECT_FALSE(fs::exists(folder_) && !fs::is_empty(folder_)) << c.name;
  }
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
}

TEST_F(FileServerTest, BytesPastTheAnnouncedSizeAreNotWrittenAndCompletionIsToldOnce) {
  const std::string data = RandomBytes(1000, 8);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("o.bin", data.size(), md5)["result"].asInt(), 1);
  // The last frame runs 64 KiB past the size; more frames follow for the same key.
  const int fd = Send(kKey, {data.substr(0, 900), data.substr(900) + std::string(65536, 'x')});
  for (int i = 0; i < 20; ++i) {
    loopback::SendAll(fd, Frame(kKey, std::string(4096, 'y')));
  }
  EXPECT_TRUE(Stored("o_" + md5 + ".bin", data, kKey, fd));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::size_t ends = 0;
  for (const Sent& s : SentMessages()) {
    ends += s.json["act"].asInt() == 12 && (s.json["cmd"].asInt() == 4 || s.json["cmd"].asInt() == 3);
  }
  EXPECT_EQ(ends, 1u) << "one completion and no progress after it";
}

TEST_F(FileServerTest, ThePhonesFolderIsMadeForItsUserAlone) {
  ASSERT_EQ(Request("m.bin", 10, std::string(32, 'a'))["result"].asInt(), 1);
  EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  if (corvane::test::OtherUser::Available()) {
    corvane::test::OtherUser::OpenTestRootPath(ReceiveRoot().parent_path());
    EXPECT_FALSE(corvane::test::OtherUser::CanRead(Part("m.bin", std::string(32, 'a'), 10, ".tmp")));
  }
}

TEST_F(FileServerTest, StrangersConnectionIsClosedAtOnce) {
  SetClientIp("127.0.0.9");
  const int fd = Connect();
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  SetClientIp("");
  const int second = Connect();
  EXPECT_TRUE(ClosedByPeer(second)) << "no phone logged in: nobody is served";
  ::close(second);
}

// Anyone on the network may open connections from the phone's address: one whose head names no
// transfer of the phone's is closed at once, and the transfer it carried before keeps its progress.
TEST_F(FileServerTest, AHeadNamingNoTransferClosesItsConnectionAndKeepsTheProgressBeforeIt) {
  const std::string data = RandomBytes(900, 9);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("u.bin", data.size(), md5)["result"].asInt(), 1);
  const int stranger = Connect();
  loopback::SendAll(stranger, Frame(std::string(32, 'z'), "ignored"));
  EXPECT_TRUE(ClosedByPeer(stranger)) << "a head for no transfer";
  ::close(stranger);
  const int fd = Send(kKey, {data.substr(0, 400)});
  loopback::SendAll(fd, Frame(std::string(32, 'z'), "ignored"));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_TRUE(StoppedAt(400));
  EXPECT_EQ(ReadFile(Part("u.bin", md5, data.size(), ".config")), LittleEndian(400));
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
}

// The upload command carries the transfer's key in clear, and anyone may open connections from the
// phone's address: while the phone's connection writes a transfer, another that names it is closed
// without writing a byte or ending the transfer, however it goes.
TEST_F(FileServerTest, AnotherConnectionNamingThePhonesTransferNeitherWritesNorEndsIt) {
  const std::string data = RandomBytes(3000, 13);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("讲义.pdf", data.size(), md5)["result"].asInt(), 1);
  const int phone = Send(kKey, {data.substr(0, 1000)});
  ASSERT_TRUE(ReceivedReaches(1000));
  struct Case {
    const char* name;
    std::vector<uint8_t> sent;
  };
  const std::vector<uint8_t> head = Frame(kKey, "", 36 + 500);
  const Case cases[] = {
      {"a head, then closed", std::vector<uint8_t>(head.begin(), head.begin() + 36)},
      {"a frame of its own bytes", Frame(kKey, std::string(500, 'x'))},
      {"an empty frame", Frame(kKey, "")},
  };
  const std::size_t before = SentCount();
  for (const Case& c : cases) {
    const int stranger = Connect();
    loopback::SendAll(stranger, c.sent);
    EXPECT_TRUE(ClosedByPeer(stranger)) << c.name;
    ::close(stranger);
  }
  EXPECT_EQ(SentCount(), before) << "the phone was told of an end it did not cause";
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey)->GetReceived(), 1000u);
  loopback::SendAll(phone, Frame(kKey, data.substr(1000)));
  EXPECT_TRUE(Stored("讲义_" + md5 + ".pdf", data, kKey, phone));
}

// A phone whose connection broke without the PC seeing it asks for the transfer again: its next
// connection takes the transfer over, and the old one, should it speak again, is closed without
// ending it.
TEST_F(FileServerTest, ThePhonesRepeatedRequestHandsTheTransferToItsNextConnection) {
  const std::string data = RandomBytes(2000, 14);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("续传.bin", data.size(), md5)["result"].asInt(), 1);
  const int broken = Send(kKey, {data.substr(0, 500)});
  ASSERT_TRUE(ReceivedReaches(500));
  const Json::Value reply = Request("续传.bin", data.size(), md5);
  ASSERT_EQ(reply["result"].asInt(), 1);
  ASSERT_EQ(reply["startposition"].asUInt64(), 500u);
  const int next = Send(kKey, {data.substr(500, 700)});
  ASSERT_TRUE(ReceivedReaches(1200));
  loopback::SendAll(broken, Frame(kKey, std::string(100, 'x')));
  EXPECT_TRUE(ClosedByPeer(broken));
  ::close(broken);
  loopback::SendAll(next, Frame(kKey, data.substr(1200)));
  EXPECT_TRUE(Stored("续传_" + md5 + ".bin", data, kKey, next));
}

// The phone's upload of one photo, with what a forger on its address (or the phone itself) does
// before its request, before its data, half-way and after it is stored: the phone is told once that
// its photo is stored, and the file holds the phone's bytes, its MD5 computed from the file.
TEST_F(FileServerTest, AnUploadIsStoredAsThePhoneSentItWhateverOtherRequestsNameItsFile) {
  constexpr const char* kForgedKey = "ffffffffffffffffffffffffffffffff";
  constexpr const char* kOtherKey = "fedcba9876543210fedcba9876543210";
  const std::string name = "黑板.jpg";
  const std::string data = RandomBytes(200000, 21);
  const std::string md5 = MD5(data).ToString();
  const std::string stored = "黑板_" + md5 + ".jpg";
  const std::string red(65536, '\xE0');
  const std::size_t half = data.size() / 2;
  // Another photo the phone sends under the same name at the same time.
  const std::string other = RandomBytes(150000, 22);
  const std::string otherMd5 = MD5(other).ToString();
  int otherConnection = -1;
  std::size_t before = 0;

  const auto forge = [&](const std::string& md5Named, uint64_t size) {
    return Request(name, size, md5Named, kForgedKey, true);
  };
  // A forged request naming the phone's file is not prepared, and its frames find no transfer.
  const auto forgeThePhonesFile = [&] {
    const Json::Value reply = forge(md5, data.size());
    EXPECT_EQ(reply["result"].asInt(), 2);
    EXPECT_EQ(reply["failreason"].asInt(), 1);
    const int forger = Send(kForgedKey, {red});
    EXPECT_TRUE(ClosedByPeer(forger));
    ::close(forger);
  };
  // What happens beside the upload; `during` returns the connection the phone goes on with.
  struct Case {
    const char* name;
    std::function<void()> beforeRequest;
    std::function<void()> beforeData;
    std::function<int(int)> during;
    std::function<void()> after;
  };
  const Case cases[] = {
      {"a forged request for the phone's file before its data", nullptr, forgeThePhonesFile, nullptr, nullptr},
      {"a forged request for the phone's file half-way, its frame after the file is stored", nullptr, nullptr,
       [&](int fd) {
         forgeThePhonesFile();
         return fd;
       },
       [&] {
         const int forger = Send(kForgedKey, {red});
         EXPECT_TRUE(ClosedByPeer(forger));
         ::close(forger);
       }},
      {"a forged request for the phone's file once it is stored", nullptr, nullptr, nullptr,
       [&] {
         const Json::Value reply = forge(md5, data.size());
         EXPECT_EQ(reply["result"].asInt(), 2);
         EXPECT_EQ(reply["failreason"].asInt(), 2);
       }},
      {"a forged size of 1 while the phone's file waits half-sent", nullptr, nullptr,
       [&](int fd) {
         ::close(fd);
         EXPECT_TRUE(StoppedAt(half, kKey, before));
         EXPECT_EQ(forge(md5, 1)["result"].asInt(), 1);
         EXPECT_EQ(Request(name, data.size(), md5)["startposition"].asUInt64(), half);
         return Connect();
       },
       nullptr},
      {"another photo of the same name at once", nullptr, nullptr,
       [&](int fd) {
         EXPECT_EQ(Request(name, other.size(), otherMd5, kOtherKey)["result"].asInt(), 1);
         otherConnection = Send(kOtherKey, {other.substr(0, 1000)});
         EXPECT_TRUE(ReceivedReaches(1000, kOtherKey));
         return fd;
       },
       [&] {
         loopback::SendAll(otherConnection, Frame(kOtherKey, other.substr(1000)));
         EXPECT_TRUE(Stored("黑板_" + otherMd5 + ".jpg", other, kOtherKey, otherConnection, before));
       }},
      {"a frame of the old connection after the phone asked again", nullptr, nullptr,
       [&](int fd) {
         EXPECT_EQ(Request(name, data.size(), md5)["startposition"].asUInt64(), half);
         loopback::SendAll(fd, Frame(kKey, red));
         EXPECT_TRUE(ClosedByPeer(fd));
         ::close(fd);
         EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey)->GetReceived(), half);
         return Connect();
       },
       nullptr},
      {"21,000 forged requests before the phone's",
       [&] {
         const std::size_t descriptors = Entries("/proc/self/fd");
         Json::Value request;
         request["act"] = 12;
         request["cmd"] = 1;
         request["filesize"] = 14000000;
         request["md5"] = md5;
         for (int i = 0; i < 21000; ++i) {
           request["filename"] = "伪造" + std::to_string(i) + ".jpg";
           request["uuid"] = std::to_string(i);
           FileTransferProtocolHandler::GetInstance()->ProcessJsonPacket(Packet(request));
         }
         EXPECT_EQ(FileTransferRegistry::GetInstance()->Count(true), FileTransferRegistry::kDatagramTransfers);
         EXPECT_EQ(DigestThreads(), 0u) << "a waiting transfer holds a thread";
         EXPECT_EQ(Entries("/proc/self/fd"), descriptors) << "a waiting transfer holds a descriptor";
         EXPECT_EQ(Entries(folder_), FileTransferRegistry::kDatagramTransfers);
       },
       nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    before = SentCount();
    if (c.beforeRequest) {
      c.beforeRequest();
    }
    const Json::Value reply = Request(name, data.size(), md5);
    ASSERT_EQ(reply["result"].asInt(), 1);
    ASSERT_EQ(reply["startposition"].asUInt64(), 0u);
    if (c.beforeData) {
      c.beforeData();
    }
    int fd = Send(kKey, {data.substr(0, half)});
    ASSERT_TRUE(ReceivedReaches(half));
    if (c.during) {
      fd = c.during(fd);
    }
    loopback::SendAll(fd, Frame(kKey, data.substr(half)));
    EXPECT_TRUE(Stored(stored, data, kKey, fd, before));
    if (c.after) {
      c.after();
    }
    EXPECT_EQ(MD5(ReadFile(folder_ / stored)).ToString(), md5) << "the stored file changed";
    const std::vector<Sent> sent = SentMessages();
    std::size_t told = 0;
    for (std::size_t i = before; i < sent.size(); ++i) {
      told += sent[i].json["uuid"].asString() == kKey && sent[i].json["cmd"].asInt() == 4 ? 1 : 0;
    }
    EXPECT_EQ(told, 1u) << "the phone was told of its file more than once";
    // The next row starts afresh.
    FileTransferRegistry::GetInstance()->CloseAll();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

// A transfer whose connection never comes is taken out after the bound, with what it made: a file
// that holds nothing stored is removed, one that holds bytes of the phone's keeps them for the
// phone's next request.
TEST_F(FileServerTest, ATransferNoConnectionWritesIsTakenOutAfterTheBound) {
  FileTransferRegistry* registry = FileTransferRegistry::GetInstance();
  const std::string data = RandomBytes(3000, 23);
  const std::string md5 = MD5(data).ToString();
  struct Case {
    const char* name;
    uint64_t written;  // by a connection before it ended unseen and the phone asked again
    bool kept;
  };
  const Case cases[] = {
      {"never written", 0, false},
      {"written, then asked for again", 1200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = SentCount();
    ASSERT_EQ(Request("等待.bin", data.size(), md5)["result"].asInt(), 1);
    int fd = -1;
    if (c.written > 0) {
      fd = Send(kKey, {data.substr(0, c.written)});
      ASSERT_TRUE(ReceivedReaches(c.written));
      ASSERT_EQ(Request("等待.bin", data.size(), md5)["startposition"].asUInt64(), c.written);
    }
    const auto now = FileTransfer::Clock::now();
    registry->TakeOutWaiting(now + FileTransferRegistry::kWaitLimit - std::chrono::seconds(5));
    ASSERT_NE(registry->Find(kKey), nullptr) << "taken out before the bound";
    registry->TakeOutWaiting(now + FileTransferRegistry::kWaitLimit + std::chrono::seconds(5));
    EXPECT_EQ(registry->Find(kKey), nullptr);
    EXPECT_EQ(fs::exists(Part("等待.bin", md5, data.size(), ".tmp")), c.kept);
    if (c.kept) {
      EXPECT_EQ(ReadFile(Part("等待.bin", md5, data.size(), ".config")), LittleEndian(c.written));
    }
    if (fd >= 0) {
      ::close(fd);
    }
    const Json::Value again = Request("等待.bin", data.size(), md5);
    ASSERT_EQ(again["result"].asInt(), 1);
    EXPECT_TRUE(Stored("等待_" + md5 + ".bin", data, kKey,
                       Send(kKey, {data.substr(again["startposition"].asUInt64())}), before));
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

// The phone sends a few files at once: requests beyond the places are answered "not prepared", those
// in datagrams within places of their own, and a place comes back when its transfer ends.
TEST_F(FileServerTest, TransfersAtOnceAreBoundedAndDatagramsHaveTheirOwnPlaces) {
  const std::string md5(32, 'c');
  const auto request = [&](int n, bool datagram) {
    return Request((datagram ? "数据报" : "连接") + std::to_string(n) + ".bin", 100, md5,
                   std::string(31, datagram ? 'd' : 'k') + char('a' + n), datagram);
  };
  for (std::size_t n = 0; n < FileTransferRegistry::kDatagramTransfers; ++n) {
    EXPECT_EQ(request(static_cast<int>(n), true)["result"].asInt(), 1);
  }
  const Json::Value refused = request(20, true);
  EXPECT_EQ(refused["result"].asInt(), 2);
  EXPECT_EQ(refused["failreason"].asInt(), 1);
  for (std::size_t n = 0; n < FileTransferRegistry::kConnectionTransfers; ++n) {
    EXPECT_EQ(request(static_cast<int>(n), false)["result"].asInt(), 1) << "the datagrams took a connection's place";
  }
  EXPECT_EQ(request(20, false)["result"].asInt(), 2);
  const std::string first = std::string(31, 'k') + 'a';
  const int fd = Send(first, {std::string(50, 'x')});
  ASSERT_TRUE(ReceivedReaches(50, first));
  ::close(fd);
  EXPECT_TRUE(StoppedAt(50, first));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return FileTransferRegistry::GetInstance()->Find(first) == nullptr; }));
  EXPECT_EQ(request(20, false)["result"].asInt(), 1);
}

// Connections beyond the limits are reset as they come; those kept are served, and their places
// come free as they close.
TEST_F(FileServerTest, ConnectionsPastTheLimitsAreRefusedAndThePlacesComeBack) {
  struct Case {
    const char* name;
    std::size_t perAddress;
    std::size_t total;
    std::size_t kept;
  };
  const Case cases[] = {
      {"bounded by address", 2, 5, 2},
      {"bounded in all", 4, 3, 3},
  };
  for (const Case& c : cases) {
    Serve({c.perAddress, c.total, std::chrono::seconds(60)});
    std::vector<int> held;
    for (std::size_t n = 0; n < c.kept; ++n) {
      held.push_back(Connect());
    }
    ASSERT_TRUE(corvane::test::PollUntil([&] { return server_->OpenConnections() == c.kept; })) << c.name;
    const int refused = Connect();
    EXPECT_TRUE(ClosedByPeer(refused)) << c.name;
    ::close(refused);
    EXPECT_EQ(server_->OpenConnections(), c.kept) << c.name;
    for (const int fd : held) {
      ::close(fd);
    }
    ASSERT_TRUE(corvane::test::PollUntil([&] { return server_->OpenConnections() == 0; })) << c.name;
  }
  // A place that came free serves a transfer.
  const std::string data = RandomBytes(700, 10);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("p.bin", data.size(), md5)["result"].asInt(), 1);
  EXPECT_TRUE(Stored("p_" + md5 + ".bin", data, kKey, Send(kKey, {data})));
}

// A connection that sends nothing for the idle limit is closed: before its first head, inside a
// head, or inside a body, whose transfer then keeps its progress.
TEST_F(FileServerTest, ConnectionsThatFallSilentAreClosedAndTheirTransferKeepsItsProgress) {
  Serve({16, 64, std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
  const std::string data = RandomBytes(1000, 11);
  ASSERT_EQ(Request("i.bin", data.size(), MD5(data).ToString())["result"].asInt(), 1);
  const std::vector<uint8_t> frame = Frame(kKey, data);
  struct Case {
    const char* name;
    std::size_t sent;  // bytes of the frame sent before the silence
  };
  const Case cases[] = {
      {"nothing sent", 0},
      {"half a head", 20},
  };
  for (const Case& c : cases) {
    const int fd = Connect();
    loopback::SendAll(fd, std::vector<uint8_t>(frame.begin(), frame.begin() + c.sent));
    EXPECT_TRUE(ClosedByPeer(fd)) << c.name;
    ::close(fd);
  }
  EXPECT_EQ(SentCount(), 1u) << "a transfer was closed by a connection that never named it";
  const int fd = Connect();
  loopback::SendAll(fd, std::vector<uint8_t>(frame.begin(), frame.begin() + 36 + 250));
  EXPECT_TRUE(ClosedByPeer(fd)) << "half a body";
  ::close(fd);
  EXPECT_TRUE(StoppedAt(250));
  ASSERT_TRUE(corvane::test::PollUntil([&] { return server_->OpenConnections() == 0; }));
}

// Connections from the phone's address that send nothing, or a byte at a time, before or after a
// head of the phone's transfer, hold no place for long: a trickle is no progress. Once they are gone
// the phone's own upload is served.
TEST_F(FileServerTest, SilentAndTricklingConnectionsGiveTheirPlacesUpAndThePhoneUploads) {
  const auto limit = std::chrono::milliseconds(500);
  Serve({16, 64, limit, limit});
  const std::string data = RandomBytes(3000, 12);
  const std::string md5 = MD5(data).ToString();
  ASSERT_EQ(Request("涓流.bin", data.size(), md5)["result"].asInt(), 1);
  const std::vector<uint8_t> frame = Frame(kKey, data);
  std::vector<int> silent;
  std::vector<int> trickling;
  for (int i = 0; i < 16; ++i) {
    (i < 6 ? silent : trickling).push_back(Connect());
  }
  // Half the trickles name another transfer of the phone's and trickle its body; the others
  // trickle a head.
  constexpr const char* kOtherKey = "fedcba9876543210fedcba9876543210";
  ASSERT_EQ(Request("旁边.bin", 100000, MD5(std::string(100000, 'x')).ToString(), kOtherKey)["result"].asInt(), 1);
  const std::vector<uint8_t> other = Frame(kOtherKey, "", 36 + 100000);
  for (std::size_t i = 0; i < trickling.size(); i += 2) {
    loopback::SendAll(trickling[i], other);
  }
  // A byte each a fifth of the limit, until the server has closed every connection (or long after
  // it should have).
  const auto end = std::chrono::steady_clock::now() + 20 * limit;
  bool allClosed = false;
  for (std::size_t sent = 0; !allClosed && std::chrono::steady_clock::now() < end; ++sent) {
    std::this_thread::sleep_for(limit / 5);
    for (std::size_t i = 0; i < trickling.size(); ++i) {
      const uint8_t byte = i % 2 == 0 ? 'x' : frame[sent % 36];
      ::send(trickling[i], &byte, 1, MSG_NOSIGNAL);
    }
    allClosed = server_->OpenConnections() == 0;
  }
  EXPECT_TRUE(allClosed) << "trickling connections keep their places";
  for (const int fd : silent) {
    EXPECT_TRUE(ClosedByPeer(fd)) << "a silent connection stays";
    ::close(fd);
  }
  for (const int fd : trickling) {
    EXPECT_TRUE(ClosedByPeer(fd)) << "a trickling connection stays";
    ::close(fd);
  }
  const Json::Value resumed = Request("涓流.bin", data.size(), md5);
  ASSERT_EQ(resumed["result"].asInt(), 1);
  const uint64_t from = resumed["startposition"].asUInt64();
  EXPECT_TRUE(Stored("涓流_" + md5 + ".bin", data, kKey, Send(kKey, {data.substr(from)})));
}

TEST_F(FileServerTest, CloseAllKeepsTheProgressOfEveryOpenTransfer) {
  const std::string data = RandomBytes(4000, 6);
  ASSERT_EQ(Request("c.bin", data.size(), MD5(data).ToString())["result"].asInt(), 1);
  const int fd = Send(kKey, {data.substr(0, 1500)});
  ASSERT_TRUE(ReceivedReaches(1500));
  FileTransferRegistry::GetInstance()->CloseAll();
  EXPECT_TRUE(StoppedAt(1500));
  EXPECT_EQ(FileTransferRegistry::GetInstance()->Find(kKey), nullptr);
  ::close(fd);
}

}  // namespace
