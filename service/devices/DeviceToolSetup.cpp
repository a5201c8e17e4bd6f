#include "service/devices/DeviceToolSetup.h"

#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>

#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "service/devices/DeviceTool.h"

void DeviceToolSetup::Apply() {
  utsname names{};
  const std::string machine = ::uname(&names) == 0 ? names.machine : "";
  const std::string tool = DeviceTool::DevtoolPathFor(".", machine);
  std::string table = GlobalConfig::Read("DeviceTable", "");
  if (!table.empty() && table[0] != '/') {
    CLOG(WARNING) << "DeviceTable is not an absolute path; the present devices are used";
    table.clear();
  }
  DeviceTool::Configure(tool, table);
  CLOG(INFO) << "device tool " << DeviceTool::DevtoolPath()
             << (table.empty() ? "" : ", simulated device table " + table);
  const std::string limit = GlobalConfig::Read("DeviceToolRunLimit", "");
  if (!limit.empty()) {
    char* end = nullptr;
    const long ms = std::strtol(limit.c_str(), &end, 10);
    if (*end != '\0' || ms <= 0 || ms > DeviceTool::kRunLimit.count() * 1000) {
      CLOG(WARNING) << "DeviceToolRunLimit is not a number of milliseconds up to the usual limit; it is kept";
      return;
    }
    DeviceTool::SetRunLimit(std::chrono::milliseconds(ms));
    CLOG(INFO) << "a device tool run may take " << ms << " ms";
  }
}
