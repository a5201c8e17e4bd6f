#pragma once

#include <mutex>
#include <string>

// The PC's identity text: MD5 over the processor id and the fixed disk's serial. One instance
// (Singleton<MachineCode>), loaded once at start-up and fixed afterwards; every call may come from
// any thread, the lock serialises the load and the reads.
class MachineCode {
 public:
  // Computes the processor hash and the machine code anew.
  void LoadMachineCode();
  // Loads unless a load already ran.
  void LoadOnce();
  // 32 upper-case hexadecimal digits; empty before the load.
  std::string GetMachineCode();
  // The fixed disk's serial with each character pair swapped, trimmed; empty when there is none.
  static std::string GetDiskId();

 private:
  // Sets the processor hash; false when no processor id was found (the hash is then that of
  // "unkown"). Runs under the lock.
  bool LoadCpuId();
  void LoadLocked();
  static void SwapCharacterPairs(std::string& text);

  std::mutex mutex_;
  std::string machineCode_;
  std::string cpuHash_;
};
