#include "platform/softap/SoftApFirewall.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/log/Log.h"
#include "platform/net/CommandOutput.h"

namespace platform {
namespace {

constexpr char kTable[] = "corvane_softap";
constexpr long kTimeoutMs = 20000;
constexpr size_t kMaxNftOutput = 64 * 1024;

}  // namespace

SoftApFirewall::SoftApFirewall(std::string nftPath) : nftPath_(std::move(nftPath)) {}

std::string SoftApFirewall::Ruleset(const std::string& interfaceName) {
  return std::string("table inet ") + kTable + " {\n" +
         "  chain forward {\n"
         "    type filter hook forward priority -1; policy accept;\n"
         "    iifname \"" + interfaceName + "\" drop\n"
         "    oifname \"" + interfaceName + "\" drop\n"
         "  }\n"
         "}\n";
}

bool SoftApFirewall::BlockForwarding(const std::string& interfaceName) {
  Remove();
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    folder = "/tmp";
  }
  std::string path = (folder / "corvane-softap-XXXXXX").string();
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    CLOG(ERROR) << "no file for the ruleset";
    return false;
  }
  const std::string ruleset = Ruleset(interfaceName);
  const bool written = ::write(fd, ruleset.data(), ruleset.size()) == static_cast<ssize_t>(ruleset.size());
  ::close(fd);
  std::string output;
  const int exitCode = written ? CommandOutput::Run(nftPath_, {"-f", path}, kMaxNftOutput, kTimeoutMs, output) : -1;
  ::unlink(path.c_str());
  CLOG(INFO) << "forwarding through " << interfaceName << (exitCode == 0 ? " blocked" : " not blocked: nft failed");
  return exitCode == 0;
}

void SoftApFirewall::Remove() {
  std::string output;
  CommandOutput::Run(nftPath_, {"delete", "table", "inet", kTable}, kMaxNftOutput, kTimeoutMs, output);
}

}  // namespace platform
