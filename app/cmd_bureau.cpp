// kqhost bureau: the tax bureau simulator's side: what it answers next to a
// business code, and what it holds.
#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "app/bureau_feedback.h"
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/text_table.h"
#include "bureau/bureau_control.h"
#include "bureau/feedback_control.h"
#include "bureau/feedback_package.h"
#include "bureau/taxml_reader.h"

namespace kq::app {

namespace {

// What the options of bureau answer are parsed into. An empty reply or broken means the option was
// not given, as the accepted words are all non-empty. A result of 0 may be typed or the default,
// so the usage checks count the option instead of reading the value.
struct AnswerArgs {
  std::string code;
  int result = 0;
  std::string message;
  bool silent = false;
  std::string broken;
  std::string reply;       // a payment code's reply form
  std::string returnCode;  // the deduction's return code of "deduction-failed"
  bool clear = false;
};

// An answer in words: "result 9001, "busy"" or "no answer".
std::string AnswerText(const bureau::NextAnswer& a) {
  if (a.silent) return "no answer";
  return "result " + std::to_string(a.result) + (a.message.empty() ? "" : ", \"" + SafeText(a.message) + "\"");
}

nlohmann::json AnswerJson(const std::optional<bureau::NextAnswer>& a) {
  // Null keeps the key in the output, so a reader sees that nothing was pending.
  if (!a) return nullptr;
  return {{"result", a->result}, {"message", SafeText(a->message)}, {"silent", a->silent}};
}

bool IsBusinessCode(const std::string& code) {
  if (code.empty()) return false;
  // The cast matters: std::isalnum is undefined for a negative char, which a byte of non-ASCII
  // text can be.
  for (char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// The next reply form of a payment code ("6043", "6044").
int PaymentReply(ModuleSession& session, const std::string& url, const AnswerArgs& a) {
  // Called by Answer for --reply, after it has found the bureau's URL and made sure that the code
  // is served.
  std::string error;
  if (!bureau::SetPaymentAnswer(url, a.code, {a.reply, a.returnCode, a.message}, &error))
    return session.HostFailure("cannot set the bureau's next reply", error);
  Print(session.options(),
        {{"businessCode", a.code}, {"reply", a.reply}, {"returnCode", SafeText(a.returnCode)},
         {"message", SafeText(a.message)}},
        "The bureau's next reply to " + a.code + ": " + a.reply + ".\n");
  return kExitOk;
}

// Sets or clears the one-time answer to a code. The forms are tried in a fixed order: --clear,
// --reply, --broken, then a plain result or silence. Each prints its own report and returns.
int Answer(ModuleSession& session, const AnswerArgs& a) {
  std::string url, error;
  if (!session.Bureau().Url(url, error)) return session.HostFailure("cannot start the tax bureau simulator", error);
  // Asks the bureau itself, so no list of codes has to be kept here. A code it does not name is
  // bad usage, and the message lists what is served, for example 6012, 6022.
  std::vector<std::string> served;
  if (!bureau::FetchServices(url, served, &error)) return session.HostFailure("cannot ask the bureau what it serves", error);
  if (std::find(served.begin(), served.end(), a.code) == served.end()) {
    std::string list;
    for (const std::string& code : served) list += (list.empty() ? "" : ", ") + code;
    return UsageError("bureau answer", "the bureau does not serve business code " + a.code + "; it serves " + list);
  }
  // Receives the answer that was pending, from the clear or from the set, and stays empty when
  // there was none.
  std::optional<bureau::NextAnswer> before;
  if (a.clear) {
    if (!bureau::ClearNextAnswer(url, a.code, &before, &error))
      return session.HostFailure("cannot clear the bureau's next answer", error);
    // Clearing nothing is a success too: the command says so and exits 0.
    const std::string text = before ? "The pending answer to " + a.code + " (" + AnswerText(*before) + ") is cleared.\n"
                                    : "No answer to " + a.code + " was pending; nothing to clear.\n";
    Print(session.options(), {{"businessCode", a.code}, {"cleared", AnswerJson(before)}}, text);
    return kExitOk;
  }
  if (!a.reply.empty()) return PaymentReply(session, url, a);
  if (!a.broken.empty()) {
    if (!bureau::SetBrokenAnswer(url, a.code, a.broken, &error))
      return session.HostFailure("cannot set the bureau's next answer", error);
    Print(session.options(), {{"businessCode", a.code}, {"broken", a.broken}},
          "The bureau's next answer to " + a.code + " is broken: " + a.broken + ".\n");
    return kExitOk;
  }
  // What is left is a plain result or silence. With --no-answer the result keeps its default 0,
  // which still shows in the JSON beside silent true.
  const bureau::NextAnswer answer{a.result, a.message, a.silent};
  if (!bureau::SetNextAnswer(url, a.code, answer, &before, &error))
    return session.HostFailure("cannot set the bureau's next answer", error);
  std::ostringstream text;
  if (a.silent)
    text << "The bureau will not answer the next " << a.code << " request (the sender's time-out ends it)";
  else
    text << "The bureau's next answer to " << a.code << ": " << AnswerText(answer);
  if (before) text << "; it replaces the pending " << AnswerText(*before);
  text << ".\n";
  Print(session.options(),
        {{"businessCode", a.code}, {"result", a.result}, {"message", SafeText(a.message)}, {"silent", a.silent},
         {"replaced", AnswerJson(before)}},
        text.str());
  return kExitOk;
}

int Answers(ModuleSession& session) {
  std::string url, error;
  if (!session.Bureau().Url(url, error)) return session.HostFailure("cannot start the tax bureau simulator", error);
  std::vector<bureau::PendingAnswer> pending;
  if (!bureau::FetchNextAnswers(url, pending, &error))
    return session.HostFailure("cannot read the bureau's pending answers", error);
  TextTable table({{"CODE"}, {"answer"}});
  // Starts as an array so that an empty list prints as [] and not as null.
  nlohmann::json list = nlohmann::json::array();
  for (const bureau::PendingAnswer& p : pending) {
    table.AddRow({SafeText(p.businessCode), AnswerText(p.answer)});
    // The answer is present here, so this is an object and not null and can take the extra key.
    nlohmann::json j = AnswerJson(p.answer);
    j["businessCode"] = SafeText(p.businessCode);
    list.push_back(j);
  }
  const std::string text = pending.empty() ? "No answer is pending: the bureau serves every request itself.\n"
                                           : "The bureau's pending answers, each used by the next request of its code:\n" +
                                                 table.Render();
  Print(session.options(), list, text);
  return kExitOk;
}

// Joins three sources by WYSBH: the declarations with their checks, the feedback views and the
// deducted vouchers. held feeds the table, while list, parsed from the JSON text of the same
// fetch, is extended in place for --json. Printing waits until everything is fetched, so a failed
// step leaves no partial report.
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
    // Taken from the bureau's own flag; the checks below only supply the reason.
    std::string outcome = h.accepted ? "accepted" : "refused";
    for (const bureau::CheckOutcome& c : h.checks) {
      if (c.ok) continue;
      reasons << h.WYSBH << " refused by " << c.name << ": " << SafeText(c.message) << "\n";
      // One reason per declaration: the first check that failed.
      break;
    }
    table.AddRow({SafeText(h.WYSBH), SafeText(h.SDYF), SafeText(h.BBLB), std::to_string(h.SBLX),
                  std::to_string(h.taxpayers), std::to_string(h.rows), bureau::AmountText(h.ynse),
                  bureau::AmountText(h.tax), outcome});
  }
  std::string text = held.empty() ? "The bureau holds no declaration.\n"
                                  : "The bureau holds " + Counted(static_cast<long long>(held.size()), "declaration") +
                                        ":\n" + table.Render() + reasons.str();
  // The feedback side: each declaration's verdict, invalidation and deductions.
  std::string side;
  if (!FeedbackSide(session, side, error)) return session.HostFailure("cannot read what the bureau holds", error);
  nlohmann::json list = nlohmann::json::parse(SafeText(json));
  const nlohmann::json views = nlohmann::json::parse(SafeText(side));
  std::ostringstream feedback;
  // d is a reference, so the new key lands in list. A declaration without a view gets no feedback
  // key and no line, unlike payments further down, which is set in any case.
  for (nlohmann::json& d : list)
    for (const nlohmann::json& v : views) {
      // views is const, and operator[] on a const object requires the key to exist. Each view
      // therefore has to carry WYSBH, verdict, invalidation and deductions, with null standing for
      // no verdict or no invalidation.
      if (v["WYSBH"] != d["WYSBH"]) continue;
      d["feedback"] = {{"verdict", v["verdict"]}, {"invalidation", v["invalidation"]}, {"deductions", v["deductions"]}};
      // Starts a line such as "X: verdict 1, deduction 2 due 50.00 paid 0.00". A null invalidation
      // is left out, and an empty deductions array adds nothing.
      feedback << d["WYSBH"].get<std::string>() << ": verdict "
               << (v["verdict"].is_null() ? std::string("none yet") : std::to_string(v["verdict"].get<int>()));
      if (!v["invalidation"].is_null())
        feedback << ", invalidation " << v["invalidation"]["treatment"].get<std::string>() << " (batch "
                 << v["invalidation"]["ZFPCH"].get<std::string>()
                 << (v["invalidation"]["reported"].get<bool>() ? ", answered" : ", not answered yet") << ")";
      for (const nlohmann::json& k : v["deductions"])
        feedback << ", deduction " << k["result"].get<int>() << " due " << k["due"].get<std::string>() << " paid "
                 << k["paid"].get<std::string>();
      feedback << "\n";
    }
  // What was paid: each declaration's deducted vouchers.
  std::vector<bureau::VoucherDeduction> paid;
  if (!bureau::FetchDeductions(url, paid, &error)) return session.HostFailure("cannot read what the bureau holds", error);
  std::ostringstream payments;
  // A declaration can have several vouchers: each gives an array entry and a printed line. A
  // deduction whose WYSBH matches no listed declaration is not shown.
  for (nlohmann::json& d : list) {
    nlohmann::json made = nlohmann::json::array();
    for (const bureau::VoucherDeduction& k : paid) {
      if (k.WYSBH != d["WYSBH"].get<std::string>()) continue;
      made.push_back({{"yzpzxh", SafeText(k.yzpzxh)}, {"dzsphm", SafeText(k.dzsphm)},
                      {"amount", bureau::AmountText(k.amount)}});
      payments << SafeText(k.WYSBH) << ": paid " << bureau::AmountText(k.amount) << " on voucher "
               << SafeText(k.yzpzxh) << ", receipt " << SafeText(k.dzsphm) << "\n";
    }
    // Set even when empty, so the key is there for every declaration.
    d["payments"] = made;
  }
  // The text runs from the table and the refusal reasons to the feedback lines and then the
  // payments.
  Print(session.options(), list, text + feedback.str() + payments.str());
  return kExitOk;
}

}  // namespace

// Only declares the options; the work is in the returned action, which runs after parsing. args
// and feedback are shared pointers because parsing writes through them and the action reads them
// after this function has ended. global is held by reference and has to outlive the action.
CommandSetup AddBureauCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* cmd = root.add_subcommand("bureau", "the tax bureau simulator: its next answers and what it holds");
  // Exactly one subcommand per run, which the chain of tests in the action relies on.
  cmd->require_subcommand(1);
  cmd->footer(
      "The bureau is the one --bureau URL names (kqbureau serve), else the simulator\n"
      "in this process over bureau.db in the working folder (--work).");
  auto args = std::make_shared<AnswerArgs>();
  CLI::App* answer = cmd->add_subcommand("answer", "set the bureau's next answer to a business code");
  answer->add_option("CODE", args->code, "the business code (6012 declaration, 6022 feedback, ...)")->required();
  // The Option pointers are kept for count(): it tells --result 0 from no --result, which the
  // value alone cannot.
  CLI::Option* result = answer->add_option("--result", args->result, "the result code it answers");
  answer->add_option("--message", args->message, "the message it answers with");
  CLI::Option* silent =
      answer->add_flag("--no-answer", args->silent, "no answer at all: the sender's time-out ends the request");
  CLI::Option* clear = answer->add_flag("--clear", args->clear, "clear the code's pending answer");
  CLI::Option* reply =
      answer
          ->add_option("--reply", args->reply,
                       "6043/6044: the reply's form: deduction-failed, no-files, no-head, unknown-voucher, malformed")
          ->check(CLI::IsMember({"deduction-failed", "no-files", "no-head", "unknown-voucher", "malformed"}));
  answer->add_option("--return-code", args->returnCode, "6044 deduction-failed: the bureau's return code (101)");
  // An unlisted word is refused while parsing, so the action sees a known kind or an empty string.
  answer->add_option("--broken", args->broken, "the next answer's package broken (6022): not-zip, not-xml, "
                                               "escaping-path, empty or foreign-serial")
      ->check(CLI::IsMember({"not-zip", "not-xml", "escaping-path", "empty", "foreign-serial"}));
  answer->footer(
      "Used once, by the next request of that code; it replaces an answer set before\n"
      "and not used yet (kqhost bureau answers lists them). A failure code (-1, 8001,\n"
      "9001, 9002, 9999) is answered without serving the request; any other code\n"
      "serves it and answers with that code and message. The code must be one the\n"
      "bureau serves. --reply shapes the next reply of 6043 (owed tax) or 6044\n"
      "(payment): deduction-failed (--return-code, --message), no-files (busy),\n"
      "no-head, unknown-voucher, malformed.");
  CLI::App* answers = cmd->add_subcommand("answers", "the answers set and not used yet, by business code");
  CLI::App* declarations = cmd->add_subcommand(
      "declarations", "what the bureau holds: each declaration with its checks, verdict, invalidation and deductions");
  // Adds its four subcommands to the same command and answers for them through Chosen,
  // UsageProblem and Run.
  auto feedback = std::make_shared<BureauFeedbackCommands>(cmd);
  return {cmd, [&global, args, answer, answers, declarations, result, silent, clear, feedback, reply]() {
            // Only constructed here. Start comes after the checks, so bad usage is reported before
            // the session is started.
            ModuleSession session(global, "bureau", DatabaseUse::Memory);
            if (answer->parsed()) {
              if (!IsBusinessCode(args->code))
                return UsageError("bureau answer", "a business code is letters and digits, not '" + args->code + "'");
              // Looked up by name and counted, so that an explicit empty --message counts as
              // given.
              const bool withMessage = answer->get_option("--message")->count() > 0;
              if (clear->count() > 0 && (result->count() > 0 || silent->count() > 0 || withMessage || !args->broken.empty()))
                return UsageError("bureau answer", "--clear takes no --result, --message, --no-answer or --broken");
              if (result->count() > 0 && silent->count() > 0)
                return UsageError("bureau answer", "--result and --no-answer exclude each other");
              // --message alone is not enough, since it only accompanies one of the other forms.
              if (result->count() == 0 && silent->count() == 0 && clear->count() == 0 && args->broken.empty() &&
                  reply->count() == 0)
                return UsageError("bureau answer", "needs --result N, --no-answer, --broken KIND or --clear");
              if (reply->count() > 0 && args->code != "6043" && args->code != "6044")
                return UsageError("bureau answer", "--reply is for the owed tax (6043) and the payment (6044)");
              if (!args->broken.empty() && args->code != "6022")
                return UsageError("bureau answer", "--broken is for the feedback (6022)");
            }
            // Asked before Run, which converts the same amounts with no handler around it.
            if (feedback->Chosen() && !feedback->UsageProblem().empty())
              return UsageError("bureau", feedback->UsageProblem());
            if (int status = session.Start(); status != kExitOk) return status;
            if (answer->parsed()) return Answer(session, *args);
            if (answers->parsed()) return Answers(session);
            if (declarations->parsed()) return Declarations(session);
            if (feedback->Chosen()) return feedback->Run(session);
            // require_subcommand(1) leaves no run that gets here; the line gives the lambda a
            // result on every path.
            return kExitUsage;
          }};
}

}  // namespace kq::app
