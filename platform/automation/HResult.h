#pragma once

#include <cstdint>
#include <string>

// Status codes of automation calls, with the values callers and logs know them by.
namespace platform::automation::hresult {

constexpr int32_t kOk = 0;
constexpr int32_t kFalse = 1;
constexpr int32_t kPointer = static_cast<int32_t>(0x80004003);
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002);
constexpr int32_t kFail = static_cast<int32_t>(0x80004005);
constexpr int32_t kMemberNotFound = static_cast<int32_t>(0x80020003);
constexpr int32_t kTypeMismatch = static_cast<int32_t>(0x80020005);
constexpr int32_t kException = static_cast<int32_t>(0x80020009);
constexpr int32_t kBadParamCount = static_cast<int32_t>(0x8002000E);
constexpr int32_t kClassNotRegistered = static_cast<int32_t>(0x80040154);
constexpr int32_t kInvalidClassString = static_cast<int32_t>(0x800401F3);
constexpr int32_t kChangedMode = static_cast<int32_t>(0x80010106);
constexpr int32_t kDisconnected = static_cast<int32_t>(0x80010108);
constexpr int32_t kRetryLater = static_cast<int32_t>(0x8001010A);
constexpr int32_t kServerExecFailure = static_cast<int32_t>(0x80080005);
constexpr int32_t kNoConnection = static_cast<int32_t>(0x80040200);
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x80040202);

// The system's message text for a status code (empty for codes it does not know).
std::string Message(int32_t code);

}  // namespace platform::automation::hresult
