// What the feedback member targets share: seed documents of every member
// kind as the bureau writes them, the format's tokens, the member's file
// the readers read and the check that a field read is trimmed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kq::fuzz {

// One member of each kind, and a few malformed ones.
std::vector<std::string> FeedbackMemberSeeds();
// Element names, entities, CDATA and the like.
std::vector<std::string> FeedbackMemberTokens();
// The input as a member's file (one file of this process's sandbox,
// rewritten for every input): its path.
std::string MemberFile(std::string_view text);
// Empty when the text has no blank at either end; else a problem naming field.
std::string Untrimmed(const char* field, std::string_view text);

}  // namespace kq::fuzz
