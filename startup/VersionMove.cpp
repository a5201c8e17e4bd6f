#include "startup/VersionMove.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/notify/NotificationCenter.h"
#include "core/notify/NotificationNames.h"
#include "core/notify/Singleton.h"
#include "phone/link/client/ClientController.h"
#include "platform/log/Log.h"
#include "platform/packages/DebianPackage.h"
#include "platform/paths/KnownFolders.h"
#include "platform/process/Process.h"
#include "platform/winmsg/WindowMessages.h"
#include "update/manager/UpdateOfferSource.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSettleMs = 2000;
constexpr char kNewest[] = "LatestVersion";
// What a version that could not run its successor tells itself when it starts again.
constexpr char kUnrunnable[] = "CORVANE_UNRUNNABLE_SUCCESSOR";
constexpr char kUnrunnableWhy[] = "CORVANE_UNRUNNABLE_WHY";

}  // namespace

VersionMove* VersionMove::Start(QWidget* window) {
  const fs::path program = platform::KnownFolders::ExecutablePath();
  return new VersionMove(program.parent_path().parent_path().string(), window);
}

VersionMove::VersionMove(const std::string& root, QWidget* window)
    : newest_((fs::path(root) / kNewest / fs::path(platform::KnownFolders::ExecutablePath()).filename()).string()),
      window_(window) {
  if (const char* unrunnable = std::getenv(kUnrunnable)) {
    const char* why = std::getenv(kUnrunnableWhy);
    unrunnable_ = unrunnable;
    CLOG(WARNING) << "the version installed at " << unrunnable_ << " could not run (" << (why ? why : "")
                  << "): this version runs on and does not move to that file";
    ::unsetenv(kUnrunnable);
    ::unsetenv(kUnrunnableWhy);
  }
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { Look(false); });
  std::error_code ec;
  if (fs::exists(fs::symlink_status(fs::path(root) / kNewest, ec))) {
    watcher_.addPath(QString::fromStdString(root));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
  }
  NotificationCenter::Instance()->AddObserver(kAllClientsDisconnectedNotification, this);
  // An update that landed while the program started.
  QTimer::singleShot(0, this, [this] { Look(false); });
}

bool VersionMove::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
  if (eventType != "windows_generic_MSG" ||
      static_cast<platform::WindowMessage*>(message)->message != UpdateOfferSource::kInstalledMessage) {
    return false;
  }
  CLOG(INFO) << "the elevated service installed the update";
  Look(true);
  return true;
}

void VersionMove::OnNotification(const std::string& name, void*) {
  if (name == kAllClientsDisconnectedNotification) {
    QMetaObject::invokeMethod(this, [this] { Look(false); }, Qt::QueuedConnection);
  }
}

bool VersionMove::NewerInstalled() const {
  std::error_code ec;
  return fs::is_regular_file(newest_, ec) && !fs::equivalent(newest_, "/proc/self/exe", ec) && !ec &&
         (unrunnable_.empty() || fs::canonical(newest_, ec).string() != unrunnable_);
}

void VersionMove::RunSuccessor(const std::vector<std::string>& successor, char** argv) {
  std::error_code ec;
  const std::string program = fs::canonical(successor.front(), ec).string();
  platform::Process::ReplaceSelf(successor.front(), {successor.begin() + 1, successor.end()});
  ::setenv(kUnrunnable, program.empty() ? successor.front().c_str() : program.c_str(), 1);
  ::setenv(kUnrunnableWhy, std::strerror(errno), 1);
  std::vector<std::string> arguments;
  for (char** argument = argv + 1; *argument != nullptr; ++argument) {
    arguments.emplace_back(*argument);
  }
  platform::Process::ReplaceSelf("/proc/self/exe", arguments);
}

bool VersionMove::Configured() {
  std::error_code ec;
  const std::string package = platform::DebianPackage::OwnerOf(fs::canonical(newest_, ec).string());
  if (package.empty() || !platform::DebianPackage::InstalledVersion(package).empty()) {
    return true;
  }
  if (!toldUnconfigured_) {
    CLOG(INFO) << "another version is installed at " << newest_ << "; the program moves to it once the package "
               << package << " is configured";
    toldUnconfigured_ = true;
  }
  settle_.start();
  return false;
}

void VersionMove::Look(bool now) {
  if (!successor_.empty()) {
    return;
  }
  if (!NewerInstalled()) {
    if (now) {
      CLOG(INFO) << "no other version is installed at " << newest_ << "; the program stays";
    }
    return;
  }
  if (!Configured()) {
    return;
  }
  if (!now && Singleton<ClientController>::Instance()->IsClientConnected()) {
    if (!toldWaiting_) {
      CLOG(INFO) << "another version is installed at " << newest_ << "; the program moves to it once no phone "
                 << "is logged in";
      toldWaiting_ = true;
    }
    return;
  }
  successor_ = {newest_};
  if (window_ != nullptr && (!window_->isVisible() || window_->isMinimized())) {
    successor_.push_back("-toTray");
  }
  CLOG(INFO) << "another version is installed at " << newest_ << ": the program leaves through its exit sequence "
             << "and runs it";
  QApplication::quit();
}
