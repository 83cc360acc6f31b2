// The first error libxml2 reports while compiling a schema or reading a
// document, with its line and whether the schema found it.
#pragma once

#include <libxml/xmlerror.h>

#include <string>

namespace kq::bureau {

struct XmlFirstError {
  std::string text;
  bool validity = false;
  static void Collect(void* user, xmlErrorPtr error) {
    auto* self = static_cast<XmlFirstError*>(user);
    if (!self->text.empty() || !error || !error->message) return;
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    self->text = "line " + std::to_string(error->line) + ": " + message;
    self->validity = error->domain == XML_FROM_SCHEMASV;
  }
};

}  // namespace kq::bureau
