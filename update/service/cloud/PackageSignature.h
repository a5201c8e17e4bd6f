#pragma once

#include <cstddef>
#include <string>

// The detached signature that vouches for a package: RSA-PSS over SHA-256 of the package's bytes,
// made by whoever builds the packages and checked with the public key (PEM) whose file the
// administrator names in the PackageKeyFile setting. It travels as "<package>.sig" beside the
// package, on the cloud's server and on an upper service's package web server alike, and is kept
// beside the package in the download folder so that this service can pass it on to its own lower
// services. Any thread.
class PackageSignature {
 public:
  // RSA keys of up to 16384 bits.
  static constexpr size_t kMaxSignatureBytes = 2048;
  static constexpr int kMinKeyBits = 2048;

  // "<packagePath>.sig".
  static std::string FileFor(const std::string& packagePath);
  // The package's url with ".sig" added to its path, ahead of any query.
  static std::string UrlFor(const std::string& packageUrl);
  // True when `signature` is the signature of the file at `packagePath` by the key in `keyFile`.
  // A key file another local user could replace, or an RSA key under kMinKeyBits, vouches for
  // nothing. Every refusal is logged.
  static bool Verify(const std::string& packagePath, const std::string& signature, const std::string& keyFile);
  // Verify with the signature file kept beside the package.
  static bool VerifyKept(const std::string& packagePath, const std::string& keyFile);
};
