#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestRoot.h"

namespace corvane::test {

// Recording stand-ins for the machine's administration tools, in a folder of the case's own that
// CORVANE_SYSTEM_TOOLS names: each call appends its arguments (one line, separated by blanks) to
// "<name>.calls", then runs the shell text the test gave for the tool.
class StandInTools {
 public:
  StandInTools() : folder_(CaseFolder() + "/tools") {
    ::mkdir(folder_.c_str(), 0755);
    ::setenv("CORVANE_SYSTEM_TOOLS", folder_.c_str(), 1);
  }
  ~StandInTools() { ::unsetenv("CORVANE_SYSTEM_TOOLS"); }

  const std::string& Folder() const { return folder_; }

  // `body` sees the arguments as "$@" and the folder as $TOOLS.
  void Put(const std::string& name, const std::string& body) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\nTOOLS='" << folder_ << "'\necho \"$*\" >> \"$TOOLS/" << name << ".calls\"\n"
                        << body << "\n";
    ::chmod(path.c_str(), 0755);
  }

  std::vector<std::string> Calls(const std::string& name) const {
    std::vector<std::string> calls;
    std::ifstream in(folder_ + "/" + name + ".calls");
    for (std::string line; std::getline(in, line);) {
      calls.push_back(line);
    }
    return calls;
  }

  std::string Read(const std::string& file) const {
    std::ifstream in(folder_ + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void Write(const std::string& file, const std::string& text) const { std::ofstream(folder_ + "/" + file) << text; }

 private:
  std::string folder_;
};

}  // namespace corvane::test
