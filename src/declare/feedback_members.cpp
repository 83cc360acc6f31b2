#include "src/declare/feedback_members.h"

#include <pugixml.hpp>

#include <charconv>

#include "kq/base/decimal_text.h"
#include "kq/base/text.h"

namespace kq::feedback {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_doctype;

std::string Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool Load(pugi::xml_document& doc, const std::string& text) {
  return doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8).status == pugi::status_ok;
}

pugi::xml_node FirstElement(pugi::xml_node parent) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) return child;
  return {};
}

// The body element: the document element's first child element.
pugi::xml_node Body(const pugi::xml_document& doc) { return FirstElement(doc.document_element()); }

std::string Field(pugi::xml_node node, const char* name) { return Trim(node.child(name).text().get()); }

int32_t IntegerValue(const std::string& text) {
  const std::string t = Trim(text);
  int32_t value = 0;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  (void)std::from_chars(begin, t.data() + t.size(), value);  // only called for an integer
  return value;
}

Currency AmountOr0(const std::string& text) {
  int64_t raw = 0;
  return ParseScaledDecimal(text, 4, raw) == DecimalStatus::Ok ? Currency::FromRaw(raw) : Currency{};
}

template <class Record, class Fill>
bool ReadRecords(const std::string& text, std::vector<Record>& records, Fill fill) {
  records.clear();
  pugi::xml_document doc;
  if (!Load(doc, text)) return false;
  for (pugi::xml_node record = FirstElement(Body(doc)); record; record = record.next_sibling()) {
    if (record.type() != pugi::node_element) continue;
    Record r;
    fill(record, r);
    records.push_back(std::move(r));
  }
  return !records.empty();
}

}  // namespace

bool IsInteger(const std::string& text) {
  const std::string t = Trim(text);
  int32_t value = 0;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
  return begin != t.data() + t.size() && ec == std::errc() && end == t.data() + t.size();
}

int32_t IntegerOr0(const std::string& text) { return IsInteger(text) ? IntegerValue(text) : 0; }



std::string PartOf(const std::string& text) {
  pugi::xml_document doc;
  if (!Load(doc, text)) return {};
  pugi::xml_node body = Body(doc);
  return body ? Lower(body.name()) : std::string();
}

bool ReadSbfk(const std::string& text, std::vector<SbfkRecord>& records) {
  return ReadRecords(text, records, [](pugi::xml_node n, SbfkRecord& r) {
    r.jywysbh = Field(n, "jywysbh");
    r.sfcg = IntegerOr0(Field(n, "sfcg"));
    r.fkxx = Field(n, "fkxx");
  });
}

bool ReadKkfk(const std::string& text, std::vector<KkfkRecord>& records) {
  return ReadRecords(text, records, [](pugi::xml_node n, KkfkRecord& r) {
    r.jywysbh = Field(n, "jywysbh");
    r.sfcg = IntegerOr0(Field(n, "sfcg"));
    r.fkxx = Field(n, "fkxx");
    r.ykkhj = AmountOr0(Field(n, "ykkhj"));
    r.ykje = AmountOr0(Field(n, "ykje"));
  });
}

bool ReadZffk(const std::string& text, ZffkFields& fields) {
  fields = {};
  pugi::xml_document doc;
  if (!Load(doc, text)) return false;
  pugi::xml_node body = Body(doc);
  if (!FirstElement(body)) return false;
  fields.WYSBH = Field(body, "WYSBH");
  fields.ZFPCH = Field(body, "ZFPCH");
  fields.FKXX = Field(body, "FKXX");
  fields.SFCG = Field(body, "SFCG");
  return true;
}

std::string ReadFkxxSerial(const std::string& text) {
  pugi::xml_document doc;
  if (!Load(doc, text)) return {};
  return Field(Body(doc), "jywysbh");
}

bool ReadZrrxx(const std::string& text, Zrrxx& out) {
  out = {};
  pugi::xml_document doc;
  if (!Load(doc, text)) return false;
  pugi::xml_node zrrxx = doc.child("taxML").child("zrrxx");
  pugi::xml_node title = zrrxx.child("zrrxxtitle");
  pugi::xml_node body = zrrxx.child("zrrxxbody");
  if (!title || !body) return false;
  out.kjywrsbh = Field(title, "kjywrsbh");
  for (pugi::xml_node child = body.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    ZrrxxEntry e;
    e.isEntry = std::string_view(child.name()) == "zrrxxmx";
    if (e.isEntry) {
      e.zzlxDm = Field(child, "zzlxDm");
      e.zzhm = Field(child, "zzhm");
      e.nsrsbh = Field(child, "nsrsbh");
    }
    out.children.push_back(std::move(e));
  }
  return true;
}

}  // namespace kq::feedback
