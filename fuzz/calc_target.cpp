// kqhost calc's input on the fuzz host: the rows as JSON, or an input error;
// never another failure, and what is printed is JSON with one row for each
// row given. An input that is no JSON is also read as the lines "KEY=VALUE"
// of one row ("W.KEY" for the companion wage item), so most mutations reach
// the fields' conversions and the tax formulas.
#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/calc_input.h"
#include "app/calc_rows.h"
#include "fuzz/fuzz_host.h"
#include "fuzz/targets.h"
#include "host/host.h"

namespace kq::fuzz {
namespace {

// The row of "KEY=VALUE" lines: a value that reads as a JSON number is one.
std::string RowOfLines(std::string_view input) {
  nlohmann::json row = nlohmann::json::object();
  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(line.substr(0, eq));
    const std::string value(line.substr(eq + 1));
    const bool wage = key.rfind("W.", 0) == 0;
    if (wage && row.contains("W") && !row["W"].is_object()) continue;  // "W=5" came first
    nlohmann::json& into = wage ? row["W"][key.substr(2)] : row[key];
    const nlohmann::json number = nlohmann::json::parse(value, nullptr, false);
    into = number.is_number() ? number : nlohmann::json(value);
  }
  return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class I>
Ref<I> HostService() {
  void* out = nullptr;
  if (!FuzzHost::Get().Host().services().factory->CreateService(GuidToString(I::IID), I::IID, &out) || !out)
    throw std::runtime_error("the fuzz host made no service");
  return Ref<I>::Adopt(static_cast<I*>(out));
}

std::string Run(std::string_view raw) {
  FuzzHost::Get();
  std::string input(raw);
  if (!nlohmann::json::accept(input)) input = RowOfLines(raw);
  nlohmann::json doc;
  std::string error;
  if (!app::ParseCalcInput(input, doc, error)) return "";
  std::string out;
  try {
    out = app::CalcRows(doc, HostService<IJWRYNDSBTaxManager>().get(), HostService<ICodeDictService>().get(),
                        HostService<IReportManager>().get());
  } catch (const app::InputError&) {
    return "";
  } catch (const std::exception& e) {
    return std::string("calc failed: ") + e.what();
  }
  nlohmann::json printed, given;
  try {
    printed = nlohmann::json::parse(out);
    given = nlohmann::json::parse(input);
  } catch (const std::exception& e) {
    return std::string("calc printed no JSON: ") + e.what();
  }
  const size_t rows = given.is_array() ? given.size() : 1;
  if ((given.is_array() && !printed.is_array()) || (given.is_object() && !printed.is_object()) ||
      (given.is_array() && printed.size() != rows))
    return "calc printed another number of rows";
  for (const auto& row : given.is_array() ? printed : nlohmann::json::array({printed}))
    if (!row.contains("result") || (row["result"] != 0 && row["result"] != -1)) return "a row without its result";
  return "";
}

std::vector<std::string> Seeds() {
  return {R"([{"SDXM": "0101", "SKFDFS": 1, "MXSDYF": "201906", "JNSDJNZF": 10000},
  {"SDXM": "0103", "SKFDFS": "0", "MXSDYF": "201912", "JNSDJNZF": "36000", "WDKJZE": 100,
   "W": {"SRE": 3000, "FYKCBZ": 5000, "SQKCXMHJ": 500}},
  {"SDXM": "0101", "SKFDFS": 9, "MXSDYF": "201906"}])",
          R"({"SDXM": "0101", "SKFDFS": 3, "MXSDYF": "201003", "JNSDJNZF": 16800, "GZFDBL": 0.5})",
          R"({"SDXM": "0101", "SKFDFS": 2, "MXSDYF": "201810", "JNSDJWZF": 1e15, "GZFDSE": -3})",
          "SDXM=0101\nSKFDFS=1\nMXSDYF=201906\nJNSDJNZF=10000\nZFBT=4000\nJNGZTS=31",
          "SDXM=0103\nSKFDFS=0\nMXSDYF=201912\nJNSDJNZF=36000\nW.SRE=3000\nW.FYKCBZ=5000\nW.SQKCXMHJ=500",
          "SDXM=0101\nSKFDFS=3\nMXSDYF=201409\nJNSDJWZF=90000\nGZFDBL=0.25\nJWGZTS=10\nJNGZTS=20"};
}

}  // namespace

const Target kCalcTarget = {"calc", &Run, &Seeds,
                            {"{", "}", "[", "]", "\"", ":", ",", "\n", "=", "\nGZFDSE=", "\nSKFDFS=", "\nJNSDJWZF=", "\nW.MSSD=", "\"SDXM\"", "\"SKFDFS\"", "\"MXSDYF\"",
                             "\"JNSDJNZF\"", "\"JNSDJWZF\"", "\"GZFDSE\"", "\"GZFDBL\"", "\"W\"", "\"SRE\"",
                             "\"FYKCBZ\"", "1e400", "-1e308", "922337203685477", "0.00005", "null", "true",
                             "\"0103\"", "\"201912\"", "\"\\u0000\""}};

}  // namespace kq::fuzz
