#pragma once

#include <cstdint>

// The library's last-error codes.
namespace camera_error {

constexpr uint16_t kNone = 0;
constexpr uint16_t kOutOfRange = 0x4001;
constexpr uint16_t kNotReady = 0x4004;
constexpr uint16_t kNoPropertyInterface = 0x4005;
constexpr uint16_t kUnknownCommand = 0x4006;
constexpr uint16_t kTransferFailed = 0x4008;
constexpr uint16_t kNotSupported = 0x4009;
constexpr uint16_t kFlashTableFailed = 0x400A;
constexpr uint16_t kNotOpen = 0x400C;
constexpr uint16_t kEepromReadFailed = 0x400E;
constexpr uint16_t kEepromChecksum = 0x400F;
constexpr uint16_t kBadArgument = 0x5001;
constexpr uint16_t kEepromRange = 0x5002;
constexpr uint16_t kListFull = 0x6002;
constexpr uint16_t kNoCaptureState = 0x8001;

}  // namespace camera_error
