// The tax bureau simulator: an HTTP server on loopback with its own SQLite
// database. It serves the network service's requests (host/net_wire.h) and
// a small control interface (bureau_control.h) through which kqhost and the
// tests set its next answers and read what it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bureau/server_limits.h"

namespace kq::bureau {

struct BureauConfig {
  std::string dbPath;     // the bureau's own database file
  int port = 0;           // 0: a free port of 127.0.0.1
  std::string schemaDir;  // the XSD files and schema.sql; empty: the source tree's data/bureau/
  std::string password = "6913";  // the envelope password it expects
  // How long a request set to get no answer is held before the connection
  // is closed without one (the bureau stopping ends it at once).
  long silentHoldMs = 120000;
  // How long the answer to a declaration just kept is held back, for tests
  // of a bureau slower than the sender's time-out (the bureau stopping ends
  // it at once); 0: answered at once.
  long keptAnswerDelayMs = 0;
  // The same for the answer to a payment it deducted, for tests of a
  // payment whose answer never reaches the payer.
  long paidAnswerDelayMs = 0;

  // Limits, sized so that a declaration of 50,000 taxpayers (about 25 MB
  // of request, 1.7 GB of business files) passes with room to spare.
  size_t maxRequestBytes = size_t(256) << 20;      // the whole HTTP request
  uint64_t maxUnpackedBytes = uint64_t(6) << 30;   // all members of a declaration's archive
  size_t maxEnvelopeFieldBytes = 64 << 10;          // an envelope's element, but its body and archive
  ServerLimits server;
};

class Bureau {
 public:
  // Opens the database, compiles the schemas and starts listening. Null,
  // with the reason in *error, when any of it fails.
  static std::unique_ptr<Bureau> Start(const BureauConfig& config, std::string* error);
  // Stops listening and waits for the requests being served.
  ~Bureau();

  int Port() const;
  std::string Url() const;  // "http://127.0.0.1:PORT"

  class Impl;

 private:
  explicit Bureau(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kq::bureau
