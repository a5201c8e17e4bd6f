#pragma once

#include <json/value.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptPeer.h"

// The fake cloud drive (tests/fakes/cloud_drive.py) over HTTPS on 127.0.0.1, with the authority
// that signed its certificate and one that did not. The test's thread only.
class CloudDrive {
 public:
  struct Request {
    std::string path;
    Json::Value headers;  // [[name, value], ...]
    Json::Value body;     // parsed; null for the form
    Json::Value fields;   // the form's fields, [[name, value], ...]
    std::string fileName;
    std::string fileHex;

    std::string Header(const std::string& name) const;
  };

  CloudDrive();

  bool Started() const { return port_ > 0; }
  std::string Origin() const { return "https://127.0.0.1:" + std::to_string(port_); }
  const std::string& CaFile() const { return caFile_; }
  const std::string& OtherCaFile() const { return otherCaFile_; }

  // How `name` (valid, form, create, blackboard) answers from now on.
  bool Answer(const std::string& name, int status, const std::string& body);
  bool Hang(const std::string& name);
  // The default answers again; the requests so far are forgotten.
  bool Reset();
  // Waits (bounded) until a request for `path` came in.
  bool AwaitRequest(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The requests since the last Reset, in arrival order.
  std::vector<Request> Requests() const;
  std::vector<std::string> Paths() const;

 private:
  bool Command(const std::string& line);

  std::string recordPath_;
  std::unique_ptr<corvane::test::ScriptPeer> process_;
  int port_ = 0;
  std::string caFile_;
  std::string otherCaFile_;
  std::size_t forgotten_ = 0;
};
