// The identification-update reader ("zrrxx") over any text: the agent and
// every entry's numbers are trimmed, only "zrrxxmx" children carry fields,
// no batch is empty or past its size, and a body with children hands some.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string path = MemberFile(input);
  feedback::ZrrxxHead head;
  if (!feedback::ReadZrrxxHead(path, head)) return "";
  if (std::string p = Untrimmed("kjywrsbh", head.kjywrsbh); !p.empty()) return p;
  constexpr size_t kBatch = 3;
  std::string problem;
  size_t children = 0;
  const bool read = feedback::ReadZrrxxEntries(path, kBatch, [&](const std::vector<feedback::ZrrxxEntry>& batch) {
    if (batch.empty() || batch.size() > kBatch) problem = "a batch of " + std::to_string(batch.size());
    children += batch.size();
    for (const auto& e : batch) {
      if (!e.isEntry && !(e.zzlxDm.empty() && e.zzhm.empty() && e.nsrsbh.empty())) problem = "a non-entry has fields";
      for (const std::string& p : {Untrimmed("zzhm", e.zzhm), Untrimmed("nsrsbh", e.nsrsbh)})
        if (!p.empty()) problem = p;
    }
  });
  if (!problem.empty()) return problem;
  // The head may stop reading early; the body is read to the end.
  if (!read && !feedback::PartOf(path).empty()) return "a well-formed member whose head reads does not read whole";
  if (read && head.hasChildren != (children > 0)) return "the head and the body disagree on the children";
  return "";
}

}  // namespace

const Target kFeedbackZrrxxTarget = {"feedback_zrrxx", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
