/*
 * Converts the control interface's data to JSON and back, and makes the HTTP calls that carry it.
 * The bureau's handlers use the writers and the answer parsers; the Set, Clear and Fetch functions
 * are the calling side, which sends a request, checks it through Problem and then reads the body.
 * Writers and readers of the same data must agree on the key names, as nothing else ties them
 * together. Failures come back as false, with the reason in *error unless that is null; no state
 * is kept between calls.
 */
#include "bureau/bureau_control.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "bureau/control_client.h"
#include "bureau/taxml_reader.h"

namespace kq::bureau {
namespace {

using nlohmann::json;

std::unique_ptr<httplib::Client> ClientFor(const std::string& url) { return ControlClient(url); }

std::string Problem(const httplib::Result& r, const std::string& url) { return ControlProblem(r, url); }

// The body the bureau answers to GET path; false with the reason else.
bool GetBody(const std::string& url, const char* path, std::string& body, std::string* error) {
  auto client = ClientFor(url);
  auto r = client->Get(path);
  // Checked before r is dereferenced, because a call that never got a response has nothing behind
  // r.
  if (std::string problem = Problem(r, url); !problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  body = std::move(r->body);
  return true;
}

// A call answered {key: ANSWER or null}: the answer into *out.
bool Answered(const httplib::Result& r, const std::string& url, const char* key, std::optional<NextAnswer>* out,
              std::string* error) {
  if (std::string problem = Problem(r, url); !problem.empty()) {
    if (error) *error = problem;
    return false;
  }
  // A null out means the caller does not want the old answer, so the body is not even parsed.
  if (!out) return true;
  out->reset();
  try {
    const json body = json::parse(r->body);
    const json& j = body.at(key);
    // Null is a success with *out left empty: the call worked and there was no answer to replace
    // or clear. A caller tells this from a failure by the returned value.
    if (j.is_null()) return true;
    NextAnswer a;
    if (!AnswerFromJson(j.dump(), a, error)) return false;
    *out = a;
  } catch (const std::exception& e) {
    if (error) *error = std::string("the bureau's answer cannot be read: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace

std::string DeclarationsToJson(const std::vector<HeldDeclaration>& list) {
  json out = json::array();
  for (const HeldDeclaration& h : list) {
    json checks = json::array();
    for (const CheckOutcome& c : h.checks) checks.push_back({{"name", c.name}, {"ok", c.ok}, {"message", c.message}});
    // The amounts are parsed from their text so that they stand as JSON values without quotes; a
    // text of 12.50 would be written as 12.5. DeclarationsFromJson takes them back from dump(),
    // which gives the bare text of a number.
    out.push_back({{"WYSBH", h.WYSBH},
                   {"SDYF", h.SDYF},
                   {"BBLB", h.BBLB},
                   {"SBLX", h.SBLX},
                   {"taxpayers", h.taxpayers},
                   {"rows", h.rows},
                   {"tax", json::parse(AmountText(h.tax))},
                   {"ynse", json::parse(AmountText(h.ynse))},
                   {"accepted", h.accepted},
                   {"checks", checks},
                   {"sender", h.sender},
                   {"received", h.receivedAt}});
  }
  // A text stored before the bureau checked what it takes must not stop the
  // list: bytes that are not UTF-8 come out as U+FFFD.
  return out.dump(2, ' ', false, json::error_handler_t::replace);
}

bool DeclarationsFromJson(const std::string& text, std::vector<HeldDeclaration>& out, std::string* error) {
  // Entries read before a bad one stay in out, so the list is complete only when the function
  // returns true.
  out.clear();
  try {
    for (const json& j : json::parse(text)) {
      HeldDeclaration h;
      h.WYSBH = j.at("WYSBH").get<std::string>();
      h.SDYF = j.at("SDYF").get<std::string>();
      h.BBLB = j.at("BBLB").get<std::string>();
      h.SBLX = j.at("SBLX").get<int64_t>();
      h.taxpayers = j.at("taxpayers").get<int64_t>();
      h.rows = j.at("rows").get<int64_t>();
      h.tax = Amount("tax", j.at("tax").dump());
      h.ynse = Amount("ynse", j.at("ynse").dump());
      h.accepted = j.at("accepted").get<bool>();
      h.sender = j.at("sender").get<std::string>();
      h.receivedAt = j.at("received").get<std::string>();
      for (const json& c : j.at("checks"))
        h.checks.push_back({c.at("name").get<std::string>(), c.at("ok").get<bool>(), c.at("message").get<std::string>()});
      out.push_back(std::move(h));
    }
  } catch (const std::exception& e) {
    if (error) *error = std::string("the bureau's list cannot be read: ") + e.what();
    return false;
  }
  return true;
}

std::string AnswerToJson(const NextAnswer& answer) {
  // Without the replace handler dump throws on a message that is not UTF-8. The -1 writes
  // everything on one line.
  return json{{"result", answer.result}, {"message", answer.message}, {"silent", answer.silent}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

bool AnswerFromJson(const std::string& text, NextAnswer& out, std::string* error) {
  try {
    json j = json::parse(text);
    const json& result = j.at("result");
    // Tests how the number was written, not its value: 3 passes, 3.0 is a floating-point number
    // and is refused.
    if (!result.is_number_integer()) throw std::invalid_argument("the result is no whole number");
    const int64_t value = result.get<int64_t>();
    // The parser stores numbers without a minus sign as unsigned, and they need their own
    // comparison: 18446744073709551615 turns into -1 in value and would pass the signed test.
    // INT32_MAX itself passes, 2147483648 does not.
    if (result.is_number_unsigned() ? result.get<uint64_t>() > uint64_t{INT32_MAX}
                                    : value < INT32_MIN || value > INT32_MAX)
      throw std::invalid_argument("the result " + result.dump() + " is not a 32-bit code");
    out.result = static_cast<int32_t>(value);
    // Both keys may be left out, but one present with the wrong type throws and is reported.
    // out.result is already set by then, so out counts only when true is returned.
    out.message = j.value("message", std::string());
    out.silent = j.value("silent", false);
  } catch (const std::exception& e) {
    if (error) *error = std::string("not an answer: ") + e.what();
    return false;
  }
  return true;
}

std::string OptionalAnswerToJson(const char* key, const std::optional<NextAnswer>& answer) {
  // The answer's text is parsed again so that it is nested as an object, not as a quoted string.
  // An absent answer becomes null, which Answered reads as none.
  return json{{key, answer ? json::parse(AnswerToJson(*answer)) : json(nullptr)}}.dump();
}

std::string PendingAnswersToJson(const std::vector<PendingAnswer>& list) {
  json out = json::array();
  // The business code stands beside the answer's own fields, so FetchNextAnswers can give the
  // whole object to AnswerFromJson, which ignores the extra key.
  for (const PendingAnswer& p : list)
    out.push_back({{"businessCode", p.businessCode},
                   {"result", p.answer.result},
                   {"message", p.answer.message},
                   {"silent", p.answer.silent}});
  return out.dump(2, ' ', false, json::error_handler_t::replace);
}

bool SetNextAnswer(const std::string& bureauUrl, const std::string& businessCode, const NextAnswer& answer,
                   std::string* error) {
  return SetNextAnswer(bureauUrl, businessCode, answer, nullptr, error);
}

bool SetNextAnswer(const std::string& bureauUrl, const std::string& businessCode, const NextAnswer& answer,
                   std::optional<NextAnswer>* replaced, std::string* error) {
  auto client = ClientFor(bureauUrl);
  // The code goes into the path as it is. The bureau's route matches letters and digits only, so a
  // code with other characters is answered as an unknown path and comes back as a problem.
  auto r = client->Put((kAnswersPath + businessCode).c_str(), AnswerToJson(answer), "application/json");
  return Answered(r, bureauUrl, "replaced", replaced, error);
}

bool ClearNextAnswer(const std::string& bureauUrl, const std::string& businessCode, std::optional<NextAnswer>* cleared,
                     std::string* error) {
  auto client = ClientFor(bureauUrl);
  auto r = client->Delete((kAnswersPath + businessCode).c_str());
  return Answered(r, bureauUrl, "cleared", cleared, error);
}

bool FetchNextAnswers(const std::string& bureauUrl, std::vector<PendingAnswer>& out, std::string* error) {
  // Cleared before the call, so a bureau that cannot be reached leaves an empty list, not the
  // previous one.
  out.clear();
  std::string body;
  if (!GetBody(bureauUrl, kPendingAnswersPath, body, error)) return false;
  try {
    for (const json& j : json::parse(body)) {
      NextAnswer a;
      if (!AnswerFromJson(j.dump(), a, error)) return false;
      out.push_back({j.at("businessCode").get<std::string>(), a});
    }
  } catch (const std::exception& e) {
    if (error) *error = std::string("the bureau's answers cannot be read: ") + e.what();
    return false;
  }
  return true;
}

bool FetchServices(const std::string& bureauUrl, std::vector<std::string>& out, std::string* error) {
  std::string body;
  if (!GetBody(bureauUrl, kServicesPath, body, error)) return false;
  try {
    // Assigned only after the whole list was converted, so on failure out keeps what it held
    // before.
    out = json::parse(body).get<std::vector<std::string>>();
  } catch (const std::exception& e) {
    if (error) *error = std::string("the bureau's services cannot be read: ") + e.what();
    return false;
  }
  return true;
}

bool FetchDeclarations(const std::string& bureauUrl, std::vector<HeldDeclaration>& out, std::string* jsonText,
                       std::string* error) {
  std::string body;
  if (!GetBody(bureauUrl, kDeclarationsPath, body, error)) return false;
  // The raw text is handed over before it is parsed, so the caller has it even when the list
  // cannot be read.
  if (jsonText) *jsonText = body;
  return DeclarationsFromJson(body, out, error);
}

bool IsPaymentForm(const std::string& form) {
  // The forms accepted here are the whole set: PaymentAnswerFromJson refuses any other, so a new
  // form has to be added to this list before it can be set.
  for (const char* known : {"deduction-failed", "no-files", "no-head", "unknown-voucher", "malformed"})
    if (form == known) return true;
  return false;
}

std::string PaymentAnswerToJson(const PaymentAnswer& answer) {
  return json{{"form", answer.form}, {"returnCode", answer.returnCode}, {"message", answer.message}}.dump();
}

bool PaymentAnswerFromJson(const std::string& text, PaymentAnswer& out, std::string* error) {
  try {
    json j = json::parse(text);
    out.form = j.at("form").get<std::string>();
    out.returnCode = j.value("returnCode", std::string());
    out.message = j.value("message", std::string());
    // Tested after out has been filled, so after a false return out may hold the unknown form.
    if (!IsPaymentForm(out.form)) throw std::invalid_argument("no reply form " + out.form);
  } catch (const std::exception& e) {
    if (error) *error = std::string("not a payment answer: ") + e.what();
    return false;
  }
  return true;
}

std::string DeductionsToJson(const std::vector<VoucherDeduction>& list) {
  json out = json::array();
  // The amount is written as a quoted string here, unlike in the declarations, and FetchDeductions
  // reads it as one. Changing one side alone makes the reader throw.
  for (const VoucherDeduction& d : list)
    out.push_back({{"yzpzxh", d.yzpzxh}, {"dzsphm", d.dzsphm}, {"WYSBH", d.WYSBH}, {"amount", AmountText(d.amount)}});
  return out.dump();
}

bool SetPaymentAnswer(const std::string& bureauUrl, const std::string& businessCode, const PaymentAnswer& answer,
                      std::string* error) {
  auto client = ClientFor(bureauUrl);
  auto r = client->Put((kPaymentAnswersPath + businessCode).c_str(), PaymentAnswerToJson(answer), "application/json");
  // Only success matters here: the bureau answers an empty object, so the body is not read.
  std::string problem = Problem(r, bureauUrl);
  if (!problem.empty() && error) *error = problem;
  return problem.empty();
}

bool FetchDeductions(const std::string& bureauUrl, std::vector<VoucherDeduction>& out, std::string* error) {
  std::string body;
  if (!GetBody(bureauUrl, kDeductionsPath, body, error)) return false;
  try {
    // Cleared only once a body has arrived: a failed call leaves out untouched, while a list that
    // breaks off at a bad entry leaves the entries before it.
    out.clear();
    for (const json& d : json::parse(body))
      out.push_back({d.at("yzpzxh").get<std::string>(), d.at("dzsphm").get<std::string>(),
                     d.at("WYSBH").get<std::string>(), Amount("amount", d.at("amount").get<std::string>())});
  } catch (const std::exception& e) {
    if (error) *error = std::string("not a deduction list: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace kq::bureau
