// The NetworkManager backend against stand-ins for nmcli and nft that record their command lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/softap/NetworkManagerSoftAp.h"
#include "platform/softap/SoftApLibrary.h"
#include "tests/support/TestRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "Sesame-0pen!";

// Behaviour comes from the environment the library passes on: FAKE_NM_RADIO(_EXIT), FAKE_NM_DEVICES,
// FAKE_NM_AP, FAKE_NM_UP_EXIT, FAKE_NM_HANG; "active" in the folder lists the active profiles.
constexpr char kFakeNmcli[] = R"(#!/bin/sh
d="$FAKE_NM_DIR"
printf '%s\n' "$*" >> "$d/calls"
case "$*" in
  "-t radio wifi")
    if [ -n "$FAKE_NM_HANG" ]; then echo $$ > "$d/hung.pid"; exec sleep 60; fi
    echo "$FAKE_NM_RADIO"; exit "${FAKE_NM_RADIO_EXIT:-0}" ;;
  "-t -f DEVICE,TYPE,STATE device status") printf "$FAKE_NM_DEVICES" ;;
  "-t -f WIFI-PROPERTIES.AP device show "*) echo "WIFI-PROPERTIES.AP:$FAKE_NM_AP" ;;
  "connection up "*)
    stat -c %a "$6" > "$d/passwd.mode"; cat "$6" > "$d/passwd.seen"; echo "$6" > "$d/passwd.path"
    exit "${FAKE_NM_UP_EXIT:-0}" ;;
  "connection down "*) exit "${FAKE_NM_DOWN_EXIT:-0}" ;;
  "-t -f NAME connection show --active") cat "$d/active" 2>/dev/null ;;
esac
exit 0
)";

constexpr char kFakeNft[] = R"(#!/bin/sh
d="$FAKE_NM_DIR"
printf 'nft %s\n' "$*" >> "$d/calls"
if [ "$1" = "-f" ]; then cat "$2" > "$d/ruleset"; exit "${FAKE_NFT_EXIT:-0}"; fi
exit 0
)";

std::atomic<int> g_stops{0};
void CountStop() { ++g_stops; }

std::string Read(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteProgram(const std::string& path, const char* text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

class NetworkManagerSoftApTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = corvane::test::CaseFolder() + "/nm";
    fs::create_directories(folder_);
    WriteProgram(folder_ + "/nmcli", kFakeNmcli);
    WriteProgram(folder_ + "/nft", kFakeNft);
    ::setenv("FAKE_NM_DIR", folder_.c_str(), 1);
    ::setenv("FAKE_NM_RADIO", "enabled", 1);
    ::setenv("FAKE_NM_DEVICES", "eth0:ethernet:connected\\nwlan0:wifi:disconnected\\n", 1);
    ::setenv("FAKE_NM_AP", "yes", 1);
    platform::SoftApLibrary::Configure(Settings());
    g_stops = 0;
    CS_AP_RegisterSoftAPCallBack(&CountStop);
    CS_AP_Init("/logs");
  }
  void TearDown() override { CS_AP_UnInit(); }

  platform::SoftApSettings Settings() const {
    platform::SoftApSettings settings;
    settings.nmcliPath = folder_ + "/nmcli";
    settings.nftPath = folder_ + "/nft";
    return settings;
  }

  std::string Calls() { return Read(folder_ + "/calls"); }
  bool Called(const std::string& line) { return Calls().find(line + "\n") != std::string::npos; }

  std::string folder_;
};

TEST_F(NetworkManagerSoftApTest, AStartMakesAnUnroutedWpa2HotspotWithThePasswordOnlyInAPrivateFile) {
  CS_AP_DisableICS();
  ASSERT_EQ(CS_AP_Run("Room 12", kPassword), 0);
  EXPECT_EQ(Calls().find(kPassword), std::string::npos) << "the password was on a command line";
  EXPECT_EQ(Read(folder_ + "/passwd.mode"), "600\n");
  EXPECT_EQ(Read(folder_ + "/passwd.seen"), std::string("802-11-wireless-security.psk:") + kPassword + "\n");
  std::string used = Read(folder_ + "/passwd.path");
  used.pop_back();
  EXPECT_FALSE(fs::exists(used)) << "the password file stayed";
  const std::string add = Calls().substr(Calls().find("connection add"));
  for (const char* part : {"ifname wlan0", "ssid Room 12", "802-11-wireless.mode ap", "ipv4.method shared",
                           "key-mgmt wpa-psk", "psk-flags 2", "autoconnect no"}) {
    EXPECT_NE(add.find(part), std::string::npos) << part;
  }
  EXPECT_NE(Read(folder_ + "/ruleset").find("iifname \"wlan0\" drop"), std::string::npos);
  EXPECT_NE(Read(folder_ + "/ruleset").find("oifname \"wlan0\" drop"), std::string::npos);
  // The block is in place before the hotspot comes up.
  EXPECT_LT(Calls().find("nft -f"), Calls().find("connection up"));
}

TEST_F(NetworkManagerSoftApTest, ASharedHotspotIsNotBlocked) {
  CS_AP_EnableICS();
  ASSERT_EQ(CS_AP_Run("room", kPassword), 0);
  EXPECT_EQ(Calls().find("nft -f"), std::string::npos);
}

TEST_F(NetworkManagerSoftApTest, WhatTheMachineLacksGivesItsCodeAndNothingIsBroughtUp) {
  const struct {
    const char* name;
    const char* variable;
    const char* value;
    int code;
  } cases[] = {
      {"radio off", "FAKE_NM_RADIO", "disabled", 1},
      {"NetworkManager does not run", "FAKE_NM_RADIO_EXIT", "8", 3},
      {"nmcli fails otherwise", "FAKE_NM_RADIO_EXIT", "1", -1},
      {"no Wi-Fi device", "FAKE_NM_DEVICES", "eth0:ethernet:connected\\n", 3},
      {"no device at all", "FAKE_NM_DEVICES", "", 3},
      {"Wi-Fi device unavailable", "FAKE_NM_DEVICES", "wlan0:wifi:unavailable\\n", 1},
      {"an interface name that is no name", "FAKE_NM_DEVICES", "wl\\\\:an0:wifi:disconnected\\n", 1},
      {"no access point mode", "FAKE_NM_AP", "no", 3},
      {"forwarding cannot be blocked", "FAKE_NFT_EXIT", "1", -1},
      {"activation fails", "FAKE_NM_UP_EXIT", "4", -1},
  };
  for (const auto& c : cases) {
    const char* before = std::getenv(c.variable);
    const std::string saved = before != nullptr ? before : "";
    ::setenv(c.variable, c.value, 1);
    fs::remove(folder_ + "/calls");
    CS_AP_DisableICS();
    EXPECT_EQ(CS_AP_Run("room", kPassword), c.code) << c.name;
    const std::string calls = Calls();
    if (c.code == 1 || c.code == 3) {
      EXPECT_EQ(calls.find("connection add"), std::string::npos) << c.name;
    }
    // Whatever got made is taken away again.
    const size_t lastUp = calls.rfind("connection up");
    if (lastUp != std::string::npos) {
      EXPECT_NE(calls.find("connection delete id CorvaneHotspot", lastUp), std::string::npos) << c.name;
    }
    ::setenv(c.variable, saved.c_str(), 1);
    if (saved.empty()) {
      ::unsetenv(c.variable);
    }
  }
}

TEST_F(NetworkManagerSoftApTest, AMachineWithoutWiFiIsUnsupportedWhateverItsRadioSays) {
  ::setenv("FAKE_NM_RADIO", "disabled", 1);
  ::setenv("FAKE_NM_DEVICES", "eth0:ethernet:connected\\n", 1);
  EXPECT_EQ(CS_AP_Run("room", kPassword), 3);
  ::setenv("FAKE_NM_DEVICES", "eth0:ethernet:connected\\nwlan0:wifi:unavailable\\n", 1);
  EXPECT_EQ(CS_AP_Run("room", kPassword), 1) << "a Wi-Fi device with its radio off";
}

TEST_F(NetworkManagerSoftApTest, AMachineWithoutNetworkManagerIsUnsupported) {
  CS_AP_UnInit();
  platform::SoftApSettings settings = Settings();
  settings.nmcliPath = folder_ + "/no-nmcli";
  platform::SoftApLibrary::Configure(settings);
  CS_AP_Init("/logs");
  EXPECT_EQ(CS_AP_Run("room", kPassword), 3);
  EXPECT_EQ(Calls().find("connection add"), std::string::npos);
}

TEST_F(NetworkManagerSoftApTest, AStopTakesDownOnlyAHotspotOfOurs) {
  EXPECT_EQ(CS_AP_Stop(), 0);
  EXPECT_EQ(Calls(), "") << "nothing of ours was up, NetworkManager is not asked";
  ASSERT_EQ(CS_AP_Run("room", kPassword), 0);
  EXPECT_EQ(CS_AP_Stop(), 0);
  EXPECT_TRUE(Called("connection down id CorvaneHotspot"));
  EXPECT_TRUE(Called("nft delete table inet corvane_softap"));
  fs::remove(folder_ + "/calls");
  EXPECT_EQ(CS_AP_Stop(), 0);
  EXPECT_EQ(Calls(), "");
}

TEST_F(NetworkManagerSoftApTest, AStopThatLeavesTheHotspotUpFails) {
  ASSERT_EQ(CS_AP_Run("room", kPassword), 0);
  std::ofstream(folder_ + "/active") << "CorvaneHotspot\n";
  ::setenv("FAKE_NM_DOWN_EXIT", "1", 1);
  EXPECT_EQ(CS_AP_Stop(), -1);
  ::setenv("FAKE_NM_DOWN_EXIT", "0", 1);
  EXPECT_EQ(CS_AP_Stop(), 0);
}

TEST_F(NetworkManagerSoftApTest, AHotspotThatGoesDownByItselfIsReportedOnce) {
  // The watcher's looks are under test, not the time between them.
  constexpr long kWatchMs = 100;
  CS_AP_UnInit();
  platform::SoftApSettings settings = Settings();
  settings.watchPeriodMs = kWatchMs;
  platform::SoftApLibrary::Configure(settings);
  CS_AP_Init("/logs");
  std::ofstream(folder_ + "/active") << "Wired connection 1\nCorvaneHotspot\n";
  ASSERT_EQ(CS_AP_Run("room", kPassword), 0);
  std::ofstream(folder_ + "/active") << "Wired connection 1\n";
  for (int i = 0; i < 400 && g_stops == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(g_stops, 1);
  EXPECT_TRUE(Called("nft delete table inet corvane_softap"));
  fs::remove(folder_ + "/calls");
  std::this_thread::sleep_for(std::chrono::milliseconds(kWatchMs * 3));  // three more looks
  EXPECT_EQ(g_stops, 1);
  EXPECT_EQ(CS_AP_Stop(), 0);
  EXPECT_EQ(Calls(), "") << "the watcher looks only while a hotspot of ours is up";
}

TEST_F(NetworkManagerSoftApTest, AHangingNmcliIsKilledAtItsLimit) {
  // The limit's end is under test, not its length.
  CS_AP_UnInit();
  platform::SoftApSettings settings = Settings();
  settings.nmcliTimeoutMs = 1000;
  platform::SoftApLibrary::Configure(settings);
  CS_AP_Init("/logs");
  ::setenv("FAKE_NM_HANG", "1", 1);
  EXPECT_EQ(CS_AP_Run("room", kPassword), -1);
  const int pid = std::stoi(Read(folder_ + "/hung.pid"));
  EXPECT_NE(::kill(pid, 0), 0) << "nmcli still runs";
}

TEST(NetworkManagerDeviceListTest, TheFirstUsableWiFiDeviceIsTaken) {
  const struct {
    const char* status;
    const char* device;
  } cases[] = {
      {"", ""},
      {"wlan0:wifi:disconnected\n", "wlan0"},
      {"eth0:ethernet:connected\nwlp2s0:wifi:connected\n", "wlp2s0"},
      {"wlan0:wifi:unavailable\nwlan1:wifi:disconnected\n", "wlan1"},
      {"wlan0:wifi:unmanaged\n", ""},
      {"p2p-dev-wlan0:wifi-p2p:disconnected\n", ""},
      {"bad\\:name:wifi:disconnected\n", ""},
      {"wlan0 x:wifi:disconnected\n", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::NetworkManagerSoftAp::UsableWiFiDevice(c.status), c.device) << c.status;
  }
}

}  // namespace
