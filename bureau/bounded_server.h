// The bureau's HTTP server: cpp-httplib's, with every connection held to
// deadlines and a bounded number of connections at once (ServerLimits), so
// that slow or idle senders cannot keep the bureau from serving the others.
// One request per connection: past a deadline its connection is closed; a
// connection past the queue is answered 503 and closed at once.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>

#include "bureau/server_limits.h"

namespace kq::bureau {


class BoundedServer : public httplib::Server {
 public:
  explicit BoundedServer(const ServerLimits& limits);
  // Connections being read give up at once (call before stop()).
  void Stopping() { stopping_ = true; }

 private:
  bool process_and_close_socket(socket_t sock) override;

  ServerLimits limits_;
  std::atomic<bool> stopping_{false};
};

}  // namespace kq::bureau
