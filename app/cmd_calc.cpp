// kqhost calc: the tax of detail rows given as JSON on standard input,
// computed by the module's CalcTax.
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "app/calc_input.h"
#include "app/calc_rows.h"
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "kq/host/code_dict.h"
#include "kq/host/report_manager.h"
#include "kq/managers.h"

namespace kq::app {
namespace {

template <class I>
Ref<I> CreateService(ModuleSession& session, const char* what) {
  std::string error;
  Ref<I> service = QueryRef<I>(session.CreateService(I::IID, error));
  if (!service) throw std::runtime_error(std::string("cannot create ") + what + ": " + error);
  return service;
}

int RunCalc(const GlobalOptions& global) {
  // Standard input is read to its end before parsing, and a parse error returns before the session
  // is started.
  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  nlohmann::json doc;
  std::string error;
  if (!ParseCalcInput(input, doc, error)) return UsageError("calc", error);

  // The calculation reads nothing stored: a fresh database in memory.
  ModuleSession session(global, "calc", DatabaseUse::Memory);
  if (int status = session.Start(); status != kExitOk) return status;
  // Without a tax manager there is nothing to compute with; the exit code is then the status the
  // session holds.
  if (!session.TaxManager()) return session.status();

  // The output is collected here and printed after the try block, so an error in a late row leaves
  // no half-written result.
  std::string out;
  try {
    auto dicts = CreateService<ICodeDictService>(session, "the code dictionaries");
    auto reports = CreateService<IReportManager>(session, "the report manager");
    // CalcRows gets plain pointers; dicts and reports keep the services alive until the call has
    // returned.
    out = CalcRows(doc, session.TaxManager(), dicts.get(), reports.get());
  } catch (const InputError& e) {
    // An InputError is the caller's data and ends as a usage error; the handler below turns other
    // exceptions into a host failure.
    return UsageError("calc", e.what());
  } catch (const std::exception& e) {
    return session.HostFailure("cannot compute the rows", e.what());
  }
  PrintDocument(out);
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
  // The options are parsed after this function returns, so global is captured by reference and
  // must outlive the returned setup.
  return {sub, [&global]() { return RunCalc(global); }};
}

}  // namespace kq::app
