// The name table of the business message files: taxpayer names that the
// ANSI code page (GBK) cannot hold stand in the file text as "[xm<n>]" while
// the text passes through GBK, and are put back afterwards. The table has no
// fixed size: a block may protect any number of names.
#pragma once

#include <string>
#include <vector>

namespace kq {

class NameTable {
 public:
  // Empties the table (at the start of every block that uses it).
  void Clear() { names_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }

  // The name itself when it survives GBK; otherwise (a '?' after the
  // conversion, also a name that holds '?' itself) the placeholder of its
  // new position.
  std::string ProtectName(const std::string& name);
  // Replaces every placeholder of a stored position by its name.
  std::string RestoreNames(const std::string& text) const;

 private:
  std::vector<std::string> names_;
};

// Text as the ANSI code page leaves it: through GBK and back to UTF-8
// (characters outside GBK become '?'); ASCII text is left as it is.
std::string AnsiText(const std::string& text);

// A block of file text as the ANSI code page leaves it: through GBK and back
// to UTF-8 (characters outside GBK become '?'), then the protected names put
// back.
std::string ThroughAnsi(const std::string& text, const NameTable& names);

}  // namespace kq
