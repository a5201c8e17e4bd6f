#include "update/service/cloud/PackageSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/log/Log.h"
#include "platform/paths/OwnerOnlyPath.h"

namespace {

constexpr char kSignatureSuffix[] = ".sig";
constexpr size_t kReadChunk = 64 * 1024;

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The RSA public key of `keyFile`; null (logged) when the file may be swapped by another user,
// does not hold one, or holds one too short to resist forgery.
Key ReadPublicKey(const std::string& keyFile) {
  if (!platform::OwnerOnlyPath::OwnedUpToRoot(keyFile, false)) {
    CLOG(ERROR) << "the package key " << keyFile << " is missing, or it or a folder above it can be changed by "
                << "another user: no package is taken as signed";
    return nullptr;
  }
  std::unique_ptr<FILE, FileClose> file(std::fopen(keyFile.c_str(), "r"));
  Key key(file ? PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) {
    CLOG(ERROR) << "the package key " << keyFile << " holds no PEM public key";
    return nullptr;
  }
  const int type = EVP_PKEY_get_base_id(key.get());
  if ((type != EVP_PKEY_RSA && type != EVP_PKEY_RSA_PSS) || EVP_PKEY_get_bits(key.get()) < PackageSignature::kMinKeyBits) {
    CLOG(ERROR) << "the package key " << keyFile << " is no RSA key of at least " << PackageSignature::kMinKeyBits
                << " bits";
    return nullptr;
  }
  return key;
}

}  // namespace

std::string PackageSignature::FileFor(const std::string& packagePath) { return packagePath + kSignatureSuffix; }

std::string PackageSignature::UrlFor(const std::string& packageUrl) {
  const size_t end = std::min(packageUrl.find('?'), packageUrl.find('#'));
  if (end == std::string::npos) {
    return packageUrl + kSignatureSuffix;
  }
  return packageUrl.substr(0, end) + kSignatureSuffix + packageUrl.substr(end);
}

bool PackageSignature::Verify(const std::string& packagePath, const std::string& signature,
                              const std::string& keyFile) {
  const Key key = ReadPublicKey(keyFile);
  if (!key) {
    return false;
  }
  if (signature.empty() || signature.size() > kMaxSignatureBytes) {
    CLOG(ERROR) << "no signature of a plausible length for " << packagePath << " (" << signature.size() << " bytes)";
    return false;
  }
  std::ifstream package(packagePath, std::ios::binary);
  std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  EVP_PKEY_CTX* keyContext = nullptr;
  if (!package || !context ||
      EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_AUTO) != 1) {
    CLOG(ERROR) << "cannot check the signature of " << packagePath;
    return false;
  }
  std::vector<char> chunk(kReadChunk);
  while (package) {
    package.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (package.gcount() > 0 &&
        EVP_DigestVerifyUpdate(context.get(), chunk.data(), static_cast<size_t>(package.gcount())) != 1) {
      CLOG(ERROR) << "cannot check the signature of " << packagePath;
      return false;
    }
  }
  if (!package.eof()) {
    CLOG(ERROR) << "cannot read " << packagePath << " to check its signature";
    return false;
  }
  if (EVP_DigestVerifyFinal(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size()) != 1) {
    CLOG(ERROR) << "the signature of " << packagePath << " is not one of the package key " << keyFile
                << ": refused";
    return false;
  }
  CLOG(INFO) << "signature of " << packagePath << " verified";
  return true;
}

bool PackageSignature::VerifyKept(const std::string& packagePath, const std::string& keyFile) {
  std::ifstream file(FileFor(packagePath), std::ios::binary);
  std::string signature(kMaxSignatureBytes + 1, '\0');
  file.read(&signature[0], static_cast<std::streamsize>(signature.size()));
  signature.resize(file ? signature.size() : static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return Verify(packagePath, signature, keyFile);
}
