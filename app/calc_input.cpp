/*
 * Measures nesting with a flat scan first and hands the text to the JSON parser only if it stays
 * within kMaxCalcNesting.
 */
#include "app/calc_input.h"

namespace kq::app {

namespace {

// The deepest nesting of arrays and objects outside strings.
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > kMaxCalcNesting) return deepest;
    } else if (c == ']' || c == '}') {
      // Can go below zero on a stray closer; the parser then rejects the text at that same place.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

bool ParseCalcInput(const std::string& text, nlohmann::json& doc, std::string& error) {
  if (NestingDepth(text) > kMaxCalcNesting) {
    error = "standard input nests arrays and objects deeper than " + std::to_string(kMaxCalcNesting) + " levels";
    return false;
  }
  try {
    // doc is assigned only after the whole text has parsed. out_of_range (1e999, say) derives from
    // json::exception, so its handler has to come first.
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::out_of_range& e) {
    error = "standard input holds a number out of range: " + std::string(e.what());
    return false;
  } catch (const nlohmann::json::exception& e) {
    error = "standard input is no JSON: " + std::string(e.what());
    return false;
  }
  return true;
}

}  // namespace kq::app
