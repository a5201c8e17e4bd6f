#include "core/identity/MachineCode.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <utility>

#include "core/identity/MD5.h"
#include "platform/hwinfo/DiskInfo.h"
#include "platform/hwinfo/ProcessorInfo.h"
#include "platform/log/Log.h"

namespace {

// The misspelling is part of every identity already stored; it must stay.
constexpr char kUnknownProcessorId[] = "unkown";

}  // namespace

void MachineCode::LoadMachineCode() {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadLocked();
}

void MachineCode::LoadOnce() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cpuHash_.empty()) {
    LoadLocked();
  }
}

std::string MachineCode::GetMachineCode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return machineCode_;
}

std::string MachineCode::GetDiskId() {
  std::string serial;
  if (!platform::DiskInfo::ReadFixedDiskSerial(serial)) {
    CLOG(ERROR) << "WMIQuery initialize failed.";
    return std::string();
  }
  SwapCharacterPairs(serial);
  boost::algorithm::trim(serial);
  return serial;
}

bool MachineCode::LoadCpuId() {
  std::string id;
  const bool found = platform::ProcessorInfo::ReadProcessorId(id);
  cpuHash_ = boost::algorithm::to_upper_copy(MD5(found ? id : std::string(kUnknownProcessorId)).ToString());
  return found;
}

void MachineCode::LoadLocked() {
  CLOG(INFO) << "LoadMachineCode begin.";
  std::string disk = GetDiskId();
  if (LoadCpuId()) {
    // Undoes the swap of GetDiskId: identities stored so far were made from the serial in the
    // order the disk reported it, but only on machines whose processor id could be read.
    SwapCharacterPairs(disk);
  } else {
    CLOG(WARNING) << "LoadCpuId failed.";
  }
  const std::string diskHash = MD5(disk).ToString();
  machineCode_ = boost::algorithm::to_upper_copy(MD5(cpuHash_ + diskHash).ToString());
  CLOG(INFO) << "LoadMachineCode end.";
}

void MachineCode::SwapCharacterPairs(std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    std::swap(text[i], text[i + 1]);
  }
}
