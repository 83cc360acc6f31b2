/*
 * Filters an XML stream, breaking long CDATA sections into shorter ones that together hold the
 * same text. Read pulls blocks from the source and passes them to Scan, a state machine that
 * appends to out_, from which Read serves its caller. The state, the markup begun and the counters
 * are members, so a tag or a character may straddle two blocks. Cuts are made only when the XML
 * declaration names UTF-8 or no encoding; other documents pass byte for byte.
 */
#include "bureau/cdata_splitter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kq::bureau {
namespace {

// Ends the section and opens the next, so a parser that joins the two gets the text unchanged.
constexpr std::string_view kCut = "]]><![CDATA[";
constexpr std::string_view kSection = "<![CDATA[";
constexpr size_t kMaxDeclaration = 1024;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// In UTF-8 the bytes after a character's first have the form 10xxxxxx: of E4 B8 AD, the last two
// match.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The encoding the declaration names, lower case; empty when it names none.
std::string EncodingOf(std::string_view declaration) {
  // An empty result means no encoding is named, which Decide takes as UTF-8; "?" means one that
  // cannot be read, which turns cutting off.
  const size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  size_t i = at + 8;
  while (i < declaration.size() && Space(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return "?";
  ++i;
  while (i < declaration.size() && Space(declaration[i])) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return "?";
  const char quote = declaration[i++];
  const size_t end = declaration.find(quote, i);
  if (end == std::string_view::npos) return "?";
  std::string name(declaration.substr(i, end - i));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.empty() ? "?" : name;
}

}  // namespace

CdataSplitter::CdataSplitter(XmlSource source, size_t piece) : source_(std::move(source)), piece_(piece) {}

// The declaration read whole: a UTF-8 document is cut from here on, any
// other passes as it is.
void CdataSplitter::Decide() {
  std::string_view h = head_;
  if (h.substr(0, 3) == "\xEF\xBB\xBF") h.remove_prefix(3);
  const bool declared = h.size() > 6 && h.substr(0, 5) == "<?xml" && Space(h[5]) && h.substr(h.size() - 2) == "?>";
  const std::string encoding = declared ? EncodingOf(h) : "?";
  state_ = declared && (encoding.empty() || encoding == "utf-8") ? State::Content : State::Off;
  out_ += head_;
  std::string().swap(head_);
}

void CdataSplitter::Scan(const char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::Declaration: {
        head_ += p[i++];
        std::string_view h = head_;
        if (h[0] == '\xEF') h.remove_prefix(std::min<size_t>(3, h.size()));
        const std::string_view start = std::string_view(head_[0] == '\xEF' ? "\xEF\xBB\xBF<?xml" : "<?xml");
        const size_t known = std::min(head_.size(), start.size());
        // Decides as soon as the bytes stop matching the start, "?>" closes the declaration or
        // head_ grows past the limit. A document beginning "<a" is settled at its second byte,
        // with cutting off.
        if (std::string_view(head_).substr(0, known) != start.substr(0, known) ||
            (head_.size() > 1 && h.size() >= 2 && h.substr(h.size() - 2) == "?>") || head_.size() > kMaxDeclaration)
          Decide();
        break;
      }
      case State::Off:
        out_.append(p + i, n - i);
        i = n;
        break;
      case State::Content: {
        const char* lt = static_cast<const char*>(std::memchr(p + i, '<', n - i));
        const size_t end = lt ? static_cast<size_t>(lt - p) : n;
        out_.append(p + i, end - i);
        i = end;
        if (lt) {
          out_ += '<';
          ++i;
          open_ = "<";
          state_ = State::Open;
        }
        break;
      }
      case State::Open: {
        const char c = p[i++];
        out_ += c;
        open_ += c;
        // open_ grows byte by byte until the kind of markup is clear: "<![C" waits for more, "<!D"
        // ends cutting for the rest of the document, "</" goes back to Content.
        if (open_ == "<!--") {
          state_ = State::Comment;
          marks_ = 0;
        } else if (open_ == "<?") {
          state_ = State::Instruction;
          question_ = false;
        } else if (open_ == kSection) {
          state_ = State::Cdata;
          marks_ = 0;
          run_ = 0;
        } else if (open_ == "<!" || open_ == "<!-" || kSection.substr(0, open_.size()) == open_) {
          // not told apart yet
        } else if (open_[1] == '!') {
          state_ = State::Off;  // a document type declaration, or markup not known for certain
        } else if (c == '<') {
          open_ = "<";
        } else {
          state_ = State::Content;
        }
        break;
      }
      case State::Comment: {
        const char c = p[i++];
        out_ += c;
        if (c == '-') {
          ++marks_;
        } else {
          if (c == '>' && marks_ >= 2) state_ = State::Content;
          marks_ = 0;
        }
        break;
      }
      case State::Instruction: {
        const char c = p[i++];
        out_ += c;
        if (c == '>' && question_) state_ = State::Content;
        question_ = c == '?';
        break;
      }
      case State::Cdata: {
        // No cut is made right after a ']': inside a closing "]]>" it would keep the section from
        // ending there.
        if (marks_ > 0) {  // after a ']': byte by byte until the section goes on or ends
          const char c = p[i++];
          out_ += c;
          ++run_;
          if (c == ']') {
            ++marks_;
          } else {
            if (c == '>' && marks_ >= 2) state_ = State::Content;
            marks_ = 0;
          }
          break;
        }
        // Up to the next ']', cut every piece where a character starts.
        const char* bracket = static_cast<const char*>(std::memchr(p + i, ']', n - i));
        const size_t end = bracket ? static_cast<size_t>(bracket - p) : n;
        while (i < end) {
          // With piece_ 10, run_ 4 and i 0 the cut falls at 6, or at 7 if byte 6 continues a
          // character. A run already at piece_ is cut at i itself, so piece_ must be above 0 for
          // the loop to advance.
          size_t cut = i + (run_ < piece_ ? piece_ - run_ : 0);
          while (cut < end && Continuation(p[cut])) ++cut;
          // No cut is due before the bracket or the block's end; run_ carries the length on, so a
          // section can run past piece_.
          if (cut >= end) {
            out_.append(p + i, end - i);
            run_ += end - i;
            i = end;
            break;
          }
          out_.append(p + i, cut - i);
          out_ += kCut;
          run_ = 0;
          i = cut;
        }
        if (bracket) {
          out_ += ']';
          ++i;
          ++run_;
          marks_ = 1;
        }
        break;
      }
    }
  }
}

int CdataSplitter::Read(char* buf, int len) {
  // Loops because a block may yield no output while the declaration is still being gathered, and a
  // 0 returned then would look like the end.
  while (at_ == out_.size() && !ended_) {
    out_.clear();
    at_ = 0;
    in_.resize(64 << 10);
    const int n = source_(in_.data(), static_cast<int>(in_.size()));
    if (n < 0) return -1;
    if (n == 0) {
      ended_ = true;
      // The document ended within its declaration; Decide passes on what head_ still holds.
      if (state_ == State::Declaration) Decide();
    } else {
      Scan(in_.data(), static_cast<size_t>(n));
    }
  }
  const size_t k = std::min(static_cast<size_t>(std::max(len, 0)), out_.size() - at_);
  std::memcpy(buf, out_.data() + at_, k);
  at_ += k;
  return static_cast<int>(k);
}

}  // namespace kq::bureau
