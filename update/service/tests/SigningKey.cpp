#include "update/service/tests/SigningKey.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace corvane::test {

namespace {

std::string ShellQuoted(const std::string& path) { return "'" + path + "'"; }

bool RunOpenssl(const std::string& arguments) {
  return std::system(("openssl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

SigningKey::SigningKey(const std::string& folder, int bits)
    : privateKey_(folder + "/signing-key.pem"), publicKey_(folder + "/signing-key.pub.pem") {
  std::filesystem::create_directories(folder);
  made_ = RunOpenssl("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " +
                  ShellQuoted(privateKey_)) &&
          RunOpenssl("pkey -in " + ShellQuoted(privateKey_) + " -pubout -out " + ShellQuoted(publicKey_));
  std::filesystem::permissions(publicKey_, std::filesystem::perms(0644));
}

std::string SigningKey::Sign(const std::string& path, bool pss) const {
  const std::string out = path + ".made-sig";
  const std::string padding = pss ? " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:32" : "";
  if (!RunOpenssl("dgst -sha256" + padding + " -sign " + ShellQuoted(privateKey_) + " -out " + ShellQuoted(out) + " " +
               ShellQuoted(path))) {
    return std::string();
  }
  std::ifstream in(out, std::ios::binary);
  std::string signature((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  return signature;
}

bool SigningKey::SignBeside(const std::string& path) const {
  const std::string signature = Sign(path);
  std::ofstream(path + ".sig", std::ios::binary) << signature;
  return !signature.empty();
}

}  // namespace corvane::test
