// The declaration-result reader ("sbfkbody") over any text: a body that
// reads has records, each with trimmed fields, and a text without a part
// reads as none.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string text = MemberFile(input);
  std::vector<feedback::SbfkRecord> records;
  if (!feedback::ReadSbfk(text, records)) return "";
  if (records.empty()) return "a body that reads has no record";
  if (feedback::PartOf(text).empty()) return "a text without a part reads as records";
  for (const auto& r : records)
    for (const std::string& p : {Untrimmed("jywysbh", r.jywysbh), Untrimmed("fkxx", r.fkxx)})
      if (!p.empty()) return p;
  return "";
}

}  // namespace

const Target kFeedbackSbfkTarget = {"feedback_sbfk", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
