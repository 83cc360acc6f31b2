// kqhost calc: the tax of detail rows given as JSON on standard input,
// computed by the module's CalcTax.
#include <iostream>
#include <iterator>

#include "app/calc_rows.h"
#include "app/commands.h"
#include "host/module_loader.h"

namespace kq::app {
namespace {

constexpr const char* kHelp =
    "usage: kqhost [global options] calc < ROWS.json\n"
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
    "array for an array. Bad JSON, an unknown field or a value that does not\n"
    "convert is reported with its row and field, and nothing is printed (exit 2).\n"
    "The database is not used (the rows are computed on a fresh one in memory).\n";

int RunCalc(const GlobalOptions& global, std::vector<std::string> args) {
  if (TakeHelp(args)) {
    std::cout << kHelp;
    return kExitOk;
  }
  if (!args.empty()) return UsageError("unexpected argument '" + args[0] + "'", kCalcCommand);

  const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};

  // The calculation reads nothing stored: a fresh database in memory.
  GlobalOptions options = global;
  options.db = ":memory:";
  HostSession session(options);
  nlohmann::json created;
  std::string error;
  if (!CreateDatabase(created, error)) return Failure(options, 0, error);
  host::ModuleLoader module;
  if (!module.Load(ModuleLibrary(options), error)) return Failure(options, 0, error);

  std::string out;
  try {
    out = CalcRows(input);
  } catch (const InputError& e) {
    std::cerr << "kqhost calc: " << e.what() << "\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    return Failure(options, 0, e.what());
  }
  std::cout << out;
  std::cout.flush();
  return kExitOk;
}

}  // namespace

const Command kCalcCommand = {"calc", "compute detail rows given as JSON on standard input", kHelp, &RunCalc};

}  // namespace kq::app
