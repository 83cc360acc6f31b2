// The summary reader ("fkxxbody") over any text: the serial it names is
// trimmed, and a text that is no XML names none.
#include "fuzz/feedback_members.h"
#include "fuzz/targets.h"
#include "src/declare/feedback_members.h"

namespace kq::fuzz {
namespace {

std::string Run(std::string_view input) {
  const std::string text = MemberFile(input);
  const std::string serial = feedback::ReadFkxxSerial(text);
  if (!serial.empty() && feedback::PartOf(text).empty()) return "a text without a part names a serial";
  return Untrimmed("jywysbh", serial);
}

}  // namespace

const Target kFeedbackFkxxTarget = {"feedback_fkxx", &Run, &FeedbackMemberSeeds, FeedbackMemberTokens()};

}  // namespace kq::fuzz
