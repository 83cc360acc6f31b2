// A feedback member read forward from its file with libxml2's streaming
// reader: only the current node is held, whatever the member's length. The
// visitor sees the elements and their direct texts in document order.
#pragma once

#include <string>
#include <string_view>

namespace kq::feedback {

class MemberVisitor {
 public:
  // An element begins; the document element is at depth 0.
  virtual void Start(size_t depth, std::string_view name) = 0;
  // A text or CDATA child (not blank) of the open element at depth.
  virtual void Text(size_t depth, std::string_view text) = 0;
  // The element at depth ends.
  virtual void End(size_t depth) = 0;
  // True once the visitor has what it needs: the reading stops there.
  virtual bool Done() const { return false; }

 protected:
  ~MemberVisitor() = default;
};

// True when the file was read to its end (or until the visitor was done)
// and is well-formed XML with a document element. The text is taken as
// UTF-8 whatever its declaration says; no DTD, external entity or network
// resource is loaded. An exception the visitor raises propagates.
[[nodiscard]] bool ReadMember(const std::string& path, MemberVisitor& visitor);

}  // namespace kq::feedback
