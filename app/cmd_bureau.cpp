// kqhost bureau: the tax bureau simulator's side: what it answers next to a
// business code, and what it holds.
#include <cctype>
#include <sstream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/text_table.h"
#include "bureau/bureau_control.h"
#include "bureau/taxml_reader.h"

namespace kq::app {

namespace {

struct AnswerArgs {
  std::string code;
  int result = 0;
  std::string message;
  bool silent = false;
};

bool IsBusinessCode(const std::string& code) {
  if (code.empty()) return false;
  for (char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

int Answer(ModuleSession& session, const AnswerArgs& a) {
  std::string url, error;
  if (!session.Bureau().Url(url, error)) return session.HostFailure("cannot start the tax bureau simulator", error);
  if (!bureau::SetNextAnswer(url, a.code, {a.result, a.message, a.silent}, &error))
    return session.HostFailure("cannot set the bureau's next answer", error);
  std::ostringstream text;
  if (a.silent)
    text << "The bureau will not answer the next " << a.code << " request (the sender's time-out ends it).\n";
  else
    text << "The bureau's next answer to " << a.code << ": result " << a.result
         << (a.message.empty() ? "" : ", \"" + SafeText(a.message) + "\"") << ".\n";
  Print(session.options(),
        {{"businessCode", a.code}, {"result", a.result}, {"message", SafeText(a.message)}, {"silent", a.silent}},
        text.str());
  return kExitOk;
}

int Declarations(ModuleSession& session) {
  std::string url, error, json;
  std::vector<bureau::HeldDeclaration> held;
  if (!session.Bureau().Url(url, error)) return session.HostFailure("cannot start the tax bureau simulator", error);
  if (!bureau::FetchDeclarations(url, held, &json, &error))
    return session.HostFailure("cannot read what the bureau holds", error);

  TextTable table({{"WYSBH"},
                   {"SDYF"},
                   {"BBLB"},
                   {"SBLX", TextTable::Align::Right},
                   {"taxpayers", TextTable::Align::Right},
                   {"rows", TextTable::Align::Right},
                   {"ynse", TextTable::Align::Right},
                   {"tax", TextTable::Align::Right},
                   {"outcome"}});
  std::ostringstream reasons;
  for (const bureau::HeldDeclaration& h : held) {
    std::string outcome = h.accepted ? "accepted" : "refused";
    for (const bureau::CheckOutcome& c : h.checks) {
      if (c.ok) continue;
      reasons << h.WYSBH << " refused by " << c.name << ": " << SafeText(c.message) << "\n";
      break;
    }
    table.AddRow({SafeText(h.WYSBH), SafeText(h.SDYF), SafeText(h.BBLB), std::to_string(h.SBLX),
                  std::to_string(h.taxpayers), std::to_string(h.rows), bureau::AmountText(h.ynse),
                  bureau::AmountText(h.tax), outcome});
  }
  std::string text = held.empty() ? "The bureau holds no declaration.\n"
                                  : "The bureau holds " + Counted(static_cast<long long>(held.size()), "declaration") +
                                        ":\n" + table.Render() + reasons.str();
  Print(session.options(), nlohmann::json::parse(SafeText(json)), text);
  return kExitOk;
}

}  // namespace

CommandSetup AddBureauCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* cmd = root.add_subcommand("bureau", "the tax bureau simulator: its next answers and what it holds");
  cmd->require_subcommand(1);
  cmd->footer(
      "The bureau is the one --bureau URL names (kqbureau serve), else the simulator\n"
      "in this process over bureau.db in the working folder (--work).");
  auto args = std::make_shared<AnswerArgs>();
  CLI::App* answer = cmd->add_subcommand("answer", "set the bureau's next answer to a business code");
  answer->add_option("CODE", args->code, "the business code (6012 declaration, 6022 feedback, ...)")->required();
  CLI::Option* result = answer->add_option("--result", args->result, "the result code it answers");
  answer->add_option("--message", args->message, "the message it answers with");
  answer->add_flag("--no-answer", args->silent, "no answer at all: the sender's time-out ends the request");
  answer->footer(
      "Used once, by the next request of that code. A failure code (-1, 8001, 9001,\n"
      "9002, 9999) is answered without serving the request; any other code serves it\n"
      "and answers with that code and message.");
  CLI::App* declarations = cmd->add_subcommand(
      "declarations", "what the bureau holds: each declaration with its checks (--json: every check)");
  return {cmd, [&global, args, answer, declarations, result]() {
            ModuleSession session(global, "bureau", DatabaseUse::Memory);
            if (answer->parsed()) {
              if (!IsBusinessCode(args->code))
                return UsageError("bureau answer", "a business code is letters and digits, not '" + args->code + "'");
              if (result->count() == 0 && !args->silent)
                return UsageError("bureau answer", "needs --result N or --no-answer");
            }
            if (int status = session.Start(); status != kExitOk) return status;
            if (answer->parsed()) return Answer(session, *args);
            if (declarations->parsed()) return Declarations(session);
            return kExitUsage;
          }};
}

}  // namespace kq::app
