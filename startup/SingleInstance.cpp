#include "startup/SingleInstance.h"

#include <atomic>
#include <thread>

#include "core/lang/ResourceBundle.h"
#include "core/utils/CommonUtils.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/process/Process.h"
#include "startup/InstanceMutexes.h"

namespace {

std::atomic<std::chrono::milliseconds::rep> g_attemptPauseMs{SingleInstance::kAttemptPause.count()};

bool TellsOfAnotherInstance(int status) {
  return status == InstanceMutexes::kErrorAlreadyExists || status == InstanceMutexes::kErrorAccessDenied;
}

}  // namespace

bool SingleInstance::CheckSingleInstance() {
  if (TellsOfAnotherInstance(InstanceMutexes::LocalStatus())) {
    return false;
  }
  if (TellsOfAnotherInstance(InstanceMutexes::GlobalStatus())) {
    ShowMultiUserMessage();
    return false;
  }
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool listed = false;
    const int running = CountSameNamedProcesses(listed);
    if (!listed) {
      return false;
    }
    if (running < 2) {
      return true;
    }
    // This process is one of the two: the other may be a copy that is still ending.
    std::this_thread::sleep_for(std::chrono::milliseconds(g_attemptPauseMs.load()));
  }
  ShowMultiUserMessage();
  return false;
}

void SingleInstance::SetAttemptPauseForTesting(std::chrono::milliseconds pause) { g_attemptPauseMs.store(pause.count()); }

void SingleInstance::ShowMultiUserMessage() {
  ResourceBundle* texts = ResourceBundle::Instance();
  platform::MessageBoxW(texts->getStringWithKey(L"corvane_multiuser_content"),
                        texts->getStringWithKey(L"corvane_multiuser_title"));
}

int SingleInstance::CountSameNamedProcesses(bool& listed) {
  const std::vector<platform::ProcessEntry> processes = platform::Process::List();
  listed = !processes.empty();
  // The name is compared with case, as the Windows original compares "Corvane.exe".
  const std::string name = CommonUtils::GetAppName();
  int count = 0;
  for (const platform::ProcessEntry& entry : processes) {
    if (entry.exeName == name && ++count == 2) {
      break;
    }
  }
  return count;
}
