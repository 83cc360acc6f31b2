// kqhost calc: the tax of detail rows given as JSON on standard input,
// computed by the module's CalcTax.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "app/calc_input.h"
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "kq/base/business_object.h"
#include "kq/host/code_dict.h"
#include "kq/managers.h"

namespace kq::app {
namespace {

// A row that cannot be read: which row and field, and why.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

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
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string field = prefix + it.key();
    if (allowWage && it.key() == "W") continue;
    const int32_t index = object->IndexOfProp(it.key());
    if (index < 0) throw InputError(Where(row, field) + ": no such property");
    if (!object->GetObject()->Props()[index].writable) throw InputError(Where(row, field) + ": is read-only");
    const std::string text = ValueText(it.value(), row, field);
    try {
      object->SetPropText(index, text);
    } catch (const std::exception& e) {
      throw InputError(Where(row, field) + ": " + e.what());
    }
  }
}

std::string AmountNumber(Currency v) {
  const unsigned long long magnitude = v.raw < 0 ? 0ULL - static_cast<unsigned long long>(v.raw)
                                                 : static_cast<unsigned long long>(v.raw);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", v.raw < 0 ? "-" : "", magnitude / 10000, magnitude % 10000);
  return buf;
}

std::string Quoted(const std::string& text) {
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
    out += ", ";
  }
  return out + "\"result\": " + std::to_string(result) + "}";
}

template <class I>
Ref<I> CreateService(ModuleSession& session, const char* what) {
  std::string error;
  Ref<I> service = QueryRef<I>(session.CreateService(I::IID, error));
  if (!service) throw std::runtime_error(std::string("cannot create ") + what + ": " + error);
  return service;
}

struct CalcRow {
  Ref<IJWRYNDSBTaxDetailItem> row;
  Ref<ITaxItem> wage;
};

int RunCalc(const GlobalOptions& global) {
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  nlohmann::json doc;
  std::string error;
  if (!ParseCalcInput(input, doc, error)) return UsageError("calc", error);
  const bool single = doc.is_object();
  if (!single && !doc.is_array())
    return UsageError("calc", "standard input holds no row (an object or an array of objects)");

  // The calculation reads nothing stored: a fresh database in memory.
  ModuleSession session(global, "calc", DatabaseUse::Memory);
  if (int status = session.Start(); status != kExitOk) return status;
  if (!session.TaxManager()) return session.status();

  std::vector<CalcRow> rows;
  try {
    IJWRYNDSBTaxManager* manager = session.TaxManager();
    auto dicts = CreateService<ICodeDictService>(session, "the code dictionaries");
    auto reports = CreateService<IReportManager>(session, "the report manager");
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
  } catch (const InputError& e) {
    return UsageError("calc", e.what());
  } catch (const std::exception& e) {
    return session.HostFailure("cannot compute the rows", e.what());
  }

  std::ostringstream out;
  if (!single) out << "[\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t result = rows[i].row->CalcTax(0, rows[i].wage.get());
    out << (single ? "" : "  ") << RowJson(rows[i].row.get(), result) << (i + 1 < rows.size() ? "," : "") << "\n";
  }
  if (!single) out << "]\n";
  std::cout << out.str();
  std::cout.flush();
  return kExitOk;
}

}  // namespace

CommandSetup AddCalcCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand("calc", "compute detail rows given as JSON on standard input");
  sub->footer(
      "usage: kqhost calc < ROWS.json\n"
      "\n"
      "Reads one detail row as a JSON object, or an array of them, from standard\n"
      "input. Keys are property names of the detail row (SDXM, SKFDFS, MXSDYF,\n"
      "JNSDJNZF, ...), values numbers or strings; fields not given keep the values\n"
      "of a new row (FYKCBZ 4800, JSGS 3, the default donation kind). An optional\n"
      "\"W\" object holds the companion wage item of a bonus row by its property\n"
      "names (SRE, FYKCBZ, ZYKCJZE, SQKCXMHJ, MSSD, ...).\n"
      "\n"
      "Prints each row with every property (amounts with their four stored\n"
      "decimals) and \"result\": 0 when the tax was computed, -1 when not; an\n"
      "array for an array. Bad JSON (numbers out of range, nesting deeper than\n"
      "64 levels), an unknown field or a value that does not convert is reported\n"
      "with its row and field, and nothing is printed (exit 2). The database is\n"
      "not used (the rows are computed on a fresh one in memory).");
  return {sub, [&global]() { return RunCalc(global); }};
}

}  // namespace kq::app
