// kqhost export: the settlement list, one settlement and the payment lists
// as workbooks (the actions are in app/report_actions.cpp).
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/report_actions.h"

namespace kq::app {

namespace {

// The report category sits outside the request because it serves only to find the settlement;
// ExportWorkbook does not receive it.
struct ExportArgs {
  ExportRequest request;
  std::string bblb;
};

}  // namespace

CommandSetup AddExportCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* exp = root.add_subcommand("export", "lists and forms as workbooks: hz, summary, jkmx, lscx_pc, lscx_mx");
  auto args = std::make_shared<ExportArgs>();
  // A shorthand for the options below. It refers into the shared block, which the callback keeps
  // alive, so CLI11 can still write there later.
  ExportRequest& r = args->request;
  exp->add_option("KIND", r.kind,
                  "hz the settlement list; summary one settlement's sheets; jkmx the payment detail to print; "
                  "lscx_pc the payments by batch; lscx_mx the payments by levy item")
      ->required()
      ->check(CLI::IsMember({"hz", "summary", "jkmx", "lscx_pc", "lscx_mx"}));
  exp->add_option("WYID", r.wyid, "summary: the settlement (its WYID, its first characters, or the taxpayer's NSRID)");
  exp->add_option("--bblb", args->bblb, "summary: the report category, for a taxpayer with settlements in both");
  // Values outside 0 to 4 are refused during parsing; without the option the request's own initial
  // value stays.
  exp->add_option("--kind", r.sheetKind, "summary: 0 days in China, 1 wage income, 2 tax-exempt allowances, "
                                         "3 tax computation, 4 all four (the default)")
      ->check(CLI::Range(0, 4));
  exp->add_option("--from", r.from, "payments: the lowest income month")->check(MonthText());
  exp->add_option("--to", r.to, "payments: the highest income month")->check(MonthText());
  exp->add_option("--out", r.out, "the workbook to write (.xlsx)")->required();
  exp->add_flag("--force", r.force, "replace the file when it exists");
  exp->footer("Workbooks (.xlsx) from the host's templates. Payments without --from and --to:\n"
              "the current tax month. An existing file is kept unless --force is given.");
  return {exp, [&global, args]() {
            ExportRequest& r = args->request;
            const std::string command = "export " + r.kind;
            // WYID is optional to the parser, as its need depends on KIND: summary requires it and
            // the other kinds refuse it. These tests run before a session is opened.
            if (r.kind == "summary" && r.wyid.empty()) return UsageError(command, "name the settlement (WYID or NSRID)");
            if (r.kind != "summary" && !r.wyid.empty()) return UsageError(command, "takes no settlement");
            // Months written as yyyymm sort as text in calendar order: "201401" is not less than
            // "201312", so that range passes. Equal months pass too, and one open end is allowed.
            if (!r.from.empty() && !r.to.empty() && r.to < r.from)
              return UsageError(command, "--to " + r.to + " is before --from " + r.from);
            ModuleSession session(global, command, DatabaseUse::Existing);
            if (int status = session.Start(); status != kExitOk) return status;
            // A copy, so that the text the user typed remains in r while the resolved identifier
            // goes into the request.
            ExportRequest request = r;
            if (r.kind == "summary")
              if (int status = ResolveSettlement(session, r.wyid, args->bblb, request.wyid); status != kExitOk)
                return status;
            const SettleResult result = ExportWorkbook(session, request);
            PrintResult(global, result);
            return result.status;
          }};
}

}  // namespace kq::app
