/*
 * Lets a user steer what the tax bureau reports back about a declaration. The constructor hangs
 * four subcommands under the bureau command and binds their options to one shared Args, which
 * parsing fills. The caller then asks Chosen and UsageProblem, and Run sends the chosen setting to
 * the bureau's URL and prints it. UsageProblem has to come before Run, because Run converts the
 * deduction amounts again without catching what the conversion throws. FeedbackSide goes the other
 * way and reads the feedback views back.
 */
#include "app/bureau_feedback.h"

#include <sstream>

#include "app/output.h"
#include "bureau/feedback_control.h"
#include "bureau/taxml_reader.h"

namespace kq::app {

// The option targets of all four subcommands. They share wysbh, result and message, which works
// because the bureau command accepts one subcommand per run, so a field has one writer.
struct BureauFeedbackCommands::Args {
  std::string wysbh;
  int result = 0;
  std::string message;
  bool grant = false, lose = false;
  std::string refuse;
  std::string due, paid;
  std::string zzlx, zzhm, nsrsbh;
};

// CLI11 keeps references to the bound fields and writes them during parsing, after this
// constructor has returned. Args therefore lives on the heap behind a shared_ptr: its address
// stays the same even if this object is copied or moved.
BureauFeedbackCommands::BureauFeedbackCommands(CLI::App* bureau) : args_(std::make_shared<Args>()) {
  Args& a = *args_;
  decide_ = bureau->add_subcommand("decide", "the result (sfcg) the next feedback reports for a declaration");
  decide_->add_option("WYSBH", a.wysbh, "the declaration's serial")->required();
  decide_->add_option("--result", a.result, "0 refused, 1 accepted, 2 in process, 3 nothing to pay, 6 withdrawn, "
                                            "7 refused after a network declaration, or any other")
      ->required();
  decide_->add_option("--message", a.message, "the feedback text (fkxx)");
  decide_->footer("Used once. Without it the bureau accepts a declaration whose checks passed (3\n"
                  "when nothing is to pay) and refuses one with the first failed check.");

  invalidation_ = bureau->add_subcommand("invalidation", "how the bureau treats a declaration's invalidation request");
  invalidation_->add_option("WYSBH", a.wysbh, "the declaration's serial")->required();
  CLI::Option* grant = invalidation_->add_flag("--grant", a.grant, "grant it (the default)");
  CLI::Option* refuse = invalidation_->add_option("--refuse", a.refuse, "refuse it with this text");
  CLI::Option* lose = invalidation_->add_flag("--lose", a.lose, "treat it as never received: no zffk is sent");
  // CLI11 applies an exclusion in both directions, so three calls cover the three pairs and
  // parsing rejects two of these options together.
  grant->excludes(refuse)->excludes(lose);
  refuse->excludes(lose);
  invalidation_->footer("A granted request is answered by the next feedback (zffk SFCG 1); the feedback\n"
                        "after that withdraws the declaration (result 6).");

  deduct_ = bureau->add_subcommand("deduct", "a deduction result the feedback reports (kkfkbody)");
  deduct_->add_option("WYSBH", a.wysbh, "the declaration's serial")->required();
  deduct_->add_option("--result", a.result, "the deduction flag: 1 done, 2 failed, 4 frozen, 5 in process")
      ->required();
  deduct_->add_option("--due", a.due, "the amount to deduct (ykkhj)")->required();
  deduct_->add_option("--paid", a.paid, "the amount deducted (ykje)")->required();
  deduct_->add_option("--message", a.message, "the deduction text (fkxx)");

  assign_ = bureau->add_subcommand("assign", "an identification number the next feedback assigns (zrrxx)");
  assign_->add_option("ZZLX", a.zzlx, "the document type as the bureau codes it (e.g. 208 passport)")->required();
  assign_->add_option("ZZHM", a.zzhm, "the document number")->required();
  assign_->add_option("NSRSBH", a.nsrsbh, "the identification number")->required();
}

bool BureauFeedbackCommands::Chosen() const {
  return decide_->parsed() || invalidation_->parsed() || deduct_->parsed() || assign_->parsed();
}

// Only deduct has something to check beyond what parsing did. Amount is called for its exception
// alone, whose text becomes the problem; the converted values are dropped.
std::string BureauFeedbackCommands::UsageProblem() const {
  if (!deduct_->parsed()) return {};
  try {
    (void)bureau::Amount("--due", args_->due);
    (void)bureau::Amount("--paid", args_->paid);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Each branch sends its setting and prepares both outputs; the shared end prints them only if the
// bureau took the setting. With no subcommand parsed, done stays false and the run ends as a
// failure.
int BureauFeedbackCommands::Run(ModuleSession& session) const {
  const Args& a = *args_;
  std::string url, error;
  if (!session.Bureau().Url(url, error)) return session.HostFailure("cannot start the tax bureau simulator", error);
  nlohmann::json json;
  std::ostringstream text;
  bool done = false;
  if (decide_->parsed()) {
    done = bureau::SetVerdict(url, a.wysbh, a.result, a.message, &error);
    json = {{"WYSBH", SafeText(a.wysbh)}, {"result", a.result}, {"message", SafeText(a.message)}};
    text << "The next feedback of " << SafeText(a.wysbh) << " reports result " << a.result << ".\n";
  } else if (invalidation_->parsed()) {
    // Parsing let at most one of the three options through, so the order of these tests does not
    // decide between them. With none given the result is kGrant, which is why grant itself is not
    // looked at.
    const std::string treatment = a.lose ? bureau::kLose : !a.refuse.empty() ? bureau::kRefuse : bureau::kGrant;
    done = bureau::SetInvalidationRule(url, a.wysbh, treatment, a.refuse, &error);
    json = {{"WYSBH", SafeText(a.wysbh)}, {"treatment", treatment}, {"message", SafeText(a.refuse)}};
    text << "The bureau will " << treatment << " the invalidation request of " << SafeText(a.wysbh) << ".\n";
  } else if (deduct_->parsed()) {
    bureau::Deduction d{a.wysbh, a.result, bureau::Amount("--due", a.due), bureau::Amount("--paid", a.paid), a.message};
    done = bureau::AddDeduction(url, d, &error);
    json = {{"WYSBH", SafeText(a.wysbh)}, {"result", a.result}, {"due", a.due}, {"paid", a.paid},
            {"message", SafeText(a.message)}};
    text << "The feedback of " << SafeText(a.wysbh) << " reports deduction result " << a.result << ".\n";
  } else if (assign_->parsed()) {
    done = bureau::AddAssignment(url, {a.zzlx, a.zzhm, a.nsrsbh}, &error);
    json = {{"ZZLX", SafeText(a.zzlx)}, {"ZZHM", SafeText(a.zzhm)}, {"NSRSBH", SafeText(a.nsrsbh)}};
    text << "The next feedback assigns " << SafeText(a.nsrsbh) << " to document " << SafeText(a.zzlx) << " "
         << SafeText(a.zzhm) << ".\n";
  }
  if (!done) return session.HostFailure("the bureau did not take the setting", error);
  Print(session.options(), json, text.str());
  return kExitOk;
}

bool FeedbackSide(ModuleSession& session, std::string& json, std::string& error) {
  std::string url;
  // The && stops at the first failure, so error holds the reason of the step that failed and no
  // fetch is tried without a URL.
  return session.Bureau().Url(url, error) && bureau::FetchFeedbackViews(url, json, &error);
}

}  // namespace kq::app
