// The shape of a statement text: the text with its literal values replaced
// by parameters, and those values, so that statements differing only in
// their literals share one prepared statement.
//
// The text is read by SQLite's rules (quoted strings with doubled quotes,
// numbers, X'..' blobs, NULL, comments, quoted identifiers). Each value is
// what SQLite makes of the literal: a quoted text is text, an integer that
// fits 64 bits is an integer, a decimal is the double SQLite reads for it, a
// blob is a blob; bound without affinity, as a literal has none, so
// comparisons and column affinity behave as with the literal. A literal is
// kept in the shape where a parameter would mean something else or its value
// is not certain: in a SELECT's result columns (their names are the
// literal's text), after ORDER BY, GROUP BY and PARTITION BY (a number there
// names a column), hexadecimal numbers, integers beyond 64 bits, decimals
// that SQLite might round otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/db_binding.h"

namespace kq::host {

struct StatementShape {
  std::string text;                 // the statement with "?" for each value
  std::vector<DBBinding> values;    // positional, in the text's order
  std::vector<size_t> marks;        // where each value's "?" is in text
};

// The shape of one DML statement (SELECT, INSERT, UPDATE, DELETE, REPLACE,
// WITH, VALUES); nothing for a text it cannot shape with certainty: DDL,
// PRAGMA and the like, several statements, a text with parameters of its own,
// a token SQLite would refuse, a NUL byte.
std::optional<StatementShape> ShapeOf(std::string_view sql);

}  // namespace kq::host
