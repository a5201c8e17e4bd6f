#pragma once

#include <mutex>

#include "update/service/cycle/UpdateCycle.h"
#include "update/service/endpoints/RequestWorkers.h"
#include "update/service/endpoints/UptodateSocketServer.h"
#include "update/service/endpoints/UptodateZMQServer.h"
#include "update/service/packages/DownloadThreads.h"

// The update service's serving side and its daily work: the two endpoints, the download threads
// their requests start, the package web server's state and the update cycles of every
// application. Made and started on the service thread; Stop may come from the thread that
// handles the stop control.
class Updater {
 public:
  static constexpr char kNginxService[] = "veskupdate-nginx";

  Updater();
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // The ZeroMQ endpoint, then the socket endpoint on 127.0.0.1:39172, then the endpoint for lower
  // update services when the LowerListen setting names one; nothing after a Stop.
  void Start();
  // Closes the endpoints for good; the requests that run end first, those that wait are dropped.
  void Stop();
  // Runs "run.bat" of the package web server folder when lower applications are served and the
  // server is not installed, "stop.bat" when none are and it is.
  void CheckNginxState();
  // One update cycle per application configuration file, one after another in PassOrder; only the
  // service's own while a restore program runs.
  void StartUptodateClient();

  // Some application serves lower applications. Reads only: an installation folder missing at one
  // moment (a drive not yet mounted, a folder being replaced) says nothing about the application,
  // and its file holds the administrator's settings too.
  static bool IsNeedNginx();
  // The package web server's service is in the service table.
  static bool IsNginxRun();

  DownloadThreads& Downloads() { return downloads; }

 private:
  std::mutex endpointsMutex;
  bool stopped = false;
  DownloadThreads downloads{&UpdateCycle::DownloadProgram};
  RequestWorkers workers;
  // The lanes of the lower services' requests (UptodateSocketServer::LowerLane).
  RequestWorkers lowerWorkers;
  UptodateZMQServer zmqServer;
  UptodateSocketServer socketServer;
  UptodateSocketServer lowerServer;
};
