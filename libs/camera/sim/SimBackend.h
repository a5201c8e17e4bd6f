#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/sim/SimCamera.h"
#include "libs/camera/sim/SimScenario.h"
#include "libs/camera/sim/SimTransferLog.h"

// The simulated cameras of a scenario (see SimScenario) behind the backend interface, with a log
// of every transfer. Its control (RQTCamSim_Control) reads the log and changes the cameras while
// the library runs. Used under CameraLock.
class SimBackend : public CameraBackend {
 public:
  // The scenario in the file; a file that cannot be read or parsed gives no cameras (logged).
  static std::unique_ptr<SimBackend> FromFile(const std::string& path);
  explicit SimBackend(const Json::Value& scenario);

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
  bool HasStillPin(const std::string& device) override;
  // One input giving a tone, named by the scenario's "audio_input" (default "Sim Microphone").
  std::vector<std::string> AudioInputs() override;
  std::unique_ptr<AudioStream> StartAudio(const std::string& name) override;
  std::vector<UsbInterface> UsbInterfaces(const std::string& deviceClass) override;

  // One control request: {"op": "log", "since": n} | {"op": "clear_log"} |
  // {"op": "set_register", "device": i, "address": a, "value": v} |
  // {"op": "set_property", "device": i, "page": "video", "property": p, "value": v} |
  // {"op": "unplug", "device": i} | {"op": "plug", "device": i} |
  // {"op": "read", "device": i, "area": "eeprom" | "window" | "flash", "address": a, "length": n}.
  // False for a request it does not understand.
  bool Control(const Json::Value& request, Json::Value& reply);

 private:
  // The camera of a backend key or a control's device number, or null.
  SimCamera* Camera(const std::string& device, std::size_t& index);
  SimCamera* Camera(const Json::Value& request, std::size_t& index);
  PropertyResult PropertyOf(const std::string& device, PropertyPage page, int32_t property, const char* call,
                            SimCamera::Property*& found);

  std::vector<SimCamera> cameras_;
  std::vector<SimScenario::UsbEntry> usb_;
  SimTransferLog log_;
  std::string audioInput_;
};
