// kqhost calc's work on its input: detail rows given as JSON, computed by the
// module's CalcTax.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace kq::app {

// An input that cannot be read: which row and field, and why.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Computes the rows of input (one JSON object, or an array of them) on the
// running host with the module loaded, and returns them as printed: each row
// with every property and its "result". Raises InputError for input that is
// no JSON, no row, an unknown field or a value that does not convert, and
// std::exception when the host or the module cannot serve.
std::string CalcRows(const std::string& input);

}  // namespace kq::app
