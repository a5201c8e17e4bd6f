#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Two facts about the machine that steer the update service: whether a restore or freeze program
// runs (then updating other applications is pointless), and the MAC address sent with every cloud
// update query, which the file "VeskUpdate.test" beside the program may set. One process-wide
// object (Instance); its list only grows at start-up, before the serving endpoints start, and every
// call may come from any thread.
class EnvManager {
 public:
  // The test file is read from at most this many bytes; a larger one is ignored.
  static constexpr size_t kMaxTestFileSize = 1024;
  static constexpr size_t kMaxRestoreNames = 256;

  static EnvManager& Instance();

  // `programFolder` holds the test file; Instance() passes the running program's folder.
  explicit EnvManager(std::string programFolder);
  EnvManager(const EnvManager&) = delete;
  EnvManager& operator=(const EnvManager&) = delete;

  // Appends the restore programs that the cloud publishes; false when the document cannot be read.
  bool QueryRestoreSoftwareList();
  // True (and the usage event "VU_Restore_Software_Running") when a listed program runs.
  bool CheckRestoreSotfwareExist();
  bool InitLocalMac();
  // Computed on first use, then kept.
  std::string GetLocalMac();
  std::string ReadTestID();
  std::vector<std::string> RestoreSoftwareList();
  // Appends the names of a restore-list document; false when it is no such document.
  bool AddRestoreSoftwareNames(const std::string& document);

  // The id of another running process with that executable name (case and ".exe" ignored); 0 when
  // none.
  static uint32_t FindProcess(const std::string& name);
  // Connection GUID texts in ascending order.
  static std::set<std::string> ListNetworkConnections();
  // Six "%02X" bytes joined by ":"; empty when the adapter is unknown or its address is no MAC.
  static std::string FormatAdapterMac(const std::string& guid);
  // The first MAC that is no virtual machine's; without one, the last connection's.
  static std::string SelectPhysicalMac();
  static bool IsVirtualMac(const std::string& mac);

 private:
  const std::string programFolder_;
  std::mutex mutex_;
  std::vector<std::string> restoreSoftware_;
  std::string localMac_;
  bool macKnown_ = false;
};
