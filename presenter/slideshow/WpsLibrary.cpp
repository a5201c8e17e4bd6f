#include "presenter/slideshow/WpsLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/utils/GlobalConfig.h"
#include "platform/log/Log.h"
#include "platform/text/TextCodec.h"

namespace {

constexpr int kFileNameUnits = 260;

}  // namespace

WpsLibrary::WpsLibrary() : WpsLibrary(GlobalConfig::Read("WpsLibrary", "")) {}

WpsLibrary::WpsLibrary(const std::string& path) {
  if (path.empty()) {
    CLOG(INFO) << "no WPS library configured";
    return;
  }
  if (std::string refusal = Refusal(path); !refusal.empty()) {
    CLOG(WARNING) << "WPS library " << path << " refused: " << refusal;
    return;
  }
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    const char* error = dlerror();
    CLOG(WARNING) << "WPS library " << path << " not loaded: " << (error ? error : "");
    return;
  }
  CLOG(INFO) << "WPS library loaded from " << path;
}

std::string WpsLibrary::Refusal(const std::string& path) {
  if (path.empty() || path[0] != '/') return "not an absolute path";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::string("cannot be read: ") + std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return "writable by group or others";
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) return "owned by another user";
  return "";
}

void* WpsLibrary::Function(const char* name) const {
  if (module_ == nullptr) return nullptr;
  void* function = dlsym(module_, name);
  if (function == nullptr) CLOG(INFO) << name << " is absent";
  return function;
}

std::optional<bool> WpsLibrary::CheckOpenStatus() const {
  auto function = reinterpret_cast<bool (*)()>(Function("wps_CheckOpenStatus"));
  if (function == nullptr) return std::nullopt;
  return function();
}

std::optional<int> WpsLibrary::StartSlideShow() const {
  auto function = reinterpret_cast<int (*)()>(Function("wps_StartSlideShow"));
  if (function == nullptr) return std::nullopt;
  return function();
}

std::optional<std::string> WpsLibrary::GetFileName() const {
  auto function = reinterpret_cast<void (*)(char16_t*)>(Function("wps_GetFileName"));
  if (function == nullptr) return std::nullopt;
  char16_t buffer[kFileNameUnits] = {};
  function(buffer);
  // A name that filled the buffer has lost its terminator.
  buffer[kFileNameUnits - 1] = 0;
  return platform::TextCodec::Utf16ToUtf8(buffer);
}

std::optional<int> WpsLibrary::StopSlideShow() const {
  auto function = reinterpret_cast<int (*)()>(Function("wps_StopSlideShow"));
  if (function == nullptr) return std::nullopt;
  return function();
}

bool WpsLibrary::PrevSlide() const {
  auto function = reinterpret_cast<void (*)()>(Function("wps_PrevSlide"));
  if (function != nullptr) function();
  return function != nullptr;
}

bool WpsLibrary::NextSlide() const {
  auto function = reinterpret_cast<void (*)()>(Function("wps_NextSlide"));
  if (function != nullptr) function();
  return function != nullptr;
}
