#include "service/devices/DeviceToolSetup.h"

#include <sys/utsname.h>

#include "core/utils/CommonUtils.h"
#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "service/devices/DeviceTool.h"

void DeviceToolSetup::Apply() {
  utsname names{};
  const std::string machine = ::uname(&names) == 0 ? names.machine : "";
  const std::string tool = DeviceTool::DevtoolPathFor(CommonUtils::GetModuleDirectory(), machine);
  std::string table = GlobalConfig::Read("DeviceTable", "");
  if (!table.empty() && table[0] != '/') {
    CLOG(WARNING) << "DeviceTable is not an absolute path; the present devices are used";
    table.clear();
  }
  DeviceTool::Configure(tool, table);
  CLOG(INFO) << "device tool " << tool << (table.empty() ? "" : ", simulated device table " + table);
}
