// The computation of kqhost calc's rows, apart from the command so the fuzz
// tests can run it over many inputs on one host.
#include "app/calc_rows.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "kq/base/business_object.h"

namespace kq::app {
namespace {

// Builds the start of an error message: row 2 with field W.x gives: row 2, field "W.x"; an empty
// field leaves only the row.
std::string Where(size_t row, const std::string& field) {
  return "row " + std::to_string(row) + (field.empty() ? "" : ", field \"" + field + "\"");
}

// A JSON value as the text that SetPropText converts.
std::string ValueText(const nlohmann::json& value, size_t row, const std::string& field) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return value.dump();
  if (value.is_number_float()) return value.dump();  // the shortest text that reads back the same
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  throw InputError(Where(row, field) + ": takes a number or a string");
}

// Writes the fields of a JSON object into a business object by property name.
void Fill(IBusinessObject* object, const nlohmann::json& fields, size_t row, const std::string& prefix,
          bool allowWage) {
  // The default nlohmann object is a sorted map, so properties are set in key order, not in the
  // order of the input.
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string field = prefix + it.key();
    // W is the nested wage object, which CalcRows handles itself; inside the wage object allowWage
    // is false and W is looked up like any other property name.
    if (allowWage && it.key() == "W") continue;
    const int32_t index = object->IndexOfProp(it.key());
    if (index < 0) throw InputError(Where(row, field) + ": no such property");
    // Indexes Props, so the test for a negative index has to come first.
    if (!object->GetObject()->Props()[index].writable) throw InputError(Where(row, field) + ": is read-only");
    const std::string text = ValueText(it.value(), row, field);
    try {
      object->SetPropText(index, text);
    } catch (const std::exception& e) {
      throw InputError(Where(row, field) + ": " + e.what());
    }
  }
}

// raw counts ten-thousandths: 50 becomes 0.0050 and -12345 becomes -1.2345. Negating in unsigned
// arithmetic also covers the smallest negative value, whose magnitude the signed type cannot hold.
// The sign is printed apart, since the whole part of -50 is 0 and would lose it.
std::string AmountNumber(Currency v) {
  const unsigned long long magnitude = v.raw < 0 ? 0ULL - static_cast<unsigned long long>(v.raw)
                                                 : static_cast<unsigned long long>(v.raw);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v.raw < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
  return buf;
}

std::string Quoted(const std::string& text) {
  // Text that is not valid UTF-8 gets replacement characters instead of making dump throw; other
  // non-ASCII text stays as it is.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Every property in property order, amounts with four decimals, then "result".
std::string RowJson(IBusinessObject* row, int32_t result) {
  std::string out = "{";
  TBusinessObject* object = row->GetObject();
  for (int32_t i = 0; i < row->GetPropCount(); ++i) {
    out += Quoted(row->GetPropName(i)) + ": ";
    switch (row->GetPropType(i)) {
      case kTypeCurrency:
        out += AmountNumber(std::get<Currency>(object->GetPropValue(i)));
        break;
      case kTypeInteger:
      case kTypeInt64:
        out += row->GetPropText(i);
        break;
      case kTypeEnum:
        out += row->GetPropText(i) == "1" ? "true" : "false";
        break;
      default:
        out += Quoted(row->GetPropText(i));
    }
    // A comma may follow every property because "result" always closes the object.
    out += ", ";
  }
  return out + "\"result\": " + std::to_string(result) + "}";
}

// wage stays null for a row without "W", and CalcTax is then given a null pointer.
struct CalcRow {
  Ref<IJWRYNDSBTaxDetailItem> row;
  Ref<ITaxItem> wage;
};

}  // namespace

// Works in two passes: all rows are read and filled before the first is computed, so an InputError
// in the last row means that no CalcTax ran. An empty array is valid and gives an empty array
// back.
std::string CalcRows(const nlohmann::json& doc, IJWRYNDSBTaxManager* manager, ICodeDictService* dicts,
                     IReportManager* reports) {
  const bool single = doc.is_object();
  if (!single && !doc.is_array()) throw InputError("standard input holds no row (an object or an array of objects)");
  std::vector<CalcRow> rows;
  // A single object is wrapped into an array of one, so both shapes share the loops; after this,
  // single only decides whether brackets and indentation are printed.
  const nlohmann::json items = single ? nlohmann::json::array({doc}) : doc;
  for (size_t i = 0; i < items.size(); ++i) {
    const nlohmann::json& fields = items[i];
    const size_t n = i + 1;
    if (!fields.is_object()) throw InputError(Where(n, "") + ": is no object");
    CalcRow r{manager->NewDetailItem(), nullptr};
    if (!r.row) throw std::runtime_error("the settlement data manager made no detail row");
    Fill(r.row.get(), fields, n, "", true);
    if (auto w = fields.find("W"); w != fields.end()) {
      if (!w->is_object()) throw InputError(Where(n, "W") + ": is no object");
      r.wage = reports->WageReport()->NewItem(dicts->SDXMDict()->WageCode());
      Fill(r.wage.get(), *w, n, "W.", false);
    }
    rows.push_back(std::move(r));
  }

  std::ostringstream out;
  if (!single) out << "[\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    // Has to run before RowJson, which reads the properties as the computation left them.
    const int32_t result = rows[i].row->CalcTax(0, rows[i].wage.get());
    out << (single ? "" : "  ") << RowJson(rows[i].row.get(), result) << (i + 1 < rows.size() ? "," : "") << "\n";
  }
  if (!single) out << "]\n";
  return out.str();
}

}  // namespace kq::app
