#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "core/notify/Singleton.h"
#include "phone/hotspot/FTypeController.h"
#include "phone/hotspot/McuHandler.h"
#include "phone/tests/HotspotTestSupport.h"
#include "platform/mcu/McuManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnProcess.h"

// The panel MCU link against tests/fakes/fake_mcu.py: the frame, the board check, the hotspot
// replies and the switch commands' control timer. The handler and the board check are the
// program's single instances, started once: each case has a process of its own.

using corvane::test::FakeMcu;
using corvane::test::Hex;
using corvane::test::WaitUntil;

namespace {

int appArgc = 1;
char appArg0[] = "mcu-test";
char* appArgv[] = {appArg0, nullptr};

// What the handler emitted, counted on the emitting thread.
struct Emitted {
  std::mutex mutex;
  std::vector<bool> fType;
  std::vector<int> states;
  std::vector<std::pair<std::string, std::string>> infos;
  std::vector<std::string> ips;
  int refusals = 0;

  explicit Emitted(McuHandler* mcu) {
    QObject::connect(mcu, &McuHandler::fTypeNotify, [this](bool isFType) { Add(fType, isFType); });
    QObject::connect(mcu, &McuHandler::hotspotStateNotify, [this](int state) { Add(states, state); });
    QObject::connect(mcu, &McuHandler::hotspotInfoNotify, [this](QString ssid, QString password) {
      Add(infos, std::make_pair(ssid.toStdString(), password.toStdString()));
    });
    QObject::connect(mcu, &McuHandler::ipNotify, [this](QString ip) { Add(ips, ip.toStdString()); });
    QObject::connect(mcu, &McuHandler::controlHotspotFailed, [this] {
      std::lock_guard<std::mutex> lock(mutex);
      ++refusals;
    });
  }
  template <class T, class V>
  void Add(std::vector<T>& list, V value) {
    std::lock_guard<std::mutex> lock(mutex);
    list.push_back(value);
  }
  template <class T>
  std::size_t Size(const std::vector<T>& list) {
    std::lock_guard<std::mutex> lock(mutex);
    return list.size();
  }
};

class McuLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CORVANE_CASE_IN_OWN_PROCESS();
    mcu_ = Singleton<McuHandler>::Instance();
    fake_ = std::make_unique<FakeMcu>(platform::McuManager::SocketPath());
    ASSERT_TRUE(fake_->Ready());
  }
  void TearDown() override {
    if (mcu_ != nullptr) {
      mcu_->SetCloseTimeoutForTesting(McuHandler::kCloseTimeoutSeconds);
    }
  }
  // Starts the link; the fake sees it connect.
  void StartLink() {
    ASSERT_TRUE(mcu_->Startup());
    ASSERT_TRUE(fake_->WaitConnected());
  }

  McuHandler* mcu_ = nullptr;
  std::unique_ptr<FakeMcu> fake_;
};

TEST(McuLinkWithoutMcuTest, NoSocketMeansNoPanelAndNothingSent) {
  CORVANE_CASE_IN_OWN_PROCESS();
  QCoreApplication app(appArgc, appArgv);
  FTypeController* fType = Singleton<FTypeController>::Instance();
  fType->CheckIsFType();
  EXPECT_FALSE(fType->IsFType());
  EXPECT_EQ(fType->GetBoardIp(), 0u);
  EXPECT_FALSE(Singleton<McuHandler>::Instance()->Startup());
}

struct BoardCase {
  const char* name;
  std::string model;
  bool panel;
};

void PrintTo(const BoardCase& value, std::ostream* out) { *out << value.name; }

class BoardModelTest : public McuLinkTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardModelTest, OnlyTheExactModelMakesThePanelAndAsksForItsAddress) {
  QCoreApplication app(appArgc, appArgv);
  Emitted emitted(mcu_);
  FTypeController* fType = Singleton<FTypeController>::Instance();
  fType->CheckIsFType();
  ASSERT_TRUE(fake_->WaitConnected());
  ASSERT_TRUE(fake_->WaitReceived("fb340c00"));
  ASSERT_TRUE(fake_->Packet("34", "0d", Hex(GetParam().model)));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.fType) == 1; }));
  if (!GetParam().panel) {
    EXPECT_EQ(fake_->CountReceived("fb3410", std::chrono::milliseconds(500)), 0u);
    EXPECT_FALSE(fType->IsFType());
    return;
  }
  ASSERT_TRUE(fake_->WaitReceived("fb341000"));
  EXPECT_TRUE(fType->IsFType());
  ASSERT_TRUE(fake_->Packet("34", "11", Hex("192.0.2.1")));
  EXPECT_TRUE(WaitUntil([&] { return fType->GetBoardIp() == ::inet_addr("192.0.2.1"); }));
}

INSTANTIATE_TEST_SUITE_P(Models, BoardModelTest,
                         ::testing::Values(BoardCase{"Exact", "NLTQ572_2G_410", true},
                                           BoardCase{"OtherCase", "nltq572_2G_410", false},
                                           BoardCase{"OneShort", "NLTQ572_2G_41", false},
                                           BoardCase{"OneLong", "NLTQ572_2G_4100", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(McuLinkTest, AnAddressThatIsNoAddressStoresZero) {
  QCoreApplication app(appArgc, appArgv);
  FTypeController* fType = Singleton<FTypeController>::Instance();
  fType->CheckIsFType();
  ASSERT_TRUE(fake_->WaitReceived("fb340c00"));
  ASSERT_TRUE(fake_->Packet("34", "0d", Hex("NLTQ572_2G_410")));
  ASSERT_TRUE(fake_->WaitReceived("fb341000"));
  ASSERT_TRUE(fake_->Packet("34", "11", Hex("192.0.2.1")));
  ASSERT_TRUE(WaitUntil([&] { return fType->GetBoardIp() != 0; }));
  ASSERT_TRUE(fake_->Packet("34", "11", Hex("board")));
  EXPECT_TRUE(WaitUntil([&] { return fType->GetBoardIp() == 0; }));
}

TEST_F(McuLinkTest, AnAnswerBeforeTheEventLoopExistsStillArrives) {
  // Start-up checks the board before the Qt application is made.
  FTypeController* fType = Singleton<FTypeController>::Instance();
  Emitted emitted(mcu_);
  fType->CheckIsFType();
  ASSERT_TRUE(fake_->WaitReceived("fb340c00"));
  ASSERT_TRUE(fake_->Packet("34", "0d", Hex("NLTQ572_2G_410")));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.fType) == 1; }));

  QCoreApplication app(appArgc, appArgv);
  EXPECT_TRUE(WaitUntil([&] { return fType->IsFType(); }));
  EXPECT_TRUE(fake_->WaitReceived("fb341000"));
}

TEST_F(McuLinkTest, HotspotOnAsksForTheBoardsNameAndPassword) {
  Emitted emitted(mcu_);
  StartLink();
  ASSERT_TRUE(fake_->Packet("34", "01", "01"));
  ASSERT_TRUE(fake_->WaitReceived("fb340200"));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.states) == 1; }));
  std::lock_guard<std::mutex> lock(emitted.mutex);
  EXPECT_EQ(emitted.states, std::vector<int>{1});
}

struct InfoCase {
  const char* name;
  std::string data;
  bool taken;
};

void PrintTo(const InfoCase& value, std::ostream* out) { *out << value.name; }

class HotspotInfoTest : public McuLinkTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(HotspotInfoTest, NameAndPasswordAreTakenOnlyWhenBothAreThere) {
  corvane::test::LogCapture log;
  Emitted emitted(mcu_);
  StartLink();
  ASSERT_TRUE(fake_->Packet("34", "03", Hex(GetParam().data)));
  // A state report afterwards: the handler has dealt with the info once it is seen.
  ASSERT_TRUE(fake_->Packet("34", "01", "00"));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.states) == 1; }));
  std::lock_guard<std::mutex> lock(emitted.mutex);
  if (GetParam().taken) {
    ASSERT_EQ(emitted.infos.size(), 1u);
    EXPECT_EQ(emitted.infos[0].first, "Board");
    EXPECT_EQ(emitted.infos[0].second, "pass1234");
  } else {
    EXPECT_TRUE(emitted.infos.empty());
  }
  EXPECT_FALSE(log.Contains("pass1234"));
}

INSTANTIATE_TEST_SUITE_P(Replies, HotspotInfoTest,
                         ::testing::Values(InfoCase{"Both", std::string("Board\0pass1234", 14), true},
                                           InfoCase{"NoZeroByte", "Boardpass1234", false},
                                           InfoCase{"EmptyName", std::string("\0pass1234", 9), false},
                                           InfoCase{"EmptyPassword", std::string("Board\0", 6), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(McuLinkTest, OnlyARefusalWithZeroReportsAFailedSwitch) {
  Emitted emitted(mcu_);
  StartLink();
  mcu_->OpenHotspot();
  ASSERT_TRUE(fake_->WaitReceived("fb3404010001"));
  ASSERT_TRUE(fake_->Packet("34", "05", "01"));
  ASSERT_TRUE(fake_->Packet("34", "05", "00"));
  ASSERT_TRUE(fake_->Packet("34", "01", "00"));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.states) == 1; }));
  std::lock_guard<std::mutex> lock(emitted.mutex);
  EXPECT_EQ(emitted.refusals, 1);
}

TEST_F(McuLinkTest, ACloseWithoutAnswerAsksForTheStateAfterTenSeconds) {
  StartLink();
  // The program's ten seconds, shortened: the question after the time-out is under test.
  mcu_->SetCloseTimeoutForTesting(1);
  mcu_->CloseHotspot();
  ASSERT_TRUE(fake_->WaitReceived("fb3404010000"));
  EXPECT_TRUE(fake_->WaitReceived("fb340000", std::chrono::seconds(20)));
}

TEST_F(McuLinkTest, MalformedPacketsAreDroppedAndTheNextOneWorks) {
  corvane::test::LogCapture log;
  Emitted emitted(mcu_);
  StartLink();
  ASSERT_TRUE(fake_->Raw("fb3401010001"));  // six bytes
  std::string tooLong = "fb34013c00" + std::string(118, '1');  // length byte 60 in a full packet
  ASSERT_TRUE(fake_->Raw(tooLong));
  ASSERT_TRUE(fake_->Raw(std::string(200, 'a')));  // a hundred bytes
  ASSERT_TRUE(fake_->Packet("34", "01", "02"));
  ASSERT_TRUE(WaitUntil([&] { return emitted.Size(emitted.states) >= 1; }));
  std::lock_guard<std::mutex> lock(emitted.mutex);
  EXPECT_EQ(emitted.states, std::vector<int>{2});
  EXPECT_TRUE(log.Contains("dropped"));
}

TEST_F(McuLinkTest, ALostLinkIsOpenedAgainWhenADeviceArrives) {
  platform::McuManager manager;
  std::atomic<int> packets{0};
  manager.SetOnRecvDataCallback([&](const unsigned char*, unsigned) { ++packets; });
  ASSERT_TRUE(manager.Start());
  ASSERT_TRUE(fake_->WaitConnected());
  ASSERT_TRUE(fake_->Close());
  // Until the manager has noticed the loss, an arrival finds the link open and leaves it.
  ASSERT_TRUE(WaitUntil([&] {
    manager.OnAnyHidDevAdd("/dev/hidraw0");
    return fake_->WaitConnected(std::chrono::milliseconds(50));
  }));
  ASSERT_TRUE(fake_->Packet("34", "01", "00"));
  EXPECT_TRUE(WaitUntil([&] { return packets.load() == 1; }));
}

}  // namespace
