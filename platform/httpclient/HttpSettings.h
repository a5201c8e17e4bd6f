#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

// How one request may run. Only https is spoken, redirects included, and the server's certificate
// is always checked: against `caFile` when one is named, else against the system's authorities.
struct HttpSettings {
  std::chrono::milliseconds connectTimeout{10000};
  // The whole exchange, so that a hung server never holds the caller longer.
  std::chrono::milliseconds requestTimeout{120000};
  std::string caFile;
  // A longer response body fails the request.
  std::size_t maxResponseBytes = 1024 * 1024;
  // When given, the request is abandoned soon after it turns false (its owner is stopping).
  const std::atomic<bool>* keepGoing = nullptr;
};
