// kqhost import: the host's register of taxpayers and its monthly wage and
// bonus returns from CSV files; also the sample year of init --sample.
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "host/csv_import.h"
#include "host/host_runtime.h"

namespace kq::app {
namespace {

constexpr const char* kHelp =
    "usage: kqhost [global options] import taxpayers|wages|bonus FILE.csv\n"
    "\n"
    "Loads the host's register of taxpayers or its monthly wage or annual-bonus\n"
    "returns. The header row names the columns by property name.\n"
    "  taxpayers  NSRID, XM, ZZLX, ZZHM, GJ; optional LHSJ, NSRSBH, ZTBH, SFWJRY,\n"
    "             ECSBBZ and the unit fields\n"
    "  wages      NSRID, SDYF and any wage return property; SDXM defaults to\n"
    "  bonus      the wages (or the bonus) income item\n"
    "Every row is checked first: a bad row is reported by its line and field,\n"
    "and then nothing of the file is stored.\n";

// The files of the sample year, in the order they load.
const struct {
  host::ImportKind kind;
  const char* file;
} kSampleFiles[] = {{host::ImportKind::Taxpayers, "taxpayers.csv"},
                    {host::ImportKind::Wages, "wages.csv"},
                    {host::ImportKind::Bonus, "bonus.csv"}};

nlohmann::json IssuesJson(const host::ImportResult& r) {
  nlohmann::json issues = nlohmann::json::array();
  for (const host::ImportIssue& i : r.issues)
    issues.push_back({{"line", i.line}, {"field", i.field}, {"reason", i.reason}});
  return issues;
}

int RunImport(const GlobalOptions& options, std::vector<std::string> args) {
  if (args.size() != 2) return UsageError("a kind and a file are needed", kImportCommand);
  host::ImportKind kind;
  if (!host::ParseImportKind(args[0], kind)) return UsageError("unknown kind '" + args[0] + "'", kImportCommand);
  const std::string& file = args[1];
  if (!std::filesystem::is_regular_file(file)) return Failure(options, 0, "no file " + file);

  HostSession session(options);
  nlohmann::json summary;
  std::string error;
  if (!CreateDatabase(summary, error)) return Failure(options, 0, error);
  const host::ImportResult r = host::ImportCsvFile(kind, file);
  if (!r.ok()) {
    if (options.json)
      std::cout << nlohmann::json{{"file", file}, {"stored", 0}, {"issues", IssuesJson(r)}}.dump(2) << "\n";
    std::cerr << r.Report(file);
    std::cerr << "kqhost: nothing of " << file << " was stored\n";
    return kExitFailure;
  }
  Print(options, {{"file", file}, {"kind", args[0]}, {"stored", r.stored}},
        "Stored " + std::to_string(r.stored) + " rows of " + file + ".\n");
  return kExitOk;
}

}  // namespace

const Command kImportCommand = {"import", "load taxpayers, wage returns or bonus returns from a CSV file", kHelp,
                                &RunImport};

bool LoadSampleYear(nlohmann::json& summary, std::string& error) {
  const std::filesystem::path dir = std::filesystem::path(host::Config().dataDir) / "sample";
  summary = nlohmann::json::object();
  for (const auto& f : kSampleFiles) {
    const std::string path = (dir / f.file).string();
    const host::ImportResult r = host::ImportCsvFile(f.kind, path);
    if (!r.ok()) {
      error = r.Report(path);
      return false;
    }
    summary[f.file] = r.stored;
  }
  // The sample year is settled in the month after it, unless the agent has
  // a current month of its own.
  if (!host::Parts()->db->Exec("UPDATE KJYWRXX SET DQSSYF = ? WHERE DQSSYF = ''", {std::string(kSampleMonth)},
                               &error))
    return false;
  summary["month"] = kSampleMonth;
  return true;
}

}  // namespace kq::app
