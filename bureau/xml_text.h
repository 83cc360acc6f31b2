// The bureau's replies written as text: an element's value escaped, and a
// whole element of one value.
#pragma once

#include <string>

namespace kq::bureau {

inline std::string XmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "<name>value</name>", the value escaped.
inline std::string XmlElement(const char* name, const std::string& value) {
  return std::string("<") + name + ">" + XmlEscaped(value) + "</" + name + ">";
}

}  // namespace kq::bureau
