// The reply files of a feedback ("6022"): one package "digest_serial.zip"
// per declaration with the members its content calls for, TaxML documents
// of the namespace the bureau's schemas name, and "SB_HEAD.xml".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "bureau/declaration_receipt.h"
#include "bureau/feedback_state.h"

namespace kq::bureau {

inline constexpr const char* kFeedbackNamespace = "http://taxml.bureau.example/data/";
inline constexpr const char* kFeedbackSchema = "TaxML_feedback_members.xsd";

// The members of a package, name and text, in the order the agent applies
// them: declaration result, deduction, summary, invalidation, assignments.
std::vector<std::pair<std::string, std::string>> PackageMembers(const PackageContent& p);
// A zip archive of the members (names as given, stored as UTF-8).
std::string ZipOf(const std::vector<std::pair<std::string, std::string>>& members);
// The package file of the content.
Attachment PackageFile(const PackageContent& p);
// The head file that lists the packages.
Attachment HeadFile(const std::vector<Attachment>& packages);

// The ways the next feedback can be broken ("not-zip", "not-xml",
// "escaping-path", "empty", "foreign-serial"); false for another name.
bool IsBrokenKind(const std::string& kind);
// The packages broken in that way (the first package, or a package of a
// serial nobody asked for).
void Break(const std::string& kind, std::vector<Attachment>& packages);

}  // namespace kq::bureau
