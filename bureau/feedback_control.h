// The control interface of the bureau's feedback side, over HTTP:
//   PUT  /bureau/verdicts/WYSBH            {"result": N, "message": TEXT}
//   PUT  /bureau/invalidation-rules/WYSBH  {"treatment": grant|refuse|lose, "message": TEXT}
//   POST /bureau/deductions                {"WYSBH", "result", "due", "paid", "message"}
//   POST /bureau/assignments               {"zzlx", "zzhm", "nsrsbh"}
//   PUT  /bureau/broken/CODE               {"kind": not-zip|not-xml|escaping-path|empty|foreign-serial}
//   GET  /bureau/feedback                  each declaration's verdict, invalidation and deductions
// Amounts travel as decimal text. The client side answers false with the
// reason when the bureau cannot be reached or refuses.
#pragma once

#include <string>
#include <vector>

#include "bureau/feedback_state.h"

namespace httplib {
class Server;
}

namespace kq::bureau {

inline constexpr const char* kFeedbackPath = "/bureau/feedback";

// Enters the routes above on the bureau's server.
void AddFeedbackRoutes(httplib::Server& server, FeedbackState& state);

std::string FeedbackViewsToJson(const std::vector<FeedbackView>& views);

[[nodiscard]] bool SetVerdict(const std::string& url, const std::string& wysbh, int32_t result,
                              const std::string& message, std::string* error);
[[nodiscard]] bool SetInvalidationRule(const std::string& url, const std::string& wysbh, const std::string& treatment,
                                       const std::string& message, std::string* error);
[[nodiscard]] bool AddDeduction(const std::string& url, const Deduction& d, std::string* error);
[[nodiscard]] bool AddAssignment(const std::string& url, const Assignment& a, std::string* error);
[[nodiscard]] bool SetBrokenAnswer(const std::string& url, const std::string& businessCode, const std::string& kind,
                                   std::string* error);
// The views as JSON text.
[[nodiscard]] bool FetchFeedbackViews(const std::string& url, std::string& json, std::string* error);

}  // namespace kq::bureau
