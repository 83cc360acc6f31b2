/*
 * Counts the receptions in progress under each serial and holds a query until its serial has none,
 * or the longest wait ends, before asking the store.
 */
#include "bureau/held_serial.h"

#include <nlohmann/json.hpp>

#include "host/net_wire.h"

namespace kq::bureau {

HeldSerials::Receiving::Receiving(HeldSerials& owner, std::string serial) : owner_(owner) {
  std::lock_guard lock(owner_.mutex_);
  entry_ = owner_.receiving_.insert(std::move(serial));
}

HeldSerials::Receiving::~Receiving() {
  {
    std::lock_guard lock(owner_.mutex_);
    // Erasing by iterator ends this reception only; erasing by value would also drop others
    // running under the same serial.
    owner_.receiving_.erase(entry_);
  }
  owner_.done_.notify_all();
}

std::string HeldSerials::Answer(BureauStore& store, const std::string& serial) {
  {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, longestWait_, [&] { return receiving_.count(serial) == 0; });
  }
  const bool held = store.Holding(serial).has_value();
  return nlohmann::json{{host::netwire::kHeld, held}}.dump();
}

}  // namespace kq::bureau
