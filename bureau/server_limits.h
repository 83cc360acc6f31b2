// How much the bureau's server gives each connection (bounded_server.h).
#pragma once

#include <cstddef>

namespace kq::bureau {

struct ServerLimits {
  size_t workers = 32;         // connections served at once
  size_t maxQueued = 64;       // connections waiting beyond them; more are answered 503
  long readTimeoutMs = 5000;   // the longest wait for the next bytes of a request, or to write the answer
  long headerReadMs = 10000;   // the request's header arrives within this
  long requestReadMs = 120000; // the whole request arrives within this
};

}  // namespace kq::bureau
