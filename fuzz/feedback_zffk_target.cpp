// The invalidation-result reader ("zffk") over any text: its fields are
// trimmed, and a result that is no number never reads as one.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string text = MemberFile(input);
  feedback::ZffkFields z;
  if (!feedback::ReadZffk(text, z)) return "";
  for (const std::string& p : {Untrimmed("WYSBH", z.WYSBH), Untrimmed("ZFPCH", z.ZFPCH), Untrimmed("SFCG", z.SFCG)})
    if (!p.empty()) return p;
  if (!feedback::IsInteger(z.SFCG) && feedback::IntegerOr0(z.SFCG) != 0) return "a text that is no number reads as one";
  return "";
}

}  // namespace

const Target kFeedbackZffkTarget = {"feedback_zffk", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
