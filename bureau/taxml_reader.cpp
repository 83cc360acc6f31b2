#include "bureau/taxml_reader.h"

#include <pugixml.hpp>

#include <cstdlib>

#include "kq/base/decimal_text.h"
#include "kq/currency.h"

namespace kq::bureau {
namespace {

pugi::xml_document Parse(std::string_view text, const char* what) {
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) throw ReadError(std::string(what) + " cannot be read: " + r.description());
  return doc;
}

// The element at the path of child names; ReadError when one is missing.
pugi::xml_node Path(pugi::xml_node node, std::initializer_list<const char*> names) {
  std::string path;
  for (const char* name : names) {
    path += path.empty() ? name : std::string("/") + name;
    node = node.child(name);
    if (!node) throw ReadError("element " + path + " is missing");
  }
  return node;
}

// Text and CDATA children joined.
std::string TextOf(pugi::xml_node node) {
  std::string text;
  for (pugi::xml_node c : node.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
  return text;
}

std::string Field(pugi::xml_node parent, const char* name) {
  pugi::xml_node n = parent.child(name);
  if (!n) throw ReadError(std::string("element ") + parent.name() + "/" + name + " is missing");
  return TextOf(n);
}

int64_t AmountField(pugi::xml_node parent, const char* name) { return Amount(name, Field(parent, name)); }

int64_t IntField(pugi::xml_node parent, const char* name) {
  std::string text = Field(parent, name);
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') throw ReadError(std::string("element ") + name + " is no number: " + text);
  return v;
}

// Every child element's text by name.
std::map<std::string, std::string> Fields(pugi::xml_node parent) {
  std::map<std::string, std::string> out;
  for (pugi::xml_node c : parent.children())
    if (c.type() == pugi::node_element) out[c.name()] = TextOf(c);
  return out;
}

// The amounts of a row that the totals are made of.
constexpr const char* kRowAmounts[] = {"sre",      "mssdje",     "ylbxje", "yilbxje",  "sybxje",  "zfgjjje",
                                       "ccyzje",   "yxkcdfye",   "sqkcxmqtje", "sqkcxmjehj", "jcfye", "zykcdjze",
                                       "ynssde",   "ynse",       "jmse",   "yingkjse", "ykjse",   "ybtse"};

}  // namespace

int64_t Amount(const std::string& element, const std::string& text) {
  int64_t v = 0;
  if (ParseScaledDecimal(text, 4, v) != DecimalStatus::Ok)
    throw ReadError("element " + element + " is no amount: " + text);
  return v;
}

std::string AmountText(int64_t value) {
  bool negative = value < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string frac = std::to_string(v % 10000);
  frac.insert(0, 4 - frac.size(), '0');
  while (frac.size() > 2 && frac.back() == '0') frac.pop_back();
  return (negative ? "-" : "") + std::to_string(v / 10000) + "." + frac;
}

void ReadEnvelopeHead(std::string_view text, Envelope& out, std::string& body) {
  pugi::xml_document doc = Parse(text, "the envelope");
  pugi::xml_node service = Path(doc, {"service"});
  for (pugi::xml_node e : Path(service, {"head"}).children("expand")) out.expand[Field(e, "name")] = Field(e, "value");
  body = TextOf(Path(service, {"body"}));
}

void ReadDeclarationDocument(std::string_view text, Envelope& out) {
  pugi::xml_document doc = Parse(text, "the declaration document");
  pugi::xml_node root = Path(doc, {"taxML"});
  out.jywysbh = Field(root, "jywysbh");
  out.djxh = Field(root, "djxh");
  out.sblxDm = IntField(root, "sblxDm");
  out.ywbw = Field(root, "ywbw");
  out.ywlxDm = Field(root, "ywlxDm");
}

WithholdingReport ReadWithholdingReport(std::string_view text) {
  pugi::xml_document doc = Parse(text, "the withholding report");
  pugi::xml_node bzds = Path(doc, {"taxML", "kjgrsdsbgbBzds"});
  WithholdingReport report;
  report.head = Fields(Path(bzds, {"head"}));
  for (const char* name : kRowAmounts) report.rowSums[name] = 0;
  for (pugi::xml_node mx : Path(bzds, {"body", "kjgrsdsbgbs"}).children("kjgrsdsbgbMx")) {
    DeclarationRow row;
    row.xh = IntField(mx, "xh");
    row.nsrxm = Field(mx, "nsrxm");
    row.zzlxdm = Field(mx, "zzlxdm");
    row.zzhm = Field(mx, "zzhm");
    row.nsrsbh = Field(mx, "nsrsbh");
    row.sdxmdm = Field(mx, "sdxmdm");
    row.zspmDm = Field(mx, "zspmDm");
    row.sdqjq = Field(mx, "sdqjq");
    row.sdqjz = Field(mx, "sdqjz");
    row.sre = AmountField(mx, "sre");
    row.ynssde = AmountField(mx, "ynssde");
    row.sl1 = AmountField(mx, "sl1");
    row.ynse = AmountField(mx, "ynse");
    row.ybtse = AmountField(mx, "ybtse");
    for (const char* name : kRowAmounts)
      report.rowSums[name] = (Currency::FromRaw(report.rowSums[name]) + Currency::FromRaw(AmountField(mx, name))).raw;
    report.rows.push_back(std::move(row));
  }
  for (pugi::xml_node hj : Path(bzds, {"body", "kjgrsdsbgbHj"}).children())
    if (hj.type() == pugi::node_element) report.totals[hj.name()] = Amount(hj.name(), TextOf(hj));
  return report;
}

std::map<std::string, std::string> ReadSettlementHead(std::string_view text) {
  pugi::xml_document doc = Parse(text, "the settlement details");
  return Fields(Path(doc, {"taxML", "kjbgbWjryndqsFjxx", "head"}));
}

Certificate ReadCertificate(std::string_view text) {
  pugi::xml_document doc = Parse(text, "the certificate");
  Certificate cert;
  for (pugi::xml_node e : Path(doc, {"taxML"}).children("sbbyzxx")) {
    LevyEntry entry;
    entry.xh = IntField(e, "xh");
    entry.zspmDm = Field(e, "zspmDm");
    entry.grsdssdxmDm = Field(e, "grsdssdxmDm");
    entry.skssqq = Field(e, "skssqq");
    entry.skssqz = Field(e, "skssqz");
    entry.sl1 = AmountField(e, "sl1");
    entry.sre = AmountField(e, "sre");
    entry.ynssde = AmountField(e, "ynssde");
    entry.ynse = AmountField(e, "ynse");
    entry.ybtse = AmountField(e, "ybtse");
    entry.kjskrc = IntField(e, "kjskrc");
    entry.zfsrrc = IntField(e, "zfsrrc");
    cert.entries.push_back(std::move(entry));
    cert.agents.push_back({{"kjywrsbh", Field(e, "kjywrsbh")},
                           {"kjywrdjxh", Field(e, "kjywrdjxh")},
                           {"kjywrmc", Field(e, "kjywrmc")}});
  }
  return cert;
}

}  // namespace kq::bureau
