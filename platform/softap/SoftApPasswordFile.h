#pragma once

#include <string>

namespace platform {

// The hotspot's passphrase for `nmcli connection up ... passwd-file`: a new 0600 file in the
// temporary folder, removed when the object goes. Keeps the passphrase off every command line.
class SoftApPasswordFile {
 public:
  explicit SoftApPasswordFile(const std::string& password);
  ~SoftApPasswordFile();
  SoftApPasswordFile(const SoftApPasswordFile&) = delete;
  SoftApPasswordFile& operator=(const SoftApPasswordFile&) = delete;

  // Empty when the file could not be written.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace platform
