/*
 * Reads feedback documents as a stream of element events and turns them into plain records.
 * ReadMember drives a visitor with starts, texts and ends, each with a depth where the document
 * element is 0. The visitors pair a PathTracker, which knows whether the wanted element is open,
 * with Fields, which collects the texts of its children. The tracker is moved first on a start and
 * last on an end, so an element still counts as open while its own end is handled. Absent fields
 * come out empty, and absent or unreadable numbers as zero.
 */
#include "src/declare/feedback_members.h"

#include <charconv>
#include <string_view>

#include "kq/base/decimal_text.h"
#include "src/declare/member_stream.h"

namespace kq::feedback {

namespace {

// Text made only of blanks gives an empty string. In " ab " the first kept position is 1 and the
// last 2, so two characters are copied.
std::string Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// Changes only ASCII letters, whatever the locale, so the bytes of multi-byte characters pass
// through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int32_t IntegerValue(const std::string& text) {
  const std::string t = Trim(text);
  int32_t value = 0;
  // from_chars does not accept a leading plus, so it is stepped over: "+12" is read from the "1".
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  (void)std::from_chars(begin, t.data() + t.size(), value);  // only called for an integer
  return value;
}

// The amount is held as an integer with four decimals, so "12.5" becomes raw 125000. Text that
// does not parse gives zero, which the caller cannot tell from a real zero.
Currency AmountOr0(const std::string& text) {
  int64_t raw = 0;
  return ParseScaledDecimal(text, 4, raw) == DecimalStatus::Ok ? Currency::FromRaw(raw) : Currency{};
}

// The fields of one element, fed with its children's starts, direct texts
// and ends: of each name, the first text of the first child so named.
class Fields {
 public:
  // The sizes come from the member names_, which is declared first and so already filled; the
  // parameter has been moved from by then.
  explicit Fields(std::vector<const char*> names) : names_(std::move(names)), values_(names_.size()) {}

  void Clear() {
    values_.assign(names_.size(), Value{});
    current_ = nullptr;
  }
  // The first child claims its name even when it is empty: an empty sfcg followed by one holding
  // "1" leaves the field empty. Names are compared with case.
  void ChildStart(std::string_view name) {
    current_ = nullptr;
    for (size_t i = 0; i < names_.size(); ++i)
      if (name == names_[i] && !values_[i].seen) {
        values_[i].seen = true;
        current_ = &values_[i];
      }
  }
  // When a nested element splits a child's text, only the first piece is kept, even if that piece
  // is blank.
  void ChildText(std::string_view text) {
    if (current_ && !current_->hasText) {
      current_->text = Trim(text);
      current_->hasText = true;
    }
  }
  void ChildEnd() { current_ = nullptr; }
  // The index is the position in the list of names given to the constructor, and it is not
  // range-checked.
  const std::string& operator[](size_t i) const { return values_[i].text; }

 private:
  struct Value {
    bool seen = false, hasText = false;
    std::string text;
  };
  std::vector<const char*> names_;
  std::vector<Value> values_;
  // Points into values_, so that vector must not be resized while a child is open.
  Value* current_ = nullptr;
};

// Feeds the children of one element at a depth into its fields.
struct FieldsAt {
  Fields& fields;
  size_t depth;
  void Start(size_t at, std::string_view name) const {
    // Lets only direct children through: with depth 2, events at 3 count and those at 4 or deeper
    // are ignored.
    if (at == depth + 1) fields.ChildStart(name);
  }
  void Text(size_t at, std::string_view text) const {
    if (at == depth + 1) fields.ChildText(text);
  }
  void End(size_t at) const {
    if (at == depth + 1) fields.ChildEnd();
  }
};

// Which element of a path is open: the first child of each step's name (or
// of any name for an empty step) under the one before it, from the
// document element down.
class PathTracker {
 public:
  explicit PathTracker(std::vector<const char*> steps) : steps_(std::move(steps)), taken_(steps_.size()) {}
  // How deep the open elements follow the path (0: not even the root).
  size_t matched() const { return matched_; }
  // Whether the element of the last step was opened at all.
  bool reached() const { return reached_; }

  // An element can extend the path only when its depth equals the number of steps matched, which
  // means its parent is the last one on the path. A taken step is never matched again, so a second
  // zrrxx is not entered, even if the first had no zrrxxbody.
  void Start(size_t depth, std::string_view name) {
    if (depth != matched_ || matched_ >= steps_.size() || taken_[depth]) return;
    if (*steps_[depth] && name != steps_[depth]) return;
    taken_[depth] = true;
    ++matched_;
    if (matched_ == steps_.size()) reached_ = true;
  }
  void End(size_t depth) {
    // Only the end of the deepest matched element shortens the path; with three steps matched that
    // is an end at depth 2, and ends further down change nothing.
    if (matched_ > 0 && depth == matched_ - 1) --matched_;
  }

 private:
  std::vector<const char*> steps_;
  std::vector<bool> taken_;
  size_t matched_ = 0;
  bool reached_ = false;
};

// The part: the first child element of the document element.
class PartVisitor : public MemberVisitor {
 public:
  void Start(size_t depth, std::string_view name) override {
    if (depth == 1 && part_.empty()) part_ = Lower(name);
  }
  void Text(size_t, std::string_view) override {}
  void End(size_t) override {}
  std::string part_;
};

// The records of a body: each child element of the body with its fields.
template <class Record, class Fill>
class RecordsVisitor : public MemberVisitor {
 public:
  RecordsVisitor(std::vector<const char*> names, std::vector<Record>& records, Fill fill)
      : fields_(std::move(names)), records_(records), fill_(fill) {}
  void Start(size_t depth, std::string_view name) override {
    body_.Start(depth, name);
    // The document element is at 0, the body at 1 and each record at 2. A record may have any
    // name, and clearing the fields keeps values of the previous one out.
    if (depth == 2 && InBody()) {
      inRecord_ = true;
      fields_.Clear();
    } else if (inRecord_) {
      FieldsAt{fields_, 2}.Start(depth, name);
    }
  }
  void Text(size_t depth, std::string_view text) override {
    if (inRecord_) FieldsAt{fields_, 2}.Text(depth, text);
  }
  void End(size_t depth) override {
    if (inRecord_ && depth == 2) {
      inRecord_ = false;
      Record r;
      // Filled at the record's end, when all its children have been seen. A record without the
      // wanted children is still added, with empty or zero values.
      fill_(fields_, r);
      records_.push_back(std::move(r));
    } else if (inRecord_) {
      FieldsAt{fields_, 2}.End(depth);
    }
    body_.End(depth);
  }

 private:
  bool InBody() const { return body_.matched() == 2; }
  PathTracker body_{{"", ""}};
  Fields fields_;
  std::vector<Record>& records_;
  Fill fill_;
  bool inRecord_ = false;
};

// False means either that the member could not be read or that it held no record.
template <class Record, class Fill>
bool ReadRecords(const std::string& path, std::vector<const char*> names, std::vector<Record>& records, Fill fill) {
  records.clear();
  RecordsVisitor<Record, Fill> visitor(std::move(names), records, fill);
  if (!ReadMember(path, visitor)) {
    // Records gathered before the failure are dropped, so the caller never gets part of a file.
    records.clear();
    return false;
  }
  return !records.empty();
}

// The fields of the body element itself, and whether it has a child.
class BodyFieldsVisitor : public MemberVisitor {
 public:
  explicit BodyFieldsVisitor(std::vector<const char*> names) : fields_(std::move(names)) {}
  void Start(size_t depth, std::string_view name) override {
    body_.Start(depth, name);
    if (depth == 2 && InBody()) hasChild_ = true;
    // The body's own start at depth 1 also gets here, but FieldsAt passes on only depth 2, its
    // direct children.
    if (InBody()) FieldsAt{fields_, 1}.Start(depth, name);
  }
  void Text(size_t depth, std::string_view text) override {
    if (InBody()) FieldsAt{fields_, 1}.Text(depth, text);
  }
  void End(size_t depth) override {
    if (InBody()) FieldsAt{fields_, 1}.End(depth);
    body_.End(depth);
  }
  const Fields& fields() const { return fields_; }
  bool hasChild() const { return hasChild_; }

 private:
  // The body open, or a child of it: the path holds the root and the body.
  bool InBody() const { return body_.matched() == 2; }
  PathTracker body_{{"", ""}};
  Fields fields_;
  bool hasChild_ = false;
};

const std::vector<const char*> kZrrxxTitle = {"taxML", "zrrxx", "zrrxxtitle"};
const std::vector<const char*> kZrrxxBody = {"taxML", "zrrxx", "zrrxxbody"};

// The title's kjywrsbh and whether the body has a child; done once both
// are known.
class ZrrxxHeadVisitor : public MemberVisitor {
 public:
  void Start(size_t depth, std::string_view name) override {
    title_.Start(depth, name);
    body_.Start(depth, name);
    if (title_.matched() == 3) FieldsAt{fields_, 2}.Start(depth, name);
    if (body_.matched() == 3 && depth == 3) hasChildren_ = true;
  }
  void Text(size_t depth, std::string_view text) override {
    if (title_.matched() == 3) FieldsAt{fields_, 2}.Text(depth, text);
  }
  void End(size_t depth) override {
    if (title_.matched() == 3) {
      FieldsAt{fields_, 2}.End(depth);
      // Must be noted before title_.End below, which takes the match back to 2 and would make this
      // branch unreachable for the title's end.
      if (depth == 2) titleRead_ = true;
    }
    title_.End(depth);
    body_.End(depth);
  }
  // One child settles the question about the body at once; that it has none is known only when it
  // closes. Title and body may come in either order.
  bool Done() const override { return titleRead_ && (hasChildren_ || bodyRead_()); }

  PathTracker title_{kZrrxxTitle}, body_{kZrrxxBody};
  Fields fields_{{"kjywrsbh"}};
  bool titleRead_ = false, hasChildren_ = false;

 private:
  // Reached but no longer fully matched means the body was opened and has closed again.
  bool bodyRead_() const { return body_.reached() && body_.matched() < 3; }
};

// The children of zrrxxbody, in batches.
class ZrrxxEntriesVisitor : public MemberVisitor {
 public:
  // A batch of 0 acts as 1, handing over each child as it ends. The callback is kept by reference
  // and must outlive the visitor.
  ZrrxxEntriesVisitor(size_t batch, const ZrrxxBatch& apply) : batch_(batch == 0 ? 1 : batch), apply_(apply) {}
  void Start(size_t depth, std::string_view name) override {
    body_.Start(depth, name);
    if (body_.matched() != 3) return;
    if (depth == 3) {
      inChild_ = true;
      entry_ = {};
      // Children with another name are delivered too, with isEntry false and no field values, so
      // the callback sees each child in document order.
      entry_.isEntry = name == "zrrxxmx";
      fields_.Clear();
    } else {
      FieldsAt{fields_, 3}.Start(depth, name);
    }
  }
  void Text(size_t depth, std::string_view text) override {
    if (inChild_) FieldsAt{fields_, 3}.Text(depth, text);
  }
  void End(size_t depth) override {
    if (inChild_ && depth == 3) {
      inChild_ = false;
      if (entry_.isEntry) {
        entry_.zzlxDm = fields_[0];
        entry_.zzhm = fields_[1];
        entry_.nsrsbh = fields_[2];
      }
      // The entry is moved away here and set up afresh at the next child's start.
      pending_.push_back(std::move(entry_));
      if (pending_.size() >= batch_) Flush();
    } else if (inChild_) {
      FieldsAt{fields_, 3}.End(depth);
    }
    body_.End(depth);
  }
  // Hands over what is waiting, if anything. Five children in batches of 2 arrive as 2, 2 and 1,
  // the last one through the call in ReadZrrxxEntries.
  void Flush() {
    if (pending_.empty()) return;
    apply_(pending_);
    pending_.clear();
  }

 private:
  size_t batch_;
  const ZrrxxBatch& apply_;
  PathTracker body_{kZrrxxBody};
  Fields fields_{{"zzlxDm", "zzhm", "nsrsbh"}};
  ZrrxxEntry entry_;
  std::vector<ZrrxxEntry> pending_;
  bool inChild_ = false;
};

}  // namespace

// The whole trimmed text must be a number within int32_t: "12" and "+12" pass, while "", "+",
// "12a" and "2147483648" do not.
bool IsInteger(const std::string& text) {
  const std::string t = Trim(text);
  int32_t value = 0;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
  return begin != t.data() + t.size() && ec == std::errc() && end == t.data() + t.size();
}

int32_t IntegerOr0(const std::string& text) { return IsInteger(text) ? IntegerValue(text) : 0; }

// An unreadable member and a document element without children both answer an empty string.
std::string PartOf(const std::string& path) {
  PartVisitor visitor;
  return ReadMember(path, visitor) ? visitor.part_ : std::string();
}

bool ReadSbfk(const std::string& path, std::vector<SbfkRecord>& records) {
  // The positions used in the filler follow this list of names, so the two must be changed
  // together.
  return ReadRecords(path, {"jywysbh", "sfcg", "fkxx"}, records, [](const Fields& f, SbfkRecord& r) {
    r.jywysbh = f[0];
    r.sfcg = IntegerOr0(f[1]);
    r.fkxx = f[2];
  });
}

bool ReadKkfk(const std::string& path, std::vector<KkfkRecord>& records) {
  return ReadRecords(path, {"jywysbh", "sfcg", "fkxx", "ykkhj", "ykje"}, records, [](const Fields& f, KkfkRecord& r) {
    r.jywysbh = f[0];
    r.sfcg = IntegerOr0(f[1]);
    r.fkxx = f[2];
    r.ykkhj = AmountOr0(f[3]);
    r.ykje = AmountOr0(f[4]);
  });
}

bool ReadZffk(const std::string& path, ZffkFields& fields) {
  // Emptied first, so a false answer leaves no values from an earlier call.
  fields = {};
  BodyFieldsVisitor visitor({"WYSBH", "ZFPCH", "FKXX", "SFCG"});
  if (!ReadMember(path, visitor) || !visitor.hasChild()) return false;
  const Fields& f = visitor.fields();
  fields.WYSBH = f[0];
  fields.ZFPCH = f[1];
  fields.FKXX = f[2];
  fields.SFCG = f[3];
  return true;
}

std::string ReadFkxxSerial(const std::string& path) {
  BodyFieldsVisitor visitor({"jywysbh"});
  return ReadMember(path, visitor) ? visitor.fields()[0] : std::string();
}

bool ReadZrrxxHead(const std::string& path, ZrrxxHead& head) {
  head = {};
  ZrrxxHeadVisitor visitor;
  // Both the title and the body must be present; a body without children is still a success,
  // reported through hasChildren.
  if (!ReadMember(path, visitor) || !visitor.title_.reached() || !visitor.body_.reached()) return false;
  head.kjywrsbh = visitor.fields_[0];
  head.hasChildren = visitor.hasChildren_;
  return true;
}

bool ReadZrrxxEntries(const std::string& path, size_t batch, const ZrrxxBatch& apply) {
  ZrrxxEntriesVisitor visitor(batch, apply);
  // Batches already handed to apply are not taken back when reading fails later, so false does not
  // mean that nothing was applied; only the waiting remainder is dropped.
  if (!ReadMember(path, visitor)) return false;
  visitor.Flush();
  return true;
}

}  // namespace kq::feedback
