// The bureau's answer to "do you hold this serial?" (host/net_wire.h,
// kHeldPath), by which the host settles a send that died before its answer.
#pragma once

#include <mutex>
#include <string>

#include "bureau/bureau_store.h"

namespace kq::bureau {

// The answer's JSON text for the serial. It takes the receiving lock first,
// so a declaration being read when the query comes is kept or refused
// before the answer.
std::string HeldSerialAnswer(BureauStore& store, std::mutex& receiving, const std::string& serial);

}  // namespace kq::bureau
