// kqhost's JSON writer against nlohmann's dump, whose bytes it keeps: texts
// (every control character, quotes, non-ASCII, bad UTF-8), numbers, nesting
// and empty containers, and the JSON of a record.
#include "app/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>

#include "app/object_json.h"
#include "app/output.h"
#include "kq/base/business_object.h"

namespace kq::test {
namespace {

using app::JsonWriter;
constexpr auto kReplace = nlohmann::json::error_handler_t::replace;

std::string Dump(const nlohmann::json& j) { return j.dump(2, ' ', false, kReplace); }

// j as dump writes it depth levels deep inside another document.
std::string NestedDump(const nlohmann::json& j, int depth) {
  std::string text;
  nlohmann::detail::serializer<nlohmann::json> serializer(nlohmann::detail::output_adapter<char>(text), ' ', kReplace);
  serializer.dump(j, true, false, 2, static_cast<unsigned>(2 * depth));
  return text;
}

std::string Written(std::string_view text, bool safe) {
  std::string out;
  if (safe) app::AppendSafeJsonString(out, text);
  else app::AppendJsonString(out, text);
  return out;
}

// Texts where escaping and the handling of bad UTF-8 can go wrong.
std::vector<std::string> TrickyTexts() {
  std::vector<std::string> texts = {
      "", "plain", "\"quoted\"", "back\\slash", "slash/", "\x7F", "caf\xC3\xA9", "\xE5\xBC\xA0\xE4\xBC\x9F",
      "\xF0\x9F\x98\x80 smile", "\xEF\xBF\xBD",
      // bad: a lone continuation, bytes that start nothing, overlong forms,
      // a surrogate, beyond U+10FFFF, cut sequences inside and at the end
      "\x80", "a\xBFz", "\xC0\x80", "\xC1\xBF", "\xF5\x80\x80\x80", "\xFF\xFE", "\xE0\x80\x80", "\xE0\x9F\xBF",
      "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xE4\xB8",
      "\xE4\xB8" "A", "\xE4" "\xE4\xB8\xAD", "\xF0\x9F\x98", "\xF0\x9F\x98" "A\"", "\xC3", "x\xC3", "\xC3\xC3\xA9",
      "\xE4\xFF", "J\xF6rg \"\xE9\"\n", std::string("nul\0in", 6)};
  for (int c = 0; c < 0x20; ++c) texts.push_back(std::string("<") + static_cast<char>(c) + ">");
  return texts;
}

TEST(JsonWriter, TextsAreWrittenAsDumpWritesThem) {
  for (const std::string& text : TrickyTexts()) {
    EXPECT_EQ(Written(text, false), Dump(nlohmann::json(text))) << nlohmann::json(text).dump(-1, ' ', true, kReplace);
    EXPECT_EQ(Written(text, true), Dump(nlohmann::json(app::SafeText(text))))
        << nlohmann::json(text).dump(-1, ' ', true, kReplace);
  }
}

TEST(JsonWriter, RandomBytesAreWrittenAsDumpWritesThem) {
  // Bytes drawn mostly from the ones that matter to UTF-8 and escaping.
  const unsigned char pool[] = {'a', '"', '\\', 0x00, 0x1F, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(20);
  std::uniform_int_distribution<size_t> length(0, 12), pick(0, sizeof pool - 1);
  std::uniform_int_distribution<int> any(0, 255), coin(0, 3);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (size_t n = length(random); n > 0; --n)
      text += static_cast<char>(coin(random) == 0 ? any(random) : pool[pick(random)]);
    ASSERT_EQ(Written(text, false), Dump(nlohmann::json(text))) << nlohmann::json(text).dump(-1, ' ', true, kReplace);
    ASSERT_EQ(Written(text, true), Dump(nlohmann::json(app::SafeText(text))))
        << nlohmann::json(text).dump(-1, ' ', true, kReplace);
  }
}

TEST(JsonWriter, NumbersAreWrittenAsDumpWritesThem) {
  const int64_t integers[] = {0, 1, -1, 42, -1234567, std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
  for (const int64_t n : integers) {
    std::string out;
    JsonWriter(out).Integer(n);
    EXPECT_EQ(out, Dump(nlohmann::json(n)));
  }
  // Amounts as kqhost shows them (ten-thousandths over 10000) and others.
  const int64_t raws[] = {0, 1, 100, 12345, -12345, 10000, -10000, 1234567800, 999999999999, -50,
                          922337203685477580, -922337203685477580};
  std::vector<double> floats = {-0.0, 0.1, 1e15, 1e16, 1.5e-7, 123456789012345678.0, 3.14159,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
  for (const int64_t raw : raws) floats.push_back(static_cast<double>(raw) / 10000.0);
  for (const double x : floats) {
    std::string out;
    JsonWriter(out).Float(x);
    EXPECT_EQ(out, Dump(nlohmann::json(x))) << x;
  }
  for (const double x : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    std::string out;
    JsonWriter(out).Float(x);
    EXPECT_EQ(out, "null");
    EXPECT_EQ(out, Dump(nlohmann::json(x)));
  }
}

// Writes j as its members and elements, each a call of the writer.
void WriteAll(JsonWriter& w, const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::object:
      w.BeginObject();
      for (const auto& [key, value] : j.items()) {
        w.Key(key);
        WriteAll(w, value);
      }
      w.EndObject();
      return;
    case nlohmann::json::value_t::array:
      w.BeginArray();
      for (const nlohmann::json& e : j) WriteAll(w, e);
      w.EndArray();
      return;
    case nlohmann::json::value_t::string: return w.String(j.get<std::string>());
    case nlohmann::json::value_t::boolean: return w.Bool(j.get<bool>());
    case nlohmann::json::value_t::number_float: return w.Float(j.get<double>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return w.Integer(j.get<int64_t>());
    default: return w.Null();
  }
}

TEST(JsonWriter, NestingAndEmptyContainersAreWrittenAsDumpWritesThem) {
  const nlohmann::json document = {
      {"a", nlohmann::json::array()},
      {"b", nlohmann::json::object()},
      {"c", {1, -2, 2.5, "x", nullptr, true, false, nlohmann::json::array(), nlohmann::json::object()}},
      {"d", {{"e", {{"f", {nlohmann::json::array({nlohmann::json::array()})}}}}, {"g", "\xE4\xB8"}}},
      {"\xC3\x28 key", "v"},
      {"rows", {{{"SRE", 1234.5}, {"XM", "J\xF6rg"}}, {{"SRE", 0.0}}}}};
  for (const nlohmann::json& value : {document, nlohmann::json::array(), nlohmann::json::object(),
                                      nlohmann::json::array({nlohmann::json::object()}), nlohmann::json("t")}) {
    std::string out;
    JsonWriter w(out);
    WriteAll(w, value);
    EXPECT_EQ(out, Dump(value));

    // Made as nlohmann::json and written in the same place: the same bytes.
    std::string made;
    JsonWriter m(made);
    m.BeginArray();
    m.Value(value);
    WriteAll(m, value);
    m.EndArray();
    EXPECT_EQ(made, Dump(nlohmann::json::array({value, value})));

    // Three levels deep in another document, and sent to a stream in
    // pieces as it is written.
    const nlohmann::json outer = {{"x", {{"y", {{"z", value}}}}}};
    std::string nested, pieces;
    std::ostringstream sink;
    JsonWriter deep(nested, 3);
    WriteAll(deep, value);
    JsonWriter flushed(pieces, 3, &sink, 1);
    WriteAll(flushed, value);
    flushed.Flush();
    const std::string whole = Dump(outer);
    const std::string prefix = "{\n  \"x\": {\n    \"y\": {\n      \"z\": ";
    ASSERT_EQ(whole.rfind(prefix, 0), 0u);
    EXPECT_EQ(prefix + nested + "\n    }\n  }\n}", whole);
    EXPECT_EQ(sink.str(), nested);
    EXPECT_TRUE(pieces.empty());
  }
}

// A record with a property of each way kqhost shows one: an amount, two
// integers, booleans and an enumeration, texts (one of them bad UTF-8, one
// a text property whose value is a number), a date, a name given twice, a
// name in lower case and a property that cannot be read.
class TShownRecord : public BusinessObjectImpl<IBusinessObject> {
 public:
  TShownRecord() : BusinessObjectImpl(ClassProps()) {}
  std::string ClassName() const override { return "TShownRecord"; }

  static const PropList& ClassProps() {
    static const PropList list = BuildProps<TShownRecord>(&TBusinessObject::ClassProps(), [](auto& b) {
      b.Text("XM", &TShownRecord::xm)
          .Amount("SRE", &TShownRecord::sre)
          .Int("KJYWRID", &TShownRecord::kjywrid)
          .Int64("XH", &TShownRecord::xh)
          .Bool("SFSB", &TShownRecord::sfsb)
          .Tristate("ZT", &TShownRecord::zt)
          .Date("QSRQ", &TShownRecord::qsrq)
          .Float("SL", &TShownRecord::sl)
          .Text("bz", &TShownRecord::bz)
          .Text("NSRID", &TShownRecord::nsrid)
          .Amount("SRE", &TShownRecord::sre2);
      PropDescriptor number;
      number.name = "HM";
      number.get = [](const TBusinessObject&) { return PropValue(int64_t{77}); };
      b.Custom(number);
      PropDescriptor hidden;
      hidden.name = "MM";
      hidden.readable = false;
      hidden.get = [](const TBusinessObject&) { return PropValue(std::string("secret")); };
      b.Custom(hidden);
    });
    return list;
  }

  std::string xm = "J\xF6rg \"Z\"\t\xE5\xBC\xA0";
  Currency sre = Currency::FromRaw(12345678);
  int32_t kjywrid = -3;
  int64_t xh = 9007199254740993;
  bool sfsb = true;
  int32_t zt = 1;
  DateTime qsrq = 41275;  // 2013-01-01
  double sl = 0.03;
  std::string bz = "\xE4\xB8";
  std::string nsrid = "N1";
  Currency sre2 = Currency::FromRaw(-50);
};

TEST(JsonWriter, ARecordIsWrittenAsItsJsonIsDumped) {
  Ref<TShownRecord> record = MakeRef<TShownRecord>();
  const nlohmann::json j = app::ObjectJson(record.get());
  EXPECT_EQ(j, nlohmann::json::parse(R"({"HM": "77", "KJYWRID": -3, "MM": "", "NSRID": "N1",
      "QSRQ": "2013-01-01", "SFSB": true, "SL": "0.03", "SRE": -0.005, "XH": 9007199254740993,
      "XM": "J\ufffdrg \"Z\"\t\u5f20", "ZT": false, "bz": "\ufffd\ufffd"})"));
  for (int round = 0; round < 2; ++round) {  // the second from the members made once
    std::string out;
    JsonWriter w(out, 1);
    app::WriteObjectJson(w, record.get());
    EXPECT_EQ(out, NestedDump(j, 1));
  }
  // Records of other dates and numbers in turn, each as its own JSON.
  for (const auto& [date, rate] : {std::pair{41276.0, 0.03}, {41276.0, -0.0}, {41275.0, 0.0}, {-1.5, 0.0}}) {
    Ref<TShownRecord> other = MakeRef<TShownRecord>();
    other->qsrq = date;
    other->sl = rate;
    std::string text;
    JsonWriter ow(text);
    app::WriteObjectJson(ow, other.get());
    EXPECT_EQ(text, Dump(app::ObjectJson(other.get()))) << date << " " << rate;
  }
  // Added texts go in their places and take over a property of their name.
  nlohmann::json added = j;
  added["NSRID"] = "N\xEF\xBF\xBD";
  added["A"] = "first";
  added["zz"] = "last";
  added["Q"] = "";
  std::string out;
  JsonWriter w(out);
  app::WriteObjectJson(w, record.get(), {{"zz", "last"}, {"NSRID", "N\xFF"}, {"A", "first"}, {"Q", ""}});
  EXPECT_EQ(out, Dump(added));
}

}  // namespace
}  // namespace kq::test
