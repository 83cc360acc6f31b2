#include "bureau/held_serial.h"

#include <nlohmann/json.hpp>

#include "host/net_wire.h"

namespace kq::bureau {

std::string HeldSerialAnswer(BureauStore& store, std::mutex& receiving, const std::string& serial) {
  std::lock_guard lock(receiving);
  const bool held = store.Holding(serial).has_value();
  return nlohmann::json{{host::netwire::kHeld, held}}.dump();
}

}  // namespace kq::bureau
