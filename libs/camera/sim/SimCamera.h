#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/camera/CameraBackend.h"
#include "libs/camera/sim/SimFlash.h"
#include "libs/camera/sim/SimPacketResponder.h"

// One simulated camera: its bridge registers, register window, command packets, SPI flash and
// properties, reached through the controls of its vendor extension unit.
class SimCamera {
 public:
  struct Property {
    CameraBackend::PropertyRange range;
    int32_t value = 0;
  };

  struct Config {
    std::string name;
    std::string path;
    uint16_t familyRegister = 0xD4;
    std::string chipCode = "DH";
    uint16_t version = 0;
    std::vector<uint32_t> nodes{3};
    uint32_t unitNode = 3;
    // The control that answers while the unit is located: 17 or 11.
    uint32_t probeControl = 17;
    std::map<uint16_t, uint16_t> registers;
    bool spiReadyStuck = false;
    SimPacketResponder::Config packets;
    SimFlash::Config flash;
    std::map<std::pair<CameraBackend::PropertyPage, int32_t>, Property> properties;
    bool cameraInterface = true;
    bool stillPin = true;
    std::vector<CameraBackend::VideoFormat> formats;
    uint32_t framesPerSecond = 10;
    // A JPEG file's bytes that the MJPG formats stream in place of the pattern, or null.
    std::shared_ptr<const std::vector<uint8_t>> jpeg;
  };

  explicit SimCamera(Config config);

  const Config& Settings() const { return config_; }
  bool Present() const { return *present_; }
  void SetPresent(bool present) { *present_ = present; }
  // Read by the camera's streams, which end when it turns false.
  std::shared_ptr<const std::atomic<bool>> PresentFlag() const { return present_; }

  bool Get(const CameraBackend::UnitGuid& guid, uint32_t node, uint32_t control, uint8_t* data, std::size_t length);
  bool Set(const CameraBackend::UnitGuid& guid, uint32_t node, uint32_t control, const uint8_t* data,
           std::size_t length);

  uint16_t ReadRegister(uint16_t address);
  void WriteRegister(uint16_t address, uint16_t value);

  // The property, or null when the camera has none of that number.
  Property* FindProperty(CameraBackend::PropertyPage page, int32_t property);

  // Bytes of the EEPROM image, the register window or the flash, for the control's "read".
  std::vector<uint8_t> Area(const std::string& area, uint32_t address, uint32_t length) const;

 private:
  bool FamilyFour() const { return (config_.familyRegister & 0xD0) == 0xD0; }
  uint16_t SpiBase() const;
  uint32_t PacketControl() const { return FamilyFour() ? 27 : 25; }
  bool IsUnit(const CameraBackend::UnitGuid& guid, uint32_t node) const;

  Config config_;
  std::shared_ptr<std::atomic<bool>> present_ = std::make_shared<std::atomic<bool>>(true);
  SimPacketResponder packets_;
  SimFlash flash_;
  std::vector<uint8_t> window_;
  uint16_t registerAddress_ = 0;
  uint16_t windowAddress_ = 0;
  uint16_t tableIndex_ = 0;
  std::array<uint16_t, 16> table_{};
};
