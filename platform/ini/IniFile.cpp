#include "platform/ini/IniFile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/mutex/FolderWriteLock.h"

namespace platform {
namespace {

struct Line {
  std::string raw;  // without its '\n', with a '\r' when the file has one
};

// What one line of an INI file is.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed and unquoted
};

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) {
    return std::string();
  }
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

Parsed Parse(const std::string& raw) {
  Parsed parsed;
  const std::string text = Trim(raw);
  if (text.empty() || text[0] == ';') {
    return parsed;
  }
  if (text[0] == '[') {
    const size_t close = text.find(']');
    if (close != std::string::npos) {
      parsed.kind = Parsed::kSection;
      parsed.name = Trim(text.substr(1, close - 1));
    }
    return parsed;
  }
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    return parsed;
  }
  parsed.kind = Parsed::kKey;
  parsed.name = Trim(text.substr(0, equals));
  parsed.value = Trim(text.substr(equals + 1));
  if (parsed.value.size() >= 2 && parsed.value.front() == '"' && parsed.value.back() == '"') {
    parsed.value = parsed.value.substr(1, parsed.value.size() - 2);
  }
  return parsed;
}

std::vector<Line> Load(const std::string& path, bool* exists = nullptr) {
  std::vector<Line> lines;
  std::ifstream in(path, std::ios::binary);
  if (exists != nullptr) {
    *exists = static_cast<bool>(in);
  }
  std::string raw;
  bool first = true;
  while (std::getline(in, raw)) {
    if (first && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      raw.erase(0, 3);  // a byte-order mark is not part of the first name
    }
    first = false;
    lines.push_back({raw});
  }
  return lines;
}

// The range [begin, end) of a section's lines after its header; nullopt when it is missing.
struct SectionRange {
  size_t header;
  size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, const std::string& section) {
  const std::string wanted = Trim(section);
  for (size_t i = 0; i < lines.size(); ++i) {
    const Parsed header = Parse(lines[i].raw);
    if (header.kind != Parsed::kSection || !SameName(header.name, wanted)) {
      continue;
    }
    size_t end = i + 1;
    while (end < lines.size() && Parse(lines[end].raw).kind != Parsed::kSection) {
      ++end;
    }
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range, const std::string& key) {
  const std::string wanted = Trim(key);
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const Parsed parsed = Parse(lines[i].raw);
    if (parsed.kind == Parsed::kKey && SameName(parsed.name, wanted)) {
      return i;
    }
  }
  return std::nullopt;
}

std::string LineEnding(const std::vector<Line>& lines) {
  return !lines.empty() && !lines.front().raw.empty() && lines.front().raw.back() == '\r' ? "\r" : "";
}

bool StorableEntry(const std::string& section, const std::string& key, const std::string& value) {
  return !Trim(section).empty() && !Trim(key).empty() && key.find('=') == std::string::npos &&
         (section + key + value).find_first_of("\r\n") == std::string::npos;
}

// Sets one key in the lines of a file; false when it already had that value.
bool SetEntry(std::vector<Line>& lines, const std::string& section, const std::string& key, const std::string& value) {
  const std::string ending = LineEnding(lines);
  const std::string entry = Trim(key) + "=" + value + ending;
  const auto range = FindSection(lines, section);
  if (!range) {
    if (!lines.empty() && !Trim(lines.back().raw).empty()) {
      lines.push_back({ending});
    }
    lines.push_back({"[" + Trim(section) + "]" + ending});
    lines.push_back({entry});
    return true;
  }
  if (const auto index = FindKey(lines, *range, key)) {
    if (lines[*index].raw == entry) {
      return false;
    }
    lines[*index].raw = entry;
    return true;
  }
  size_t insert = range->end;  // after the section's last non-blank line
  while (insert > range->header + 1 && Trim(lines[insert - 1].raw).empty()) {
    --insert;
  }
  lines.insert(lines.begin() + static_cast<long>(insert), Line{entry});
  return true;
}

bool RemoveSection(std::vector<Line>& lines, const std::string& section) {
  const auto range = FindSection(lines, section);
  if (!range) {
    return false;
  }
  lines.erase(lines.begin() + static_cast<long>(range->header), lines.begin() + static_cast<long>(range->end));
  return true;
}

bool Store(const std::string& path, const std::vector<Line>& lines, mode_t mode) {
  const std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    CLOG(ERROR) << "cannot create a temporary file beside " << path << ", errno " << errno;
    return false;
  }
  std::string text;
  for (const Line& line : lines) {
    text += line.raw;
    text += '\n';
  }
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    ok = n > 0;
    done += ok ? static_cast<size_t>(n) : 0;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(name.data(), path.c_str()) != 0) {
    CLOG(ERROR) << "cannot write " << path << ", errno " << errno;
    ::unlink(name.data());
    return false;
  }
  return true;
}

// Loads the file under the folder lock, lets `change` edit its lines, and stores it when the
// change says it changed something. The stored file keeps its mode, less any bit outside
// `allowedBits`; a file with such bits loses them even when nothing else changes.
template <class Change>
bool Modify(const std::string& path, mode_t newFileMode, Change change, mode_t allowedBits = 07777) {
  const std::filesystem::path target(path);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  FolderWriteLock lock(folder);
  if (!lock.Held()) {
    return false;
  }
  bool exists = false;
  std::vector<Line> lines = Load(path, &exists);
  mode_t mode = newFileMode;
  struct stat info {};
  if (exists && ::stat(path.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  }
  const mode_t wanted = mode & allowedBits;
  if (!change(lines)) {
    return !exists || wanted == mode || ::chmod(path.c_str(), wanted) == 0;
  }
  return Store(path, lines, wanted);
}

}  // namespace

bool IniFile::ReadString(const std::string& path, const std::string& section, const std::string& key,
                         std::string& value) {
  const std::vector<Line> lines = Load(path);
  const auto range = FindSection(lines, section);
  if (!range) {
    return false;
  }
  const auto index = FindKey(lines, *range, key);
  if (!index) {
    return false;
  }
  value = Parse(lines[*index].raw).value;
  return true;
}

std::vector<std::string> IniFile::ReadSectionNames(const std::string& path) {
  std::vector<std::string> names;
  for (const Line& line : Load(path)) {
    const Parsed parsed = Parse(line.raw);
    if (parsed.kind == Parsed::kSection) {
      names.push_back(parsed.name);
    }
  }
  return names;
}

std::vector<std::string> IniFile::ReadKeys(const std::string& path, const std::string& section) {
  std::vector<std::string> keys;
  const std::vector<Line> lines = Load(path);
  const auto range = FindSection(lines, section);
  for (size_t i = range ? range->header + 1 : 0; range && i < range->end; ++i) {
    const Parsed parsed = Parse(lines[i].raw);
    if (parsed.kind == Parsed::kKey) {
      keys.push_back(parsed.name);
    }
  }
  return keys;
}

bool IniFile::WriteString(const std::string& path, const std::string& section, const std::string& key,
                          const std::string& value, mode_t newFileMode) {
  return WriteEntry(path, section, key, value, newFileMode, 07777);
}

bool IniFile::WriteSecretString(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& value) {
  return WriteEntry(path, section, key, value, 0600, 07700);
}

bool IniFile::WriteEntry(const std::string& path, const std::string& section, const std::string& key,
                         const std::string& value, mode_t newFileMode, mode_t allowedBits) {
  if (!StorableEntry(section, key, value)) {
    CLOG(ERROR) << "refused an entry that cannot be stored on one line in " << path;
    return false;
  }
  return Modify(path, newFileMode, [&](std::vector<Line>& lines) { return SetEntry(lines, section, key, value); },
                allowedBits);
}

bool IniFile::WriteStrings(const std::string& path, const std::vector<Entry>& entries,
                           const std::vector<std::string>& removedSections, mode_t newFileMode) {
  for (const Entry& entry : entries) {
    if (!StorableEntry(entry.section, entry.key, entry.value)) {
      CLOG(ERROR) << "refused an entry that cannot be stored on one line in " << path;
      return false;
    }
  }
  return Modify(path, newFileMode, [&](std::vector<Line>& lines) {
    bool changed = false;
    for (const std::string& section : removedSections) {
      changed = RemoveSection(lines, section) || changed;
    }
    for (const Entry& entry : entries) {
      changed = SetEntry(lines, entry.section, entry.key, entry.value) || changed;
    }
    return changed;
  });
}

bool IniFile::DeleteKey(const std::string& path, const std::string& section, const std::string& key) {
  if (!std::filesystem::exists(path)) {
    return true;
  }
  return Modify(path, 0600, [&](std::vector<Line>& lines) {
    const auto range = FindSection(lines, section);
    const auto index = range ? FindKey(lines, *range, key) : std::nullopt;
    if (!index) {
      return false;
    }
    lines.erase(lines.begin() + static_cast<long>(*index));
    return true;
  });
}

bool IniFile::DeleteSection(const std::string& path, const std::string& section) {
  if (!std::filesystem::exists(path)) {
    return true;
  }
  return Modify(path, 0600, [&](std::vector<Line>& lines) { return RemoveSection(lines, section); });
}

}  // namespace platform
