#include "platform/firewall/FirewallRuleStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/log/Log.h"
#include "platform/mutex/FolderWriteLock.h"
#include "platform/paths/KnownFolders.h"

namespace platform {
namespace {

constexpr mode_t kStoreFileMode = 0644;

bool HasLineBreakOrTab(const std::string& field) { return field.find_first_of("\t\r\n") != std::string::npos; }

// One line; false for a line without four readable fields.
bool ParseRule(const std::string& line, FirewallRule& rule) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) {
    fields.push_back(field);
  }
  if (fields.size() != 4 || fields[0].empty() || fields[3].empty() || (fields[1] != "in" && fields[1] != "out") ||
      (fields[2] != "allow" && fields[2] != "block")) {
    return false;
  }
  rule.name = fields[0];
  rule.direction = fields[1] == "in" ? FirewallDirection::In : FirewallDirection::Out;
  rule.action = fields[2] == "allow" ? FirewallAction::Allow : FirewallAction::Block;
  rule.program = fields[3];
  return true;
}

std::string FormatRule(const FirewallRule& rule) {
  return rule.name + '\t' + (rule.direction == FirewallDirection::In ? "in" : "out") + '\t' +
         (rule.action == FirewallAction::Allow ? "allow" : "block") + '\t' + rule.program + '\n';
}

// The whole store's text; false when it exists and cannot be read.
bool ReadStore(std::string& text) {
  std::ifstream in(FirewallRuleStore::StoreFile(), std::ios::binary);
  if (!in) {
    return errno == ENOENT;
  }
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return ::fsync(fd) == 0;
}

// Replaces the store by `text` through a temporary file beside it.
bool ReplaceStore(const std::string& text) {
  const std::string path = FirewallRuleStore::StoreFile();
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  bool ok = ::fchmod(fd, kStoreFileMode) == 0 && WriteAll(fd, text);
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool UsableRule(const FirewallRule& rule) {
  if (rule.name.empty() || rule.program.empty() || HasLineBreakOrTab(rule.name) || HasLineBreakOrTab(rule.program)) {
    CLOG(WARNING) << "not a rule: \"" << rule.name << "\" for \"" << rule.program << "\"";
    return false;
  }
  return true;
}

// Calls `visit` with each line of the store and its rule (null for a line that is not one).
void ForEachLine(const std::string& text, const std::function<void(const std::string&, const FirewallRule*)>& visit) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    FirewallRule rule;
    visit(line, ParseRule(line, rule) ? &rule : nullptr);
  }
}

// Reads the store, lets `edit` change its text and writes it back, all under the store folder's
// writers' lock.
bool EditStore(const std::function<void(std::string&)>& edit) {
  const std::string folder = KnownFolders::SystemRoot() + "/firewall";
  if (!KnownFolders::EnsureDirectory(folder)) {
    const int error = errno;
    static std::atomic<bool> saidNoRights{false};
    // An account that may not write the machine's folders (a build run from its source tree, with
    // the user's rights) keeps no rules: by design, said once.
    if (error != EACCES && error != EPERM) {
      CLOG(WARNING) << "cannot create " << folder << ", errno " << error;
    } else if (!saidNoRights.exchange(true)) {
      CLOG(INFO) << "this account may not keep the machine's firewall rules in " << folder
                 << " (an installation's service does): none is added";
    }
    return false;
  }
  const FolderWriteLock lock(folder);
  std::string text;
  bool ok = lock.Held() && ReadStore(text);
  if (ok && !text.empty() && text.back() != '\n') {
    text += '\n';
  }
  if (ok) {
    edit(text);
  }
  ok = ok && ReplaceStore(text);
  if (!ok) {
    CLOG(WARNING) << "cannot change " << FirewallRuleStore::StoreFile() << ", errno " << errno;
  }
  return ok;
}

}  // namespace

std::string FirewallRuleStore::StoreFile() { return KnownFolders::SystemRoot() + "/firewall/rules"; }

bool FirewallRuleStore::List(std::vector<FirewallRule>& rules) {
  std::string text;
  if (!ReadStore(text)) {
    CLOG(ERROR) << "cannot read " << StoreFile() << ", errno " << errno;
    return false;
  }
  std::istringstream in(text);
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    FirewallRule rule;
    if (ParseRule(line, rule)) {
      rules.push_back(rule);
    } else {
      CLOG(WARNING) << StoreFile() << ": line " << number << " is not a rule, skipped";
    }
  }
  return true;
}

bool FirewallRuleStore::Add(const FirewallRule& rule) {
  return UsableRule(rule) && EditStore([&rule](std::string& text) {
           text += FormatRule(rule);
         });
}

bool FirewallRuleStore::AddIfMissing(const FirewallRule& rule) {
  return UsableRule(rule) && EditStore([&rule](std::string& text) {
           bool present = false;
           ForEachLine(text, [&](const std::string&, const FirewallRule* read) {
             present = present || (read != nullptr && read->name == rule.name && read->program == rule.program);
           });
           if (!present) {
             text += FormatRule(rule);
           }
         });
}

bool FirewallRuleStore::Remove(const std::string& name, const std::string& program) {
  return EditStore([&](std::string& text) {
    std::string kept;
    ForEachLine(text, [&](const std::string& line, const FirewallRule* read) {
      if (read == nullptr || read->name != name || read->program != program) {
        kept += line + '\n';
      }
    });
    text = kept;
  });
}

}  // namespace platform
