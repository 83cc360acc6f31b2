// The kinds of error raised inside the module (and inside the reference host's
// business objects). Every interface operation catches them at its boundary.
#pragma once

#include <stdexcept>
#include <string>

#pragma GCC visibility push(default)

namespace kq {

// Any error of the module; also the "general" kind.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& msg) : std::runtime_error(msg) {}
};

// A value outside the range of its type.
class RangeError : public Error {
 public:
  using Error::Error;
};

// A text that does not convert to the wanted type.
class ConvertError : public Error {
 public:
  using Error::Error;
};

// A text that does not convert when written to a property.
class PropConvertError : public ConvertError {
 public:
  using ConvertError::ConvertError;
};

// A database statement that failed.
class DatabaseError : public Error {
 public:
  using Error::Error;
};

// An index outside a list.
class IndexError : public Error {
 public:
  using Error::Error;
};

}  // namespace kq

#pragma GCC visibility pop
