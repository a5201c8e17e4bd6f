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
// the object, with whatever the office left in it; the object holds a lock on it meanwhile, so a
// folder a program left when it ended without its exit sequence (killed, its X server gone) is told
// from one in use and taken away at the next draw, by this user's programs.
class OfficePipe {
 public:
  // A random name in a new folder of its own, after taking away this user's folders nothing holds
  // any more; a plain random name, logged, when no folder can be made.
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
  OfficePipe(std::string name, std::string folder, int folderLock);
  // Takes away the pipe folders of this user's in the socket folder that no object holds.
  static void RemoveLeftOvers();

  std::string name_;
  std::string folder_;  // empty for a name without a folder of its own
  int folderLock_ = -1;  // the folder itself, opened and locked while the object lives
};

}  // namespace platform::automation
