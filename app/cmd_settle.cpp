// kqhost settle: the settlement data manager of the module, driven the way
// the host's forms drive it (the actions are in app/settlement.cpp).
#include <unistd.h>

#include <iostream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/settlement.h"

namespace kq::app {

namespace {

// The options of all the actions in one object; fields an action does not offer keep these
// defaults.
struct SettleArgs {
  std::vector<std::string> ids;
  bool older = false;
  // list uses the whole filter. The actions on one settlement use only its bblb, to pick between a
  // taxpayer's categories.
  ListFilter filter;
  // First the word typed, then, once ResolveSettlement has succeeded, the settlement it found.
  std::string wyid;
  std::string month;
  std::vector<std::string> assignments;
  bool noCheck = false;
  bool yes = false;  // delete without asking
};

using Action = SettleResult (*)(ModuleSession&, const SettleArgs&);

// The name is more than the word typed: AddArguments, NamesASettlement and the action in
// AddSettleCommand compare against it, so a renamed action must be renamed there too.
struct SettleAction {
  const char* name;
  const char* summary;
  Action run;
};

// The lambdas capture nothing, which lets them convert to the plain function pointer Action. A new
// row gets its subcommand from the loop in AddSettleCommand, but its options only from a branch in
// AddArguments.
const SettleAction kActions[] = {
    {"candidates", "taxpayers who still lack an annual settlement",
     [](ModuleSession& s, const SettleArgs&) { return Candidates(s); }},
    {"generate", "generate and save the settlements of taxpayers (default: every candidate)",
     [](ModuleSession& s, const SettleArgs& a) { return Generate(s, a.ids, a.older); }},
    {"list", "the settlements (default: of the current month)",
     [](ModuleSession& s, const SettleArgs& a) { return List(s, a.filter); }},
    {"show", "one settlement with its thirteen rows and the year's totals",
     [](ModuleSession& s, const SettleArgs& a) { return Show(s, a.wyid); }},
    {"set", "edit a row, recompute its tax, check it and save the settlement",
     [](ModuleSession& s, const SettleArgs& a) { return Set(s, a.wyid, a.month, a.assignments, !a.noCheck); }},
    {"check", "check every row of a settlement against the filing rules",
     [](ModuleSession& s, const SettleArgs& a) { return Check(s, a.wyid); }},
    {"delete", "delete a settlement and its rows",
     [](ModuleSession& s, const SettleArgs& a) { return Delete(s, a.wyid); }},
    {"months", "the months with settlements, newest first",
     [](ModuleSession& s, const SettleArgs&) { return Months(s); }},
};

// Builds the help text from SettableFields(), wrapped by hand, so the list shown follows the
// fields that can be set.
std::string SettableList() {
  std::string text = "Settable fields (what a clerk enters):\n ";
  size_t column = 1;
  for (const std::string& f : SettableFields()) {
    // column counts the characters already on the line, and a field costs its length plus one
    // space. At column 70 a field of 7 characters ends at 78 and stays; one of 8 would reach 79
    // and starts a new line.
    if (column + f.size() + 1 > 78) {
      text += "\n ";
      column = 1;
    }
    text += " " + f;
    column += f.size() + 1;
  }
  return text +
         "\nThe fields the tax calculation computes (SRE, SL, YNSE, YBTSE, ...) and the\n"
         "fields that identify a row (HZID, SDYF, MXSDYF, SDXM, KJYWRID, XHBS) are refused.";
}

// On a terminal: asks on standard error and reads the answer; elsewhere
// (a script's input) true.
bool Confirmed(const std::string& what) {
  // Without a terminal there is nobody to ask, so a script's delete goes ahead even without --yes.
  if (!isatty(STDIN_FILENO)) return true;
  std::cerr << "kqhost: " << what << "? [y/N] " << std::flush;
  std::string answer;
  // End of input counts as no, as does every answer but exactly y, Y or yes.
  if (!std::getline(std::cin, answer)) return false;
  return answer == "y" || answer == "Y" || answer == "yes";
}

// The actions that take a WYID. It decides both who gets that argument and whose settlement is
// looked up before the action runs, so the two cannot drift apart.
bool NamesASettlement(const std::string& action) {
  return action == "show" || action == "check" || action == "delete" || action == "set";
}

// The options and arguments of each action.
void AddArguments(CLI::App& sub, const std::string& action, SettleArgs& a) {
  if (action == "generate") {
    sub.add_option("--nsrid", a.ids, "a taxpayer to generate for (repeatable)");
    sub.add_flag("--older", a.older, "the older form: rows taken from the returns as they are, not computed");
    sub.footer("Exit 1 when a taxpayer asked for got no stored settlement (each is named with\nthe reason).");
  } else if (action == "list") {
    sub.add_option("--bblb", a.filter.bblb, "report category");
    sub.add_option("--xm", a.filter.xm, "part of the name (matched literally)");
    sub.add_option("--zzlx", a.filter.zzlx, "document type");
    sub.add_option("--zzhm", a.filter.zzhm, "part of the document number (matched literally)");
    sub.add_option("--gj", a.filter.gj, "country");
    sub.add_option("--from", a.filter.from, "first declaration month")->check(MonthText());
    sub.add_option("--to", a.filter.to, "last declaration month")->check(MonthText());
    sub.add_option("--nsrid", a.filter.nsrid, "the taxpayer's settlements only");
  } else if (NamesASettlement(action)) {
    // Positional words fill in the order they are added: for set, WYID comes here and MONTH and
    // FIELD=VALUE follow below. Moving this after them would change what the words mean.
    sub.add_option("WYID", a.wyid, "the settlement: its WYID (or its first characters), or the taxpayer's NSRID")
        ->required();
    sub.add_option("--bblb", a.filter.bblb, "the report category, for a taxpayer with settlements in both");
  }
  if (action == "delete")
    sub.add_flag("--yes", a.yes, "delete without asking (a terminal is asked; other input never is)");
  if (action == "set") {
    sub.add_option("MONTH", a.month, "the row: yyyymm, 1-12 or bonus")->required();
    // Takes one or more words, so it has to be the last positional.
    sub.add_option("FIELD=VALUE", a.assignments, "the new values")->required();
    sub.add_flag("--no-check", a.noCheck, "save without checking the filing rules");
    sub.footer(SettableList());
  }
}

}  // namespace

CommandSetup AddSettleCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* settle = root.add_subcommand(
      "settle", "the annual settlements: candidates, generate, list, show, set, check, delete, months");
  settle->require_subcommand(1);
  settle->footer("The annual settlements of the current agent and tax month (--month).");
  auto args = std::make_shared<SettleArgs>();
  // Pairs each subcommand with its function, for the action to find the one that was parsed. It is
  // shared because the action outlives this function.
  auto subs = std::make_shared<std::vector<std::pair<CLI::App*, Action>>>();
  for (const SettleAction& a : kActions) {
    CLI::App* sub = settle->add_subcommand(a.name, a.summary);
    // All subcommands bind to the same object. They do not disturb each other, as
    // require_subcommand(1) lets only one be chosen.
    AddArguments(*sub, a.name, *args);
    if (std::string(a.name) == "candidates" || std::string(a.name) == "list" || std::string(a.name) == "months")
      AddListFormat(*sub);
    subs->emplace_back(sub, a.run);
  }
  return {settle, [&global, args, subs]() {
            for (const auto& [sub, run] : *subs) {
              if (!sub->parsed()) continue;
              // Comparing yyyymm as text gives the order in time: 202312 sorts before 202401.
              // Equal months pass, and a range with one end open is not compared. Only list has
              // these options, hence the fixed name in the message.
              if (!args->filter.from.empty() && !args->filter.to.empty() && args->filter.to < args->filter.from)
                return UsageError("settle list", "--to " + args->filter.to + " is before --from " + args->filter.from);
              ModuleSession session(global, "settle " + sub->get_name(), DatabaseUse::Existing);
              if (int status = session.Start(); status != kExitOk) return status;
              // The settlement found replaces the word typed, so the question below and the action
              // itself both work on that one. A word that cannot be resolved ends the run before
              // anything is asked or changed.
              if (NamesASettlement(sub->get_name()))
                if (int status = ResolveSettlement(session, args->wyid, args->filter.bblb, args->wyid); status != kExitOk)
                  return status;
              // --yes is tested first, so with it nothing is asked. A refusal is reported as a
              // failure, not as a success that did nothing.
              if (sub->get_name() == "delete" && !args->yes && !Confirmed("delete the settlement " + args->wyid))
                return session.Failed("nothing was deleted", kErrBusiness, "not confirmed");
              const SettleResult r = run(session, *args);
              PrintResult(global, r);
              return r.status;
            }
            // Reached only if no subcommand was parsed, which require_subcommand(1) already
            // refuses during the parse.
            return kExitUsage;
          }};
}

}  // namespace kq::app
