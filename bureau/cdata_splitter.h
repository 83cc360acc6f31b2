// A document's bytes with each long CDATA section cut into sections of
// about a piece's length ("…]]><![CDATA[…" put between two characters), so
// that libxml2 never holds a long section whole (its pull parser gathers a
// section before handing it on; its push parser rescans one that holds no
// '>' at every chunk). The document's characters, lines and validity are
// the same: adjacent sections are one text.
//
// Only a document that declares itself UTF-8 (or names no encoding) is
// cut, and only where its markup is known for certain: its sections are
// found past comments and processing instructions, and nothing more is cut
// once a document type declaration begins. A cut falls before an ASCII
// byte or a UTF-8 lead byte, never inside a "]]>".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bureau/xml_stream.h"

namespace kq::bureau {

class CdataSplitter {
 public:
  explicit CdataSplitter(XmlSource source, size_t piece = 16 << 10);
  // The next bytes, as XmlSource: the count, 0 at the end, -1 when the
  // source failed.
  int Read(char* buf, int len);

 private:
  enum class State { Declaration, Content, Open, Comment, Instruction, Cdata, Off };
  void Decide();  // at the end of the declaration, or what stands for it
  void Scan(const char* p, size_t n);

  XmlSource source_;
  size_t piece_;
  State state_ = State::Declaration;
  std::string head_;    // the declaration while it is read
  std::string open_;    // the markup after '<' while it is told apart
  int marks_ = 0;       // ']' (a section) or '-' (a comment) just before
  bool question_ = false;  // '?' just before (an instruction)
  size_t run_ = 0;      // the section's bytes since its start or last cut
  std::vector<char> in_;
  std::string out_;
  size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace kq::bureau
