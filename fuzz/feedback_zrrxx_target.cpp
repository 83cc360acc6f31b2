// The identification-update reader ("zrrxx") over any text: the agent and
// every entry's numbers are trimmed, and only "zrrxxmx" children carry fields.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string text(input);
  feedback::Zrrxx u;
  if (!feedback::ReadZrrxx(text, u)) return "";
  if (std::string p = Untrimmed("kjywrsbh", u.kjywrsbh); !p.empty()) return p;
  for (const auto& e : u.children) {
    if (!e.isEntry && !(e.zzlxDm.empty() && e.zzhm.empty() && e.nsrsbh.empty())) return "a non-entry has fields";
    for (const std::string& p : {Untrimmed("zzhm", e.zzhm), Untrimmed("nsrsbh", e.nsrsbh)})
      if (!p.empty()) return p;
  }
  return "";
}

}  // namespace

const Target kFeedbackZrrxxTarget = {"feedback_zrrxx", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
