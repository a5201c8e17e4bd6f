#include "update/protocol/UpdateFolders.h"

#include "platform/paths/KnownFolders.h"

namespace {

constexpr char kVeskupdateRoot[] = "/Tavix/Veskupdate";

std::string UnderBase(const char* name) { return UpdateFolders::BaseDirectory() + "/" + name; }

}  // namespace

std::string UpdateFolders::BaseDirectory() {
  return platform::KnownFolders::SystemRoot() + kVeskupdateRoot + "/veskupdate";
}

std::string UpdateFolders::ServiceIniPath() { return UnderBase("VeskUpdate.ini"); }

std::string UpdateFolders::LogDirectory() { return UnderBase("logs"); }

std::string UpdateFolders::ConfigDirectory() { return UnderBase("ConfigDirectory"); }

std::string UpdateFolders::DownloadDirectory() { return UnderBase("NginxDownload"); }

std::string UpdateFolders::PackageWebServerDirectory() {
  return platform::KnownFolders::SystemRoot() + kVeskupdateRoot + "/veskupdate-nginx";
}
