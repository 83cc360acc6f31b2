// The HTTP client of the bureau's control interface: the same time-outs
// for every call, and the reason of a call that did not succeed.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

namespace kq::bureau {

inline constexpr time_t kControlTimeoutSec = 10;

inline std::unique_ptr<httplib::Client> ControlClient(const std::string& url) {
  auto client = std::make_unique<httplib::Client>(url);
  client->set_connection_timeout(kControlTimeoutSec, 0);
  client->set_read_timeout(kControlTimeoutSec, 0);
  client->set_write_timeout(kControlTimeoutSec, 0);
  return client;
}

// The reason of a failed call, or empty when the bureau answered 200.
inline std::string ControlProblem(const httplib::Result& r, const std::string& url) {
  if (!r) return "the bureau at " + url + " cannot be reached: " + httplib::to_string(r.error());
  if (r->status != 200) return "the bureau at " + url + " answered " + std::to_string(r->status) + ": " + r->body;
  return {};
}

}  // namespace kq::bureau
