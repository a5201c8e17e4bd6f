#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/netenv/InternetConnectionChecker.h"
#include "core/netenv/NetworkUtils.h"
#include "platform/net/Adapters.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"
#include "tests/support/TestRoot.h"

// The network queries against a real kernel: a fresh network namespace holding one software
// interface with an address and a default route. The checks run in a copy of this test program
// started inside the namespace, which sees the namespace's own sysfs.

namespace {

constexpr const char* kIp = "/usr/sbin/ip";
constexpr const char* kInterface = "cvtest0";
constexpr const char* kPeer = "cvpeer0";
constexpr const char* kPhaseVariable = "CORVANE_NETNS_PHASE";
constexpr const char* kMarkerVariable = "CORVANE_NETNS_MARKER";

int Run(const std::string& program, const std::vector<std::string>& arguments) {
  pid_t pid = 0;
  if (!platform::Process::Start(program, arguments, pid)) {
    return -1;
  }
  int exitCode = -1;
  return platform::Process::Wait(pid, 60000, exitCode) == platform::Process::WaitResult::kExited ? exitCode : -1;
}

int Ip(const std::string& ns, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"-n", ns});
  return Run(kIp, arguments);
}

class Namespace {
 public:
  // Namespace names are machine-wide, and a pid alone is another run's too in another PID namespace.
  Namespace()
      : name_("corvane-netenv-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device()() % 100000)) {
    created_ = Run(kIp, {"netns", "add", name_}) == 0;
  }
  ~Namespace() {
    if (created_) {
      Run(kIp, {"netns", "delete", name_});
    }
  }
  bool created() const { return created_; }
  const std::string& name() const { return name_; }

  // Runs the probe test of this program inside the namespace; true when it ran and passed.
  bool Probe(const std::string& phase) {
    const std::string marker = corvane::test::TestRoot() + "/probe-" + phase;
    setenv(kPhaseVariable, phase.c_str(), 1);
    setenv(kMarkerVariable, marker.c_str(), 1);
    const int exitCode = Run(kIp, {"netns", "exec", name_, platform::KnownFolders::ExecutablePath(),
                                   "--gtest_filter=NetworkNamespaceProbe.*"});
    unsetenv(kPhaseVariable);
    unsetenv(kMarkerVariable);
    return exitCode == 0 && std::ifstream(marker).good();
  }

 private:
  std::string name_;
  bool created_ = false;
};

const platform::Adapter* Find(const std::vector<platform::Adapter>& adapters, const std::string& name) {
  for (const platform::Adapter& adapter : adapters) {
    if (adapter.name == name) {
      return &adapter;
    }
  }
  return nullptr;
}

}  // namespace

TEST(NetworkNamespaceTest, SoftwareInterfaceIsVirtualWiredAndRoutable) {
  if (::geteuid() != 0 || ::access(kIp, X_OK) != 0) {
    GTEST_SKIP() << "needs root and " << kIp << " to make a network namespace";
  }
  Namespace ns;
  ASSERT_TRUE(ns.created()) << "ip netns add failed";
  // A dummy interface where the kernel has the driver, else one end of a veth pair; both are
  // software interfaces without wireless.
  if (Ip(ns.name(), {"link", "add", kInterface, "type", "dummy"}) != 0) {
    ASSERT_EQ(Ip(ns.name(), {"link", "add", kInterface, "type", "veth", "peer", "name", kPeer}), 0);
    ASSERT_EQ(Ip(ns.name(), {"link", "set", kPeer, "up"}), 0);
  }
  ASSERT_EQ(Ip(ns.name(), {"link", "set", kInterface, "up"}), 0);
  EXPECT_TRUE(ns.Probe("unaddressed"));
  ASSERT_EQ(Ip(ns.name(), {"addr", "add", "10.77.0.1/24", "dev", kInterface}), 0);
  EXPECT_TRUE(ns.Probe("unrouted"));

  ASSERT_EQ(Ip(ns.name(), {"route", "add", "default", "via", "10.77.0.2", "dev", kInterface}), 0);
  ASSERT_EQ(Ip(ns.name(), {"link", "set", "lo", "up"}), 0);
  EXPECT_TRUE(ns.Probe("routed"));
}

namespace {

// What the queries tell of the test's interface once it has its address.
void ExpectTheAddressedInterface(const std::vector<platform::Adapter>& adapters, const platform::Adapter& adapter,
                                 bool routed) {
  EXPECT_FALSE(adapter.physical);
  EXPECT_FALSE(adapter.wireless);
  EXPECT_TRUE(adapter.hardwareId.empty());
  EXPECT_EQ(adapter.ipv4Addresses, std::vector<std::string>{"10.77.0.1"});
  EXPECT_EQ(adapter.gateway, routed ? "10.77.0.2" : "");
  EXPECT_EQ(Find(adapters, "lo"), nullptr);

  EXPECT_FALSE(NetworkUtils::HasWirelessAdapters());
  EXPECT_FALSE(NetworkUtils::HasAvailableWirelessNetwork());
  EXPECT_EQ(NetworkUtils::GetConnectedWirelessNetwork(), L"");
  EXPECT_FALSE(NetworkUtils::IsPhysicalAdapterWithGateway("10.77.0.2"));
  std::set<std::string> ids;
  EXPECT_TRUE(GetClassHardwareIds(ids, NetworkAdapterClassGuid()));
  EXPECT_TRUE(ids.empty());
}

}  // namespace

// Runs only inside the namespace, started by the test above.
TEST(NetworkNamespaceProbe, InsideTheNamespace) {
  const char* phase = std::getenv(kPhaseVariable);
  const char* marker = std::getenv(kMarkerVariable);
  if (phase == nullptr || marker == nullptr) {
    GTEST_SKIP() << "started by NetworkNamespaceTest inside its namespace only";
  }
  const auto adapters = platform::Adapters::List();
  const platform::Adapter* adapter = Find(adapters, kInterface);
  ASSERT_NE(adapter, nullptr);
  // A running link with an address is a network the phone can reach, with or without a way on to
  // the Internet; a link without one is none.
  const bool addressed = std::string(phase) != "unaddressed";
  EXPECT_EQ(InternetConnectionChecker().IsLanConnected(), addressed);
  if (addressed) {
    ExpectTheAddressedInterface(adapters, *adapter, std::string(phase) == "routed");
  } else {
    EXPECT_TRUE(adapter->ipv4Addresses.empty());
  }
  if (!::testing::Test::HasFailure()) {
    std::ofstream(marker) << "passed";
  }
}
