#pragma once

#include <string>
#include <vector>

namespace platform {

// The display devices of the machine as the kernel's DRM subsystem lists them: one
// class/drm/card<N> folder in sysfs per device, its device/driver link naming the kernel driver
// that drives it (i915, amdgpu, virtio_gpu, qxl, bochs-drm, ast, ...). Linux has no basic display
// driver beside the vendors' ones: a card with a bound driver can draw. Any thread may call; tests
// may read a look-alike tree instead of /sys.
class DisplayAdapters {
 public:
  // The drivers bound to DRM cards, one entry per card ("card0: i915"); empty when there is no
  // card, none has a driver or the folder cannot be read.
  static std::vector<std::string> DrmDrivers();
  // The folder that stands for /sys; an empty text brings the real one back.
  static void SetSysfsRootForTesting(const std::string& root);
};

}  // namespace platform
