#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the library needs of the cameras below it: the video-input devices, transfers on their
// vendor extension unit, their picture and camera properties, their picture formats and streams,
// and the USB interfaces of a class. Two implementations: V4L2 (real cameras) and a simulated
// camera (CORVANE_CAMERA_SIM). Called under CameraLock only, except a running Stream.
class CameraBackend {
 public:
  // One video-input device. `device` is the backend's own key for it, passed back to every call
  // below; `path` is empty when the device has no readable device path.
  struct VideoInput {
    std::string device;
    std::string friendlyName;
    std::string path;
  };

  using UnitGuid = std::array<uint8_t, 16>;

  // What a transfer asks of a control: its current value, its capabilities, its default.
  enum class XuRequest { Current, Info, Default };

  enum class PropertyPage { Video, Camera };
  enum class PropertyResult { Done, NoInterface, Failed };
  struct PropertyRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 0;
    int32_t defaultValue = 0;
    int32_t flags = 0;
  };

  // One present device interface of a class. `flags` is 1 for an active interface.
  struct UsbInterface {
    std::string path;
    std::string friendlyName;
    std::string hardwareId;
    uint32_t flags = 0;
  };

  // A picture format of a device's capture pin.
  struct VideoFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitCount = 0;
    uint16_t formatCode = 0;  // 0 RGB24, 1 MJPG, 2 YUY2
    std::vector<int64_t> frameIntervals;  // in 100-ns units, the device's preference first
  };

  // A device streaming one format; it stops streaming when it goes. Read by one streaming thread.
  class Stream {
   public:
    enum class Next { Sample, Stopped, Lost };

    virtual ~Stream() = default;
    // Waits for the next sample, which stays valid until the next call. Stopped once Stop was
    // called; Lost when the device went away.
    virtual Next Read(const uint8_t*& data, std::size_t& length) = 0;
    // Any thread: a Read waiting now or later returns Stopped.
    virtual void Stop() = 0;
  };

  // An audio input capturing interleaved signed 16-bit samples; Read gives the next block of them.
  class AudioStream : public Stream {
   public:
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
  };

  virtual ~CameraBackend() = default;

  virtual std::vector<VideoInput> VideoInputs() = 0;

  // The topology nodes of the device that may carry an extension unit.
  virtual std::vector<uint32_t> ExtensionNodes(const std::string& device) = 0;
  // One transfer of `length` bytes with the control of the unit `guid` at `node`; true when done.
  virtual bool XuGet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                     uint8_t* data, std::size_t length, XuRequest request = XuRequest::Current) = 0;
  virtual bool XuSet(const std::string& device, const UnitGuid& guid, uint32_t node, uint32_t control,
                     const uint8_t* data, std::size_t length) = 0;

  virtual PropertyResult GetPropertyRange(const std::string& device, PropertyPage page, int32_t property,
                                          PropertyRange& range) = 0;
  virtual PropertyResult GetProperty(const std::string& device, PropertyPage page, int32_t property,
                                     int32_t& value, int32_t& flags) = 0;
  virtual PropertyResult SetProperty(const std::string& device, PropertyPage page, int32_t property,
                                     int32_t value, int32_t flags) = 0;

  virtual std::vector<VideoFormat> Formats(const std::string& device) = 0;
  // Streams `format` at its first frame interval (the device's default when there is none); null
  // when the device refuses.
  virtual std::unique_ptr<Stream> StartStream(const std::string& device, const VideoFormat& format) = 0;
  // Whether the still pin, which the library emulates from the stream, is offered for the device.
  virtual bool HasStillPin(const std::string& /*device*/) { return true; }

  // The names of the audio inputs that recordings may take their sound from.
  virtual std::vector<std::string> AudioInputs() { return {}; }
  // Captures the named input; null when it cannot be opened.
  virtual std::unique_ptr<AudioStream> StartAudio(const std::string& /*name*/) { return nullptr; }

  // Present interfaces of the class given as the text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
  // (upper case), in enumeration order.
  virtual std::vector<UsbInterface> UsbInterfaces(const std::string& deviceClass) = 0;
};
