#include "companions/local/LocalCommandLink.h"

#include <utility>

LocalCommandLink::LocalCommandLink(uint16_t port)
    : port_(port), workers_([this](int id, const std::string& data) { return server_.Response(id, data); }) {}

// The workers stop first (which stops the queue and frees a server thread waiting to push).
LocalCommandLink::~LocalCommandLink() { workers_.Stop(); }

void LocalCommandLink::UseControls(LocalCommandProtocolHandler::Controls controls) {
  workers_.UseControls(std::move(controls));
}

bool LocalCommandLink::StartWorkers() { return workers_.Start(&queue_, 1); }

bool LocalCommandLink::StartServer() { return server_.Init(&queue_, 1, port_); }

std::size_t LocalCommandLink::GetSessionCount() { return server_.GetSessionCount(); }

void LocalCommandLink::NotifyStatusChanged() { workers_.NotifyStatusChanged(); }

void LocalCommandLink::SendStatusWithError(int errorCode) { workers_.SendStatusWithError(errorCode); }

bool LocalCommandLink::Response(int requestId, const std::string& json) { return server_.Response(requestId, json); }
