#pragma once

#include <memory>
#include <string>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/v4l2/V4l2Sysfs.h"
#include "libs/camera/v4l2/V4l2System.h"

// Real cameras through V4L2: capture nodes and their USB interfaces from sysfs, the vendor unit
// through the UVC extension-unit query, properties as V4L2 controls, streams through mapped
// buffers (V4l2Stream). A device's key is its node name ("video0"). Used under CameraLock.
class V4l2Backend : public CameraBackend {
 public:
  V4l2Backend(V4l2System& system, std::string sysfsRoot);

  std::vector<VideoInput> VideoInputs() override;
  std::vector<uint32_t> ExtensionNodes(const std::string& device) override;
  bool XuGet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control, uint8_t* data,
             std::size_t length, XuRequest request) override;
  bool XuSet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control, const uint8_t* data,
             std::size_t length) override;
  PropertyResult GetPropertyRange(const std::string& device, PropertyPage page, int32_t property,
                                  PropertyRange& range) override;
  PropertyResult GetProperty(const std::string& device, PropertyPage page, int32_t property, int32_t& value,
                             int32_t& flags) override;
  PropertyResult SetProperty(const std::string& device, PropertyPage page, int32_t property, int32_t value,
                             int32_t flags) override;
  std::vector<VideoFormat> Formats(const std::string& device) override;
  std::unique_ptr<Stream> StartStream(const std::string& device, const VideoFormat& format) override;
  // The sound cards' capture devices, through ALSA.
  std::vector<std::string> AudioInputs() override;
  std::unique_ptr<AudioStream> StartAudio(const std::string& name) override;
  std::vector<UsbInterface> UsbInterfaces(const std::string& deviceClass) override;

 private:
  // The node opened for one call; closed when it goes.
  class OpenNode {
   public:
    OpenNode(V4l2System& system, const std::string& device);
    ~OpenNode();
    OpenNode(const OpenNode&) = delete;
    OpenNode& operator=(const OpenNode&) = delete;
    bool Ok() const { return fd_ >= 0; }
    bool Ioctl(unsigned long request, void* argument) const;

   private:
    V4l2System& system_;
    int fd_;
  };

  // A device key is a node name and nothing else.
  static bool ValidKey(const std::string& device);
  bool UnitHasGuid(const std::string& device, const UnitGuid& guid, uint32_t node);
  // The control's length as the unit reports it; 0 when the query fails.
  static uint16_t ControlLength(const OpenNode& fd, uint32_t node, uint32_t control);
  static bool GetControl(const OpenNode& fd, uint32_t id, int32_t& value);
  // The discrete frame intervals of one size, in 100-ns units.
  static std::vector<int64_t> FrameIntervals(const OpenNode& fd, uint32_t pixelFormat, uint32_t width,
                                             uint32_t height);

  V4l2System& system_;
  V4l2Sysfs sysfs_;
};
