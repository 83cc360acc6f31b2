// A value for a statement parameter.
#pragma once

#include <string>

#include "kq/host/database.h"

namespace kq::host {

// A value for a statement parameter: by name (":NAME") or, with an empty
// name, the next positional "?".
struct DBBinding {
  std::string name;
  DBValue value;
  bool blob = false;
};

}  // namespace kq::host
