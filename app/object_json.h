// The JSON form of a record: every property by name, amounts as numbers
// with their stored decimals, integers as numbers, booleans as booleans,
// the rest as text made valid UTF-8 (SafeText). Made as nlohmann::json, or
// written straight into a JsonWriter in the same bytes as its dump.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json_writer.h"
#include "kq/business_object.h"

namespace kq::app {

nlohmann::json ObjectJson(IBusinessObject* object);

// A text member beside the record's properties (one of the same name gives
// way to it).
struct TextMember {
  std::string_view name;
  std::string_view text;
};

// ObjectJson of object with the members added (texts made valid), written
// as its dump is.
void WriteObjectJson(JsonWriter& w, IBusinessObject* object, std::initializer_list<TextMember> added = {});

}  // namespace kq::app
