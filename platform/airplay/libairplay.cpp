// The library's entry points.
#include "platform/airplay/libairplay.h"

#include "platform/airplay/AirPlayServer.h"
#include "platform/log/Log.h"

struct airplay_server {
  airplaylib::AirPlayServer server;
};

extern "C" {

void airplay_set_logger(int level, airplay_log_fn logger) { airplaylib::LibraryLog::Set(level, logger); }

airplay_server* airplay_new_server(AirPlayServerConfig config, airplay_create_service_fn create,
                                   airplay_destroy_service_fn destroy, airplay_publish_fn publish,
                                   airplay_remove_fn remove, int value0, int value1, int value2) {
  if (create == nullptr || destroy == nullptr || publish == nullptr || remove == nullptr) {
    CLOG(ERROR) << "a callback is missing";
    return nullptr;
  }
  airplaylib::SenderOperations::Callbacks callbacks{create, destroy, publish, remove};
  return new airplay_server{{config, callbacks, value0, value1, value2}};
}

int airplay_server_start(airplay_server* server) { return server != nullptr ? server->server.Start() : -1; }

void airplay_server_close_connection(airplay_server* server, const char* name) {
  if (server != nullptr) {
    server->server.CloseConnection(name);
  }
}

void airplay_server_stop(airplay_server* server) {
  if (server != nullptr) {
    server->server.Stop();
  }
}

void airplay_destory_server(airplay_server* server) { delete server; }
}
