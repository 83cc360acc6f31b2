// kqhost print: the module's five reports as PDF files (the actions are in
// app/report_actions.cpp).
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/report_actions.h"

namespace kq::app {

namespace {

// The parser leaves wyid optional, as whether one is needed depends on kind; the action decides
// that.
struct PrintArgs {
  std::string kind, wyid, bblb, out;
  bool force = false;
};

}  // namespace

CommandSetup AddPrintCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* print = root.add_subcommand("print", "a report as a PDF file: hz, or jngz|gzxj|mssd|grsd of one settlement");
  // Shared with the action, so the fields the parser writes to are still there when it runs.
  auto args = std::make_shared<PrintArgs>();
  // Positional words are filled in the order they are added here, so KIND must stay before WYID.
  // The kind is compared exactly: HZ is refused.
  print->add_option("KIND", args->kind,
                    "hz the settlement list of the month; jngz days in China, gzxj wage income, mssd tax-exempt "
                    "income, grsd the settlement form, of one settlement")
      ->required()
      ->check(CLI::IsMember({"hz", "jngz", "gzxj", "mssd", "grsd"}));
  print->add_option("WYID", args->wyid, "the settlement (its WYID, its first characters, or the taxpayer's NSRID)");
  print->add_option("--bblb", args->bblb, "the report category, for a taxpayer with settlements in both");
  print->add_option("--out", args->out, "the PDF file to write")->required();
  print->add_flag("--force", args->force, "replace the file when it exists");
  print->footer("A4 pages with the title, the person's header, the table with its captions on\n"
                "every page and the totals, and \"第 n 页 共 m 页\". An existing file is kept\n"
                "unless --force is given.");
  return {print, [&global, args]() {
            // Both misuses end before a session starts: jngz without a settlement, and hz with
            // one, which would otherwise be dropped without a word.
            if (PrintNeedsSettlement(args->kind) && args->wyid.empty())
              return UsageError("print " + args->kind, "name the settlement (WYID or NSRID)");
            if (!PrintNeedsSettlement(args->kind) && !args->wyid.empty())
              return UsageError("print hz", "the settlement list takes no settlement");
            ModuleSession session(global, "print " + args->kind, DatabaseUse::Existing);
            if (int status = session.Start(); status != kExitOk) return status;
            // Stays empty for hz. For the other kinds it receives the settlement that
            // ResolveSettlement finds from a WYID, its first characters or an NSRID, with --bblb
            // to tell two categories apart.
            std::string wyid;
            if (PrintNeedsSettlement(args->kind))
              if (int status = ResolveSettlement(session, args->wyid, args->bblb, wyid); status != kExitOk) return status;
            const SettleResult r = PrintReport(session, args->kind, wyid, args->out, args->force);
            PrintResult(global, r);
            return r.status;
          }};
}

}  // namespace kq::app
