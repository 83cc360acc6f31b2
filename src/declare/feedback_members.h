// The members of a feedback package as the bureau writes them: XML
// documents whose document element's first child names the part. Each
// reader takes the member's file, reads it forward (member_stream.h) and
// answers what the handlers need; none touches the database. A field is
// the first text of the first child of its name, trimmed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kq/currency.h"

namespace kq::feedback {

// The part a member holds: the name of its document element's first child
// element, in lower case. Empty when the file is not well-formed XML or the
// document element has no child.
std::string PartOf(const std::string& path);

// "sbfkbody": one record per declaration result.
struct SbfkRecord {
  std::string jywysbh;
  int32_t sfcg = 0;  // 0 when not a number
  std::string fkxx;
};
// False when the body holds no record.
[[nodiscard]] bool ReadSbfk(const std::string& path, std::vector<SbfkRecord>& records);

// "kkfkbody": one record per deduction result.
struct KkfkRecord {
  std::string jywysbh;
  int32_t sfcg = 0;  // the deduction flag, 0 when not a number
  std::string fkxx;
  Currency ykkhj;    // amount to deduct, 0 when not a number
  Currency ykje;     // amount deducted, 0 when not a number
};
[[nodiscard]] bool ReadKkfk(const std::string& path, std::vector<KkfkRecord>& records);

// "zffk": the fields of the body itself.
struct ZffkFields {
  std::string WYSBH, ZFPCH, FKXX, SFCG;
};
// False when the body has no child.
[[nodiscard]] bool ReadZffk(const std::string& path, ZffkFields& fields);

// "fkxxbody": the serial it summarises (empty when it names none).
std::string ReadFkxxSerial(const std::string& path);

// "zrrxx": taxML / zrrxx / zrrxxtitle (kjywrsbh) and zrrxxbody, whose
// children are read in batches so that a member of any length is applied
// in bounded memory.
struct ZrrxxHead {
  std::string kjywrsbh;
  bool hasChildren = false;  // zrrxxbody has a child element
};
// False when the document lacks taxML, zrrxx, zrrxxtitle or zrrxxbody.
[[nodiscard]] bool ReadZrrxxHead(const std::string& path, ZrrxxHead& head);

struct ZrrxxEntry {
  bool isEntry = false;  // a "zrrxxmx" child; every child counts in the total
  std::string zzlxDm, zzhm, nsrsbh;
};
using ZrrxxBatch = std::function<void(const std::vector<ZrrxxEntry>&)>;
// Hands the children of zrrxxbody to apply in document order, at most
// batch of them at a time; false when the file does not read whole. An
// exception apply raises propagates.
[[nodiscard]] bool ReadZrrxxEntries(const std::string& path, size_t batch, const ZrrxxBatch& apply);

// A field's text as an integer; 0 when it is not one.
int32_t IntegerOr0(const std::string& text);
// Whether the text is an integer (blanks around it allowed).
bool IsInteger(const std::string& text);

}  // namespace kq::feedback
