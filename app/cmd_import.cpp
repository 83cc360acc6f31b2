// kqhost import: the host's register of taxpayers and its monthly wage and
// bonus returns from CSV files.
#include <filesystem>
#include <iostream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "host/csv_import.h"

namespace kq::app {

namespace {

nlohmann::json IssuesJson(const host::ImportResult& r) {
  nlohmann::json issues = nlohmann::json::array();
  for (const host::ImportIssue& i : r.issues)
    issues.push_back({{"line", i.line}, {"field", i.field}, {"reason", i.reason}});
  return issues;
}

struct ImportArgs {
  std::string kind;
  std::string file;
};

int RunImport(const GlobalOptions& global, const ImportArgs& args) {
  host::ImportKind kind;
  if (!host::ParseImportKind(args.kind, kind))
    return UsageError("import", "unknown kind '" + args.kind + "' (taxpayers, wages or bonus)");
  if (!std::filesystem::is_regular_file(args.file)) return UsageError("import", "no file " + args.file);

  ModuleSession session(global, "import", DatabaseUse::Existing);
  if (int status = session.Start(); status != kExitOk) return status;
  const host::ImportResult r = host::ImportCsvFile(kind, args.file);
  if (!r.ok()) {
    if (global.json)
      std::cout << nlohmann::json{{"file", args.file}, {"stored", 0}, {"issues", IssuesJson(r)}}.dump(
                       2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
    std::cerr << SafeText(r.Report(args.file));
    std::cerr << "kqhost: nothing of " << SafeText(args.file) << " was stored ("
              << Counted(static_cast<long long>(r.issues.size()), "bad row") << ")\n";
    return kExitFailure;
  }
  Print(global, {{"file", args.file}, {"kind", args.kind}, {"stored", r.stored}},
        "Stored " + Counted(r.stored, "row") + " of " + args.file + ".\n");
  return kExitOk;
}

}  // namespace

CommandSetup AddImportCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand("import", "load taxpayers, wage returns or bonus returns from a CSV file");
  auto args = std::make_shared<ImportArgs>();
  sub->add_option("KIND", args->kind, "taxpayers, wages or bonus")->required();
  sub->add_option("FILE", args->file, "the CSV file")->required();
  sub->footer(
      "The header row names the columns by property name.\n"
      "  taxpayers  NSRID, XM, ZZLX, ZZHM, GJ required; LHSJ, NSRSBH, ZTBH, SFWJRY,\n"
      "             ECSBBZ and the unit fields optional\n"
      "  wages      NSRID, SDYF required, any wage return property optional; SDXM\n"
      "  bonus      defaults to the wages (or the bonus) income item\n"
      "Every row is checked first: a bad row is reported by its line and field, and\n"
      "then nothing of the file is stored.");
  return {sub, [&global, args]() { return RunImport(global, *args); }};
}

}  // namespace kq::app
