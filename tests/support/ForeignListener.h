#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace corvane::test {

// A listener on 127.0.0.1 run by another user ("nobody"): takes one connection and counts the
// bytes that arrive until the client closes it (or 10 s pass). Needs root and setpriv.
class ForeignListener {
 public:
  static bool Available() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

  ForeignListener() {
    const std::string script =
        "import socket\n"
        "s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(1)\n"
        "print(s.getsockname()[1], flush=True)\n"
        "s.settimeout(10); c,_=s.accept(); c.settimeout(10)\n"
        "n=0\n"
        "try:\n"
        "  while True:\n"
        "    chunk=c.recv(4096)\n"
        "    if not chunk: break\n"
        "    n+=len(chunk)\n"
        "except Exception: pass\n"
        "print('got', n, flush=True)\n";
    pipe_ = ::popen(("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c \"" + script +
                     "\"").c_str(),
                    "r");
    int port = 0;
    if (pipe_ != nullptr && std::fscanf(pipe_, "%d", &port) == 1) {
      port_ = static_cast<std::uint16_t>(port);
    }
  }
  ~ForeignListener() {
    if (pipe_ != nullptr) {
      ::pclose(pipe_);
    }
  }
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  // 0 when the listener did not come up.
  std::uint16_t Port() const { return port_; }

  // The bytes the listener received, once its connection has ended; -1 when it did not say.
  int BytesReceived() {
    char word[8] = {};
    int received = -1;
    if (pipe_ == nullptr || std::fscanf(pipe_, "%7s %d", word, &received) != 2) {
      return -1;
    }
    return received;
  }

 private:
  FILE* pipe_ = nullptr;
  std::uint16_t port_ = 0;
};

}  // namespace corvane::test
