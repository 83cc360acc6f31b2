/*
 * Parses the bureau's XML replies into name-to-text maps and converts single texts to numbers and
 * dates. Both readers clear their result, load the bytes with pugixml, check the list and then
 * copy the entries out, so nothing returned refers to the parsed document. Structural faults come
 * back as a Status, whereas a text that cannot be converted yields the fallback value of
 * DecimalOf, SerialOf or DateOf.
 */
#include "src/payment/bureau_files.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "kq/base/date_parse.h"
#include "kq/host/tax_pay_service.h"
#include "src/payment/pay_messages.h"

namespace kq::pay {
namespace {


std::string Trimmed(std::string_view s) {
  const char* blanks = " \t\r\n";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(blanks);
  return std::string(s.substr(first, last - first + 1));
}

// The text of an element: its character data, CDATA included, trimmed.
std::string ElementText(const pugi::xml_node& element) {
  std::string text;
  // Only direct text children count: text inside nested elements is left out, and pieces split by
  // CDATA are joined before trimming.
  for (pugi::xml_node n : element.children())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
  return Trimmed(text);
}

XmlFields FieldsOf(const pugi::xml_node& entry) {
  XmlFields fields;
  // Set keeps the first value of a repeated name, since emplace does not overwrite.
  for (pugi::xml_node child : entry.children())
    if (child.type() == pugi::node_element) fields.Set(child.name(), ElementText(child));
  return fields;
}

std::vector<pugi::xml_node> Elements(const pugi::xml_node& parent) {
  std::vector<pugi::xml_node> list;
  for (pugi::xml_node child : parent.children())
    if (child.type() == pugi::node_element) list.push_back(child);
  return list;
}

// The document's element, or null when the bytes are no XML or have none.
pugi::xml_node DocumentElement(pugi::xml_document& doc, std::string_view bytes) {
  const pugi::xml_parse_result parsed =
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) return {};
  // The returned node points into doc, so doc must outlive it.
  return doc.document_element();
}

// The entries of `yzxxGrid` under the document element; false when the list
// or its first `yzxxGridlb` is missing.
bool GridEntries(const pugi::xml_node& root, std::vector<pugi::xml_node>& entries) {
  pugi::xml_node grid = root.child("yzxxGrid");
  // One yzxxGridlb has to be present, but entries then takes in child elements of other names too.
  if (!grid || !grid.child("yzxxGridlb")) return false;
  entries = Elements(grid);
  return true;
}

}  // namespace

const std::string* XmlFields::Find(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

Status ReadOwedTaxFile(std::string_view bytes, OwedTaxFile& file) {
  file.items.clear();
  pugi::xml_document doc;
  pugi::xml_node root = DocumentElement(doc, bytes);
  if (!root) return Status::Error(kErrNoOwedFile, kMsgNoOwedFile);
  std::vector<pugi::xml_node> entries;
  if (!GridEntries(root, entries)) return Status::Error(kErrBadFile, kMsgBadFile);
  for (const pugi::xml_node& entry : entries) file.items.push_back(FieldsOf(entry));
  return Status::Ok();
}

Status ReadDeductionFeedback(std::string_view bytes, DeductionFeedback& feedback) {
  feedback.entries.clear();
  pugi::xml_document doc;
  pugi::xml_node root = DocumentElement(doc, bytes);
  if (!root) return Status::Error(kErrNoFeedbackFile, kMsgNoFeedbackFile);
  std::vector<pugi::xml_node> entries;
  if (!GridEntries(root, entries)) return Status::Error(kErrBadFile, kMsgBadFile);
  for (const pugi::xml_node& node : entries) {
    DeductionEntry entry;
    entry.fields = FieldsOf(node);
    pugi::xml_node items = node.child("szmxGrid");
    if (items) {
      for (const pugi::xml_node& item : Elements(items)) entry.taxItems.push_back(FieldsOf(item));
      // The empty test must precede front(). An entry without szmxGrid does not get here and keeps
      // complete false, yet it is still added to the list.
      entry.complete = items.child("szmxGridlb") && !entry.taxItems.empty() &&
                       entry.taxItems.front().Find("yzpzxh") != nullptr;
    }
    feedback.entries.push_back(std::move(entry));
  }
  return Status::Ok();
}

double DecimalOf(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // end must reach the last character: "12.5" passes, while "1,200" stops at the comma and gives
  // 0.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return 0;
  // Only plain decimals: no hexadecimal, no "inf" or "nan" spellings.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return 0;
  return value;
}

int32_t SerialOf(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Partial matches, a leading "+" and values beyond int32_t give -1: "12a" stops at "a", and
  // "3000000000" is out of range.
  if (text.empty() || ec != std::errc() || ptr != end) return -1;
  return value;
}

DateTime DateOf(const std::string& text) { return ParseDateTimeDef(text, kPayNoDate); }

}  // namespace kq::pay
