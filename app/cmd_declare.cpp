// kqhost declare: the declaration manager of the module (the actions are in
// app/declaration.cpp).
#include "app/commands.h"
#include "app/declaration.h"
#include "app/declaration_actions.h"
#include "app/module_session.h"
#include "app/output.h"

namespace kq::app {

namespace {

// One set of values serves the seven subcommands, several of which bind the same field. They
// cannot overwrite each other, because require_subcommand(1) lets a command line name exactly one
// of them.
struct DeclareArgs {
  std::string month;
  std::vector<std::string> serials;
  // Of the actions below, SendDeclarations alone receives this value.
  bool force = false;
  std::string serial;
};

}  // namespace

CommandSetup AddDeclareCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* declare =
      root.add_subcommand("declare", "the declarations: generate, list, send, feedback, amend, revoke, invalidate");
  declare->require_subcommand(1);
  declare->footer("The declarations of the current agent: one per month, report category and version.");
  // CLI11 keeps references to these fields and writes them while parsing, after this function has
  // returned. The callback's copy of the shared pointer keeps them alive until then.
  auto args = std::make_shared<DeclareArgs>();
  CLI::App* generate =
      declare->add_subcommand("generate", "the month's declarations of both report categories from its settlements");
  // Left out, the month stays empty and is passed on like that; GenerateDeclarations is what turns
  // it into the current tax month.
  generate->add_option("--month", args->month, "the income month (default: the current tax month)")->check(MonthText());
  CLI::App* list = declare->add_subcommand("list", "the latest version of every month's declarations");
  AddListFormat(*list);
  CLI::App* send = declare->add_subcommand("send", "send declarations to the tax bureau (business code 6012)");
  CLI::Option* month =
      send->add_option("--month", args->month, "the month's declarations that can be declared and hold data")
          ->check(MonthText());
  CLI::Option* serials = send->add_option("WYSBH", args->serials, "the declarations to send, by serial");
  // Month and serials are two ways to pick declarations, and CLI11 refuses a line with both. It
  // does not refuse a line with neither, so the callback tests for that.
  month->excludes(serials);
  send->add_flag("--force", args->force, "send even when settlement rows of the month fail the filing rules");
  send->footer("The settlements of the months sent must pass the filing rules (kqhost settle check)\n"
               "unless --force. A send that died earlier is settled first by asking the bureau.\n"
               "Exit 1 when a declaration was not sent; it is back to 未申报 and the ones after it\n"
               "were not attempted.");
  CLI::App* feedback =
      declare->add_subcommand("feedback", "fetch and apply the bureau's feedback (business code 6022)");
  CLI::Option* feedbackMonth =
      feedback->add_option("--month", args->month, "the month's declarations that await feedback")->check(MonthText());
  CLI::Option* feedbackSerials = feedback->add_option("WYSBH", args->serials, "the declarations, by serial");
  feedbackMonth->excludes(feedbackSerials);
  feedback->footer("Prints the bureau's report. Exit 1 when a package was not applied (nothing of it\n"
                   "was stored) or the bureau could not be asked (nothing changed).");
  CLI::App* amend = declare->add_subcommand("amend", "correct an accepted declaration: its month opens again");
  CLI::App* revoke = declare->add_subcommand("revoke", "take an amendment not yet declared back");
  CLI::App* invalidate = declare->add_subcommand("invalidate", "ask the bureau to withdraw a declaration (6047)");
  // The three commands act on a single declaration and share args->serial. Since the option is
  // required, the callback can use the value without testing for empty.
  for (CLI::App* one : {amend, revoke, invalidate})
    one->add_option("WYSBH", args->serial, "the declaration's serial")->required();
  // The subcommand pointers stay valid because the root application owns them; the callback
  // compares them with the chosen one instead of comparing names.
  return {declare, [&global, args, generate, list, send, feedback, amend, revoke, invalidate]() {
            // The parent of generate is declare itself, so asking it for the chosen subcommand
            // covers all seven.
            CLI::App* chosen = ChosenSubcommand(*generate->get_parent());
            // Tested before the session exists, so an incomplete command opens no database.
            // "declare send --force" also ends here, since force does not select anything.
            if (chosen == send && args->month.empty() && args->serials.empty())
              return UsageError("declare send", "give --month M or the serials (WYSBH) of the declarations");
            if (chosen == feedback && args->month.empty() && args->serials.empty())
              return UsageError("declare feedback", "give --month M or the serials (WYSBH) of the declarations");
            ModuleSession session(global, "declare " + chosen->get_name(), DatabaseUse::Existing);
            if (int status = session.Start(); status != kExitOk) return status;
            // Just one arm of this chain runs. Send has no test of its own and is the last arm, so
            // a new subcommand needs its own arm above it; otherwise choosing it would send
            // declarations to the bureau.
            SettleResult r = chosen == generate     ? GenerateDeclarations(session, args->month)
                             : chosen == list       ? ListDeclarations(session)
                             : chosen == feedback   ? FeedbackDeclarations(session, args->month, args->serials)
                             : chosen == amend      ? AmendDeclaration(session, args->serial)
                             : chosen == revoke     ? RevokeAmendment(session, args->serial)
                             : chosen == invalidate ? InvalidateDeclaration(session, args->serial)
                                                    : SendDeclarations(session, args->month, args->serials, args->force);
            // The result is printed whether or not the action succeeded, and its status becomes
            // the exit code.
            PrintResult(global, r);
            return r.status;
          }};
}

}  // namespace kq::app
