#include "platform/tasks/AutostartEntry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/paths/KnownFolders.h"
#include "platform/shellexec/ShellExecute.h"
#include "platform/tasks/IniRecord.h"

namespace platform {
namespace {

constexpr char kReserved[] = " \t\n\"'\\><~|&;$*?#()`";

bool HasControl(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      return true;
    }
  }
  return false;
}

// One argument by the Exec key's quoting rules, before the string escapes of the value.
std::string QuoteArgument(const std::string& argument) {
  std::string plain;
  for (const char c : argument) {
    plain += c == '%' ? std::string("%%") : std::string(1, c);
  }
  if (!plain.empty() && plain.find_first_of(kReserved) == std::string::npos) {
    return plain;
  }
  std::string quoted = "\"";
  for (const char c : plain) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

// The escapes of a string value: only the backslash remains, as control characters are refused.
std::string EscapeValue(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return escaped;
}

std::vector<std::string> CommandFor(const TaskDefinition& definition) {
  std::vector<std::string> argv;
  if (definition.runLevel == TaskRunLevel::Highest) {
    argv.push_back(ElevationCommand());
  }
  argv.push_back(definition.actionPath);
  std::istringstream words(definition.arguments);
  for (std::string word; words >> word;) {
    argv.push_back(word);
  }
  return argv;
}

}  // namespace

std::string AutostartEntry::Folder() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  std::string first = dirs != nullptr ? std::string(dirs).substr(0, std::string(dirs).find(':')) : "";
  // A relative entry is invalid by the base-directory rules and is ignored.
  if (first.empty() || first[0] != '/') {
    first = "/etc/xdg";
  }
  return first + "/autostart";
}

std::string AutostartEntry::PathFor(const std::string& taskName) { return Folder() + "/" + taskName + ".desktop"; }

bool AutostartEntry::Write(const std::string& taskName, const TaskDefinition& definition) {
  const std::string exec = ExecValue(CommandFor(definition));
  if (exec.empty() || HasControl(taskName)) {
    CLOG(WARNING) << "no autostart entry can start \"" << definition.actionPath << "\" for the task " << taskName;
    return false;
  }
  IniRecord::Fields fields{{"Type", "Application"}, {"Name", EscapeValue(taskName)}, {"Exec", exec}, {"NoDisplay", "true"}};
  if (definition.delaySeconds > 0) {
    fields.emplace_back("X-GNOME-Autostart-Delay", std::to_string(definition.delaySeconds));
  }
  const std::string path = PathFor(taskName);
  if (!KnownFolders::EnsureDirectory(Folder()) || !IniRecord::Replace(path, "Desktop Entry", fields)) {
    CLOG(WARNING) << "cannot write " << path << ", errno " << errno;
    return false;
  }
  return true;
}

bool AutostartEntry::Remove(const std::string& taskName) {
  const std::string path = PathFor(taskName);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    CLOG(WARNING) << "cannot remove " << path << ", errno " << errno;
    return false;
  }
  return true;
}

std::string AutostartEntry::ExecValue(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (HasControl(argument) || argv.front().empty()) {
      return std::string();
    }
    line += (line.empty() ? "" : " ") + QuoteArgument(argument);
  }
  return EscapeValue(line);
}

}  // namespace platform
