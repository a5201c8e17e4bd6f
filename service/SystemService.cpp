#include "service/SystemService.h"

#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <string>

#include "core/net/ServiceEndpoint.h"
#include "platform/log/Log.h"
#include "platform/session/ActiveSession.h"
#include "platform/shellexec/DesktopUser.h"
#include "service/CommandServer.h"
#include "service/SenderCheck.h"
#include "service/SessionDisplay.h"
#include "service/SessionWatch.h"

int SystemService::ActivationSocket() {
  // Only this process's own hand-over counts; the variables go, so the programs it runs do not
  // take them for theirs.
  const int count = sd_listen_fds(1);
  if (count != 1) {
    if (count > 1) {
      CLOG(ERROR) << ">> systemd handed over " << count << " sockets; one was expected";
    }
    return -1;
  }
  return SD_LISTEN_FDS_START;
}

bool SystemService::ServeTheWakingUser(CommandServer& server) {
  platform::ActiveSession::Session session;
  bool active = false;
  const bool found = server.WaitForSender([&session, &active](uid_t uid) {
    session = platform::ActiveSession::Session();
    active = platform::ActiveSession::Find(session);
    return uid == 0 || (active && session.uid == uid);
  });
  if (!found) {
    return false;
  }
  // Woken by root with nobody at the screen, the service serves root alone.
  const uid_t user = active ? session.uid : 0;
  platform::DesktopUser::Serve(user);
  SenderCheck::ServeActiveSessionOnly();
  CLOG(INFO) << ">> serving uid " << user << (active ? ", the user of the active local session " + session.id : "");
  const std::string endpoint = ServiceEndpoint::kSystemPath;
  const CommandSocket::Sender& waker = server.FirstSender();
  SessionDisplay::Use(waker.uid == user ? waker.pid : 0, user, session.display, active && session.textConsole,
                      endpoint.substr(0, endpoint.rfind('/')));
  return true;
}

std::unique_ptr<SessionWatch> SystemService::FollowTheScreen(CommandServer& server) {
  return std::make_unique<SessionWatch>(platform::DesktopUser::Id(), [&server](uid_t) { server.Stop(); });
}
