// The deduction-result reader ("kkfkbody") over any text: a body that reads
// has records, each with trimmed fields.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string text = MemberFile(input);
  std::vector<feedback::KkfkRecord> records;
  if (!feedback::ReadKkfk(text, records)) return "";
  if (records.empty()) return "a body that reads has no record";
  for (const auto& r : records)
    for (const std::string& p : {Untrimmed("jywysbh", r.jywysbh), Untrimmed("fkxx", r.fkxx)})
      if (!p.empty()) return p;
  return "";
}

}  // namespace

const Target kFeedbackKkfkTarget = {"feedback_kkfk", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
