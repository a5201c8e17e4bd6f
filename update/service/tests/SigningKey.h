#pragma once

#include <string>

namespace corvane::test {

// A package signing key made for one test with the openssl program, the way whoever builds the
// packages signs them (RSA-PSS over SHA-256): no key lives in the tree. Its files lie in `folder`.
class SigningKey {
 public:
  SigningKey(const std::string& folder, int bits = 2048);

  bool Made() const { return made_; }
  // The public key (PEM), for the PackageKeyFile setting.
  const std::string& PublicKeyFile() const { return publicKey_; }
  // The private key (PEM), for the fake cloud's "sign_key".
  const std::string& PrivateKeyFile() const { return privateKey_; }
  // The signature of the file at `path`; `pss` false signs with PKCS #1 v1.5 padding instead.
  // Empty on failure.
  std::string Sign(const std::string& path, bool pss = true) const;
  // Writes the signature of `path` beside it as "<path>.sig".
  bool SignBeside(const std::string& path) const;

 private:
  std::string privateKey_;
  std::string publicKey_;
  bool made_ = false;
};

}  // namespace corvane::test
