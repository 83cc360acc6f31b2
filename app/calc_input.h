// The JSON that kqhost calc reads on standard input: checked before it is
// parsed so that no input can exhaust the stack or the number range.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace kq::app {

// Arrays and objects nest at most this deep (a row in an array with its "W").
inline constexpr int kMaxCalcNesting = 64;

// Parses text into doc; false with a one-line reason (bad JSON, nesting
// deeper than kMaxCalcNesting, a number out of range).
bool ParseCalcInput(const std::string& text, nlohmann::json& doc, std::string& error);

}  // namespace kq::app
