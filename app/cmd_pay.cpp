// kqhost pay: the payment manager of the module (the actions are in
// app/payment.cpp).
#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/payment.h"

namespace kq::app {

namespace {

// One set of fields serves all three actions, because a run takes exactly one of them.
struct PayArgs {
  std::string from, to;
  // -1 lies outside the flags 0 to 2, so it stands for no --status on the command line.
  int status = -1;
};

}  // namespace

CommandSetup AddPayCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* pay = root.add_subcommand("pay", "the tax owed on accepted declarations, its payment and the payments");
  pay->require_subcommand(1);
  pay->footer("The payments of the current agent: one batch per accepted declaration.");
  // The parser writes into these fields after this function has returned. The action below holds
  // the pointer, so the returned setup must be kept until the parse is done.
  auto args = std::make_shared<PayArgs>();
  CLI::App* owed = pay->add_subcommand("owed", "the batches the bureau says are owed (business code 6043)");
  CLI::App* send = pay->add_subcommand("send", "fetch the owed batches and pay them (business code 6044)");
  owed->footer("Without --from and --to: the current tax month. Nothing owed is said and exits 0.");
  send->footer("Without --from and --to: the current tax month. Says per batch what was deducted.\n"
               "Exit 1 when a batch was not deducted or the payment failed (nothing of a failed\n"
               "payment's feedback was stored). A payment that died, failed or got no feedback\n"
               "is paid again first (its batches are kept in paying/ of the working folder); the\n"
               "bureau answers a voucher it deducted with that deduction, never deducting twice.");
  CLI::App* list = pay->add_subcommand("list", "the payment register");
  // Each action gets its own --from and --to, but they fill the same two strings. A bad month
  // fails the parse, before any session exists.
  for (CLI::App* one : {owed, send, list}) {
    one->add_option("--from", args->from, "the lowest income month")->check(MonthText());
    one->add_option("--to", args->to, "the highest income month")->check(MonthText());
  }
  list->add_option("--status", args->status, "only batches with this deduction flag (0 未扣款, 1 扣款成功, 2 扣款失败)");
  // global is held by reference: it must outlive the action, which reads it after the parse has
  // filled it.
  return {pay, [&global, args, owed, send]() {
            // Not null here, since require_subcommand(1) makes a parse without an action fail.
            CLI::App* chosen = ChosenSubcommand(*owed->get_parent());
            ModuleSession session(global, "pay " + chosen->get_name(), DatabaseUse::Existing);
            if (int status = session.Start(); status != kExitOk) return status;
            // What is neither owed nor send is list, the one action that has --status.
            SettleResult r = chosen == owed   ? OwedBatches(session, args->from, args->to)
                             : chosen == send ? PayBatches(session, args->from, args->to)
                                              : ListPayments(session, args->from, args->to, args->status);
            PrintResult(global, r);
            return r.status;
          }};
}

}  // namespace kq::app
