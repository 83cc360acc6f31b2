/*
 * Serves and calls the bureau's control interface. On the server side a PUT or POST goes through
 * Handle, which parses the JSON body, lets the route's lambda pass the values to the FeedbackState
 * and turns an exception into a status. The GET route takes no body and catches for itself. On the
 * client side the calls build the matching path and body, and Answered turns the HTTP result into
 * true, or false with a reason. Both sides spell the same JSON keys, so a key changed in one has
 * to change in the other.
 */
#include "bureau/feedback_control.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "bureau/control_client.h"
#include "bureau/feedback_package.h"
#include "bureau/taxml_reader.h"

namespace kq::bureau {
namespace {

using nlohmann::json;

// An empty problem text means success. On success *error is left as it was, and a null error just
// drops the reason.
bool Answered(const httplib::Result& r, const std::string& url, std::string* error) {
  const std::string problem = ControlProblem(r, url);
  if (!problem.empty() && error) *error = problem;
  return problem.empty();
}

bool Put(const std::string& url, const std::string& path, const json& body, std::string* error) {
  return Answered(ControlClient(url)->Put(path.c_str(), body.dump(), "application/json"), url, error);
}

bool Post(const std::string& url, const std::string& path, const json& body, std::string* error) {
  return Answered(ControlClient(url)->Post(path.c_str(), body.dump(), "application/json"), url, error);
}

// Runs work on the request's JSON body: 400 with the reason when the body
// is not as agreed, 500 when the bureau's database fails.
template <class F>
void Handle(const httplib::Request& req, httplib::Response& res, F work) {
  // The parse stands inside the try, so malformed JSON is answered like a missing key or a wrong
  // type, which at() and get() report by throwing.
  try {
    work(json::parse(req.body));
    res.set_content("{}", "application/json");
  } catch (const BureauDbError& e) {
    // Handlers are tried in order. Placed after the general one, a database error derived from
    // std::exception would be answered as the caller's mistake.
    res.status = 500;
    res.set_content(std::string("the bureau failed: ") + e.what(), "text/plain");
  } catch (const std::exception& e) {
    res.status = 400;
    res.set_content(std::string("not a request the bureau takes: ") + e.what(), "text/plain");
  }
}

// Shared by AddDeduction's request and the views, so both show a deduction with the same keys and
// with its amounts as text. The deductions route reads these keys back.
json DeductionJson(const Deduction& d) {
  return {{"WYSBH", d.WYSBH}, {"result", d.result}, {"due", AmountText(d.due)}, {"paid", AmountText(d.paid)},
          {"message", d.message}};
}

}  // namespace

// The lambdas keep a reference to state, which therefore has to live as long as the server can
// still call a route.
void AddFeedbackRoutes(httplib::Server& server, FeedbackState& state) {
  server.Put("/bureau/verdicts/([0-9A-Za-z_.-]+)", [&state](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, [&](const json& j) {
      // The result is required, and at() throws without it. The message may be left out:
      // NextPackage takes an empty one as "keep the default text".
      state.SetVerdict(req.matches[1], j.at("result").get<int32_t>(), j.value("message", std::string()));
    });
  });
  server.Put("/bureau/invalidation-rules/([0-9A-Za-z_.-]+)", [&state](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, [&](const json& j) {
      const std::string treatment = j.at("treatment").get<std::string>();
      // Checked before anything is stored, because later code does not check again: a word other
      // than lose would be saved as an invalidation, and one other than grant would go out as "0".
      if (treatment != kGrant && treatment != kRefuse && treatment != kLose)
        throw std::invalid_argument("treatment is grant, refuse or lose");
      state.SetInvalidationRule(req.matches[1], treatment, j.value("message", std::string()));
    });
  });
  server.Post("/bureau/deductions", [&state](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, [&](const json& j) {
      // The whole Deduction is built before AddDeduction is entered, so a field that throws leaves
      // no row behind.
      state.AddDeduction({j.at("WYSBH").get<std::string>(), j.at("result").get<int32_t>(),
                          Amount("due", j.at("due").get<std::string>()), Amount("paid", j.at("paid").get<std::string>()),
                          j.value("message", std::string())});
    });
  });
  server.Post("/bureau/assignments", [&state](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, [&](const json& j) {
      state.AddAssignment({j.at("zzlx").get<std::string>(), j.at("zzhm").get<std::string>(),
                           j.at("nsrsbh").get<std::string>()});
    });
  });
  server.Put("/bureau/broken/([0-9A-Za-z]+)", [&state](const httplib::Request& req, httplib::Response& res) {
    Handle(req, res, [&](const json& j) {
      const std::string kind = j.at("kind").get<std::string>();
      // Break changes nothing for a name it does not know, yet TakeBroken would have used the
      // entry up, so unknown kinds are stopped here.
      if (!IsBrokenKind(kind)) throw std::invalid_argument("no such way to break an answer: " + kind);
      state.SetBroken(req.matches[1], kind);
    });
  });
  server.Get(kFeedbackPath, [&state](const httplib::Request&, httplib::Response& res) {
    // Whatever fails here is answered with 500, since nothing from the request is used.
    try {
      res.set_content(FeedbackViewsToJson(state.Views()), "application/json");
    } catch (const std::exception& e) {
      res.status = 500;
      res.set_content(std::string("the bureau failed: ") + e.what(), "text/plain");
    }
  });
}

std::string FeedbackViewsToJson(const std::vector<FeedbackView>& views) {
  json out = json::array();
  for (const FeedbackView& v : views) {
    json deductions = json::array();
    for (const Deduction& d : v.deductions) deductions.push_back(DeductionJson(d));
    // Stays null when there is no invalidation, so the key is present in each view.
    json invalidation = nullptr;
    if (v.invalidation)
      invalidation = {{"ZFPCH", v.invalidation->ZFPCH},     {"QSRQ", v.invalidation->QSRQ},
                      {"ZZRQ", v.invalidation->ZZRQ},       {"treatment", v.invalidation->treatment},
                      {"message", v.invalidation->message}, {"reported", v.invalidation->reported}};
    // The verdict is the result of the last package built for the declaration, or null before the
    // first. One set through the verdicts route does not show until a package has used it.
    out.push_back({{"WYSBH", v.WYSBH},
                   {"verdict", v.verdict ? json(*v.verdict) : json(nullptr)},
                   {"invalidation", invalidation},
                   {"deductions", deductions}});
  }
  return out.dump(2);
}

bool SetVerdict(const std::string& url, const std::string& wysbh, int32_t result, const std::string& message,
                std::string* error) {
  // The serial enters the path as it stands, so it has to keep to the characters of the route's
  // pattern.
  return Put(url, "/bureau/verdicts/" + wysbh, {{"result", result}, {"message", message}},
             error);
}

bool SetInvalidationRule(const std::string& url, const std::string& wysbh, const std::string& treatment,
                         const std::string& message, std::string* error) {
  return Put(url, "/bureau/invalidation-rules/" + wysbh,
             {{"treatment", treatment}, {"message", message}}, error);
}

bool AddDeduction(const std::string& url, const Deduction& d, std::string* error) {
  return Post(url, "/bureau/deductions", DeductionJson(d), error);
}

bool AddAssignment(const std::string& url, const Assignment& a, std::string* error) {
  return Post(url, "/bureau/assignments", {{"zzlx", a.zzlx}, {"zzhm", a.zzhm}, {"nsrsbh", a.nsrsbh}}, error);
}

bool SetBrokenAnswer(const std::string& url, const std::string& businessCode, const std::string& kind,
                     std::string* error) {
  return Put(url, "/bureau/broken/" + businessCode, {{"kind", kind}}, error);
}

bool FetchFeedbackViews(const std::string& url, std::string& jsonText, std::string* error) {
  auto r = ControlClient(url)->Get(kFeedbackPath);
  if (!Answered(r, url, error)) return false;
  // Written on success alone; after a failure jsonText keeps its earlier content.
  jsonText = r->body;
  return true;
}

}  // namespace kq::bureau
