// The phone's video stream on TCP 7994 (every unit handed to the video display, key frames
// flagged, lengths bounded, strangers refused) and the recording receiver (announcement, raw
// file, remux into MP4 by ffmpeg, final name, failures that keep the data).
#include <arpa/inet.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "phone/features/netmgr/RecordingFile.h"
#include "phone/features/netmgr/StreamUnit.h"
#include "phone/features/netmgr/ZLNetworkManager.h"
#include "phone/tests/FileLinkFixture.h"
#include "phone/tests/H264TestStream.h"
#include "phone/tests/LoopbackPeer.h"

namespace fs = std::filesystem;

namespace {

// The phone and the PC of these cases: 127.0.0.1 (the fixture's kPhoneIp).
const Ipv4Address kRecordingLoopback(INADDR_LOOPBACK);

// Takes the stream's units in place of the player.
class RecordingDisplay {
 public:
  struct Unit {
    std::vector<uint8_t> bytes;
    bool keyFrame;
  };

  int PushStreamPacket(std::vector<uint8_t> packet, bool keyFrame) {
    std::lock_guard<std::mutex> lock(mutex_);
    units_.push_back({std::move(packet), keyFrame});
    changed_.notify_all();
    return accept ? 1 : 0;
  }

  bool WaitForUnits(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return units_.size() >= count; });
  }
  std::vector<Unit> Units() {
    std::lock_guard<std::mutex> lock(mutex_);
    return units_;
  }

  std::atomic<bool> accept{true};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Unit> units_;
};

std::vector<uint8_t> FrameHead(uint32_t length) {
  return {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
          static_cast<uint8_t>(length)};
}

class VideoStreamServerTest : public FileLinkFixture {
 protected:
  void SetUp() override {
    FileLinkFixture::SetUp();
    display_ = std::make_shared<RecordingDisplay>();
    manager_->SetStreamSink([display = display_](std::vector<uint8_t> unit, bool keyFrame) {
      return display->PushStreamPacket(std::move(unit), keyFrame);
    });
    ASSERT_EQ(manager_->StartVideoStreamServer(0), 0);
  }

  void TearDown() override {
    manager_->StopVideoStreamServer();
    EXPECT_TRUE(manager_->WaitVideoStreamServerEnded(20000));
    manager_->SetStreamSink(nullptr);
    FileLinkFixture::TearDown();
  }

  int Connect() { return loopback::ConnectTcp(manager_->VideoStreamPort()); }

  ZLNetworkManager* manager_ = ZLNetworkManager::GetInstance();
  std::shared_ptr<RecordingDisplay> display_;
};

TEST_F(VideoStreamServerTest, EveryUnitOfAnH264StreamReachesTheDisplayWithKeyFramesFlagged) {
  const std::vector<std::vector<uint8_t>> units = h264test::SplitUnits(h264test::MakeStream());
  ASSERT_GT(units.size(), static_cast<std::size_t>(h264test::kFrames));
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  for (const auto& unit : units) {
    loopback::SendAll(fd, h264test::Frame(unit));
  }
  ASSERT_TRUE(display_->WaitForUnits(units.size()));
  ::close(fd);
  const auto received = display_->Units();
  ASSERT_EQ(received.size(), units.size());
  int keyFrames = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(received[i].bytes, units[i]) << "unit " << i;
    EXPECT_EQ(received[i].keyFrame, h264test::IsIdr(units[i])) << "unit " << i;
    keyFrames += received[i].keyFrame ? 1 : 0;
  }
  EXPECT_EQ(keyFrames, 3);  // one every 10 of 30 frames
}

TEST_F(VideoStreamServerTest, UnitsOfEveryKindAndSize) {
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  loopback::SendAll(fd, FrameHead(0));                                  // empty unit
  loopback::SendAll(fd, h264test::Frame({0, 0, 0, 1, 0x41, 0x9A}));    // not a key frame
  loopback::SendAll(fd, h264test::Frame({0xFF, 0xF1, 0x50}));          // audio
  // A unit split over many small writes arrives whole.
  const std::vector<uint8_t> idr = h264test::Frame({0, 0, 0, 1, 0x65, 0x88, 0x84});
  for (const uint8_t byte : idr) {
    loopback::SendAll(fd, {byte});
  }
  ASSERT_TRUE(display_->WaitForUnits(4));
  const auto units = display_->Units();
  EXPECT_TRUE(units[0].bytes.empty());
  EXPECT_FALSE(units[1].keyFrame);
  EXPECT_FALSE(units[2].keyFrame);
  EXPECT_TRUE(units[3].keyFrame);
  EXPECT_EQ(units[3].bytes.size(), 7u);
  ::close(fd);
}

TEST_F(VideoStreamServerTest, AnOverlongLengthClosesTheStreamBeforeAnythingIsAllocated) {
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  loopback::SendAll(fd, FrameHead(StreamUnit::kMaxLength + 1));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_TRUE(display_->Units().empty());
}

TEST_F(VideoStreamServerTest, AStrangersConnectionIsClosedUnread) {
  SetClientIp("10.1.2.3");
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  loopback::SendAll(fd, h264test::Frame({0, 0, 0, 1, 0x65}));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_TRUE(display_->Units().empty());
}

// Anyone may put the phone's address on a connection: the port serves so many at once and resets
// the rest; one that sends nothing for the idle limit ends, and the stream after it is shown.
TEST_F(VideoStreamServerTest, ConnectionsPastTheLimitAreResetAndSilentOnesEnd) {
  manager_->SetIdleLimitForTesting(std::chrono::seconds(3));
  ExpectPlacesThenIdleEnd([this] { return Connect(); }, ZLNetworkManager::kStreamConnections);
  manager_->SetIdleLimitForTesting(ZLNetworkManager::kIdleLimit);
  const int fd = Connect();
  loopback::SendAll(fd, h264test::Frame({0, 0, 0, 1, 0x65, 0x88}));
  EXPECT_TRUE(display_->WaitForUnits(1));
  ::close(fd);
}

TEST_F(VideoStreamServerTest, AStoppedDisplayEndsTheStream) {
  display_->accept = false;
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  loopback::SendAll(fd, h264test::Frame({0, 0, 0, 1, 0x41}));
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
}

TEST_F(VideoStreamServerTest, StopWithoutAPhoneEndsTheServerAtOnceAndFreesThePort) {
  const uint16_t port = manager_->VideoStreamPort();
  manager_->StopVideoStreamServer();
  EXPECT_TRUE(manager_->WaitVideoStreamServerEnded(5000));
  EXPECT_EQ(loopback::ConnectTcp(port), -1);
  ASSERT_EQ(manager_->StartVideoStreamServer(port), 0);  // restarted on the same port
  const int fd = Connect();
  ASSERT_GE(fd, 0);
  loopback::SendAll(fd, h264test::Frame({0, 0, 0, 1, 0x41}));
  EXPECT_TRUE(display_->WaitForUnits(1));
  ::close(fd);
}

TEST(RecordingFileTest, NamesFromTheLocalTimeWithASuffixForASecondRecordingInTheSameSecond) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 2;
  EXPECT_EQ(RecordingFile::BaseName(t), "202435_972");
  const fs::path folder = fs::path(corvane::test::TestRoot()) / "rec";
  fs::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    fs::path path;
    const int fd = RecordingFile::CreateRaw(folder, t, path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    names.push_back(path.filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"202435_972.h264", "202435_972_2.h264", "202435_972_3.h264"}));
  // A remuxed recording of that second also takes its name.
  std::ofstream(folder / "202435_972_4.mp4") << "x";
  fs::path path;
  const int fd = RecordingFile::CreateRaw(folder, t, path);
  ::close(fd);
  EXPECT_EQ(path.filename(), "202435_972_5.h264");
}

class RecordingReceiverTest : public FileLinkFixture {
 protected:
  void SetUp() override {
    FileLinkFixture::SetUp();
    manager_->SetRecordFolderSource([] { return RecordFolder(); });
  }

  void TearDown() override {
    manager_->SetRecordFolderSource(nullptr);
    manager_->SetRecordingSaveWaitForTesting(ZLNetworkManager::kRecordingSaveWaitMs);
    FileLinkFixture::TearDown();
  }

  // For a stop that must find nothing saved: its wait runs out, and only its end is under test.
  void ShortenTheStopsWait() { manager_->SetRecordingSaveWaitForTesting(1000); }

  static fs::path RecordFolder() { return ReceiveRoot() / kGuid / "record"; }

  // Starts the receiver and returns the announced port (0 when none came).
  uint16_t Start() {
    const std::size_t from = SentCount();
    if (manager_->StartRecordingReceiver(kRecordingLoopback, kRecordingLoopback) != 0) {
      return 0;
    }
    Sent announcement;
    if (!WaitFor(7, 24, announcement, from)) {
      return 0;
    }
    EXPECT_EQ(announcement.destination, kPhoneIp);
    return static_cast<uint16_t>(announcement.json["port"].asUInt());
  }

  void Stream(uint16_t port, const std::vector<std::vector<uint8_t>>& units) {
    const int fd = loopback::ConnectTcp(port);
    ASSERT_GE(fd, 0);
    for (const auto& unit : units) {
      loopback::SendAll(fd, h264test::Frame(unit));
    }
    ::close(fd);
  }

  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RecordFolder())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ZLNetworkManager* manager_ = ZLNetworkManager::GetInstance();
};

TEST_F(RecordingReceiverTest, ARecordingBecomesAnMp4UnderItsFinalNameAndTheRawStreamIsGone) {
  const std::vector<std::vector<uint8_t>> units = h264test::SplitUnits(h264test::MakeStream());
  ASSERT_FALSE(units.empty());
  const uint16_t port = Start();
  ASSERT_NE(port, 0);
  Stream(port, units);
  ASSERT_TRUE(manager_->StopRecordingReceiver("lesson.mp4"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"lesson.mp4"});
  EXPECT_EQ(h264test::ProbeVideo(RecordFolder() / "lesson.mp4"), "h264," + std::to_string(h264test::kFrames));
  // Moved once: a second stop has nothing of its own to move.
  EXPECT_FALSE(manager_->StopRecordingReceiver("again.mp4"));
  EXPECT_TRUE(fs::exists(RecordFolder() / "lesson.mp4"));
}

TEST_F(RecordingReceiverTest, AStreamThatCannotBeRemuxedIsKeptRawAndTheStopReportsFailure) {
  const uint16_t port = Start();
  ASSERT_NE(port, 0);
  Stream(port, {{'n', 'o', 't', ' ', 'v', 'i', 'd', 'e', 'o'}});
  EXPECT_FALSE(manager_->StopRecordingReceiver("lesson.mp4"));
  const auto entries = FolderEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(fs::path(entries[0]).extension(), ".h264");
  EXPECT_EQ(ReadFile(RecordFolder() / entries[0]), "not video");
}

TEST_F(RecordingReceiverTest, AStopWithoutANewRecordingMovesNothingOfAnEarlierOne) {
  const std::vector<std::vector<uint8_t>> units = h264test::SplitUnits(h264test::MakeStream());
  uint16_t port = Start();
  ASSERT_NE(port, 0);
  Stream(port, units);
  ASSERT_TRUE(manager_->StopRecordingReceiver("first.mp4"));
  port = Start();
  ASSERT_NE(port, 0);
  ShortenTheStopsWait();
  EXPECT_FALSE(manager_->StopRecordingReceiver("second.mp4"));  // the phone never connected
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"first.mp4"});
}

TEST_F(RecordingReceiverTest, FinalNamesThatAreNotPlainFileNamesAreRefused) {
  const uint16_t port = Start();
  ASSERT_NE(port, 0);
  Stream(port, h264test::SplitUnits(h264test::MakeStream()));
  for (const std::string name : {"../escape.mp4", "/tmp/x.mp4", "", "a/b.mp4", "..", "\xE8\xAF\xBE\xFF.mp4"}) {
    EXPECT_FALSE(manager_->StopRecordingReceiver(name)) << name;
  }
  const auto entries = FolderEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(fs::path(entries[0]).extension(), ".mp4");
  EXPECT_FALSE(fs::exists(RecordFolder().parent_path() / "escape.mp4"));
  EXPECT_TRUE(manager_->StopRecordingReceiver("课堂录像.mp4"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"课堂录像.mp4"});
}

TEST_F(RecordingReceiverTest, OnlyTheLoggedInPhoneMayConnect) {
  SetClientIp("10.1.2.3");
  // The phone's address the receiver was started for is 127.0.0.1, but the logged-in phone is not.
  const std::size_t from = SentCount();
  ASSERT_EQ(manager_->StartRecordingReceiver(kRecordingLoopback, kRecordingLoopback), 0);
  Sent announcement;
  ASSERT_TRUE(WaitFor(7, 24, announcement, from));
  const int fd = loopback::ConnectTcp(static_cast<uint16_t>(announcement.json["port"].asUInt()));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(ClosedByPeer(fd));
  ::close(fd);
  EXPECT_FALSE(fs::exists(RecordFolder()) && !FolderEntries().empty());
  ShortenTheStopsWait();
  manager_->StopRecordingReceiver("x.mp4");
}

}  // namespace

namespace {

TEST(ProbeDataTest, SendsTheBlocksOfZerosAndFailsWithoutAListener) {
  uint16_t port = 0;
  const int listener = loopback::ListenTcp(port);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = loopback::AcceptAndReadAll(listener); });
  EXPECT_EQ(ZLNetworkManager::GetInstance()->SendProbeData(5, kRecordingLoopback, port, kRecordingLoopback), 0);
  reader.join();
  EXPECT_EQ(received, std::vector<uint8_t>(5 * 1024, 0));
  ::close(listener);
  EXPECT_EQ(ZLNetworkManager::GetInstance()->SendProbeData(1, kRecordingLoopback, port, kRecordingLoopback), -1);
  // No address at all.
  EXPECT_EQ(ZLNetworkManager::GetInstance()->SendProbeData(1, Ipv4Address(), port, kRecordingLoopback), -1);
}

}  // namespace
