#pragma once

#include <memory>
#include <string>

namespace platform::automation {

// The name of the UNO pipe the program reaches the office on. The office makes the pipe's socket in
// the machine-wide /tmp (in /var/tmp where /tmp cannot be written), named OSL_PIPE_<uid>_<name>,
// whatever $TMPDIR says; and the name stands on the command line of the office processes that take
// it, where any local user reads it about a second before the office listens. A drawn name is
// "<folder>/office": the socket then lies in a folder that this program made for it there, which
// only this user may enter, so nobody else can listen under the name first. The folder goes with
// the object, with whatever the office left in it.
class OfficePipe {
 public:
  // A random name in a new folder of its own; a plain random name, logged, when no folder can be made.
  static std::unique_ptr<OfficePipe> Draw();
  // A name given by the caller, used as it stands.
  explicit OfficePipe(std::string name);
  ~OfficePipe();
  OfficePipe(const OfficePipe&) = delete;
  OfficePipe& operator=(const OfficePipe&) = delete;

  const std::string& Name() const { return name_; }
  // Where the office keeps its pipes' sockets: /tmp, else /var/tmp.
  static std::string SocketFolder();

 private:
  OfficePipe(std::string name, std::string folder);

  std::string name_;
  std::string folder_;  // empty for a name without a folder of its own
};

}  // namespace platform::automation
