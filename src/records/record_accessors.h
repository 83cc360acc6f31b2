// The getter and setter pair of a record field: they only read and write the
// member, so each record declares its fields once and lists the pairs.
#pragma once

#include <string>

// A field held by value (integers, booleans, amounts, dates).
#define KQ_VALUE_FIELD(Type, Name)                     \
  Type Get##Name() override { return Name; }           \
  void Set##Name(Type value) override { Name = value; }

// A text field.
#define KQ_TEXT_FIELD(Name)                                        \
  std::string Get##Name() override { return Name; }                \
  void Set##Name(const std::string& value) override { Name = value; }

// An amount kept in the record's compact store `amounts_` under slot k<Name>.
#define KQ_AMOUNT_FIELD(Name)                                        \
  Currency Get##Name() override { return amounts_.Get(k##Name); }    \
  void Set##Name(Currency value) override { amounts_.Set(k##Name, value); }
