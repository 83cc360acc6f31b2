/*
 * Plays the payment part of the demo for the current month: it lists what is owed, pays it,
 * fetches feedback and shows the declaration again. The order matters, since the status printed
 * last is read only after the feedback has been applied. A failing step returns false with its
 * JSON already stored.
 */
#include "app/demo_payment.h"

#include "app/declaration.h"
#include "app/demo_correction.h"
#include "app/payment.h"

namespace kq::app {

bool PayMonth(ModuleSession& session, nlohmann::json& json, std::ostringstream& text) {
  const std::string month = session.CurrentMonth();
  // The same month is passed for both ends of the range.
  const SettleResult owed = OwedBatches(session, month, month);
  json["owed"] = owed.WholeJson();
  if (owed.status != kExitOk) return false;
  for (const nlohmann::json& b : json["owed"])
    text << "    owed on " << b["WYSBH"].get<std::string>() << ": " << b["SJYNSE"].dump() << " on voucher "
         << b["YZPZXH"].get<std::string>() << " (" << b["items"].size() << " levy item(s), due "
         << b["JKQX"].get<std::string>() << ")\n";
  // Owing nothing is a success; json then has no "pay", "feedback" or "declarations".
  if (json["owed"].empty()) {
    text << "    nothing owed\n";
    return true;
  }
  const SettleResult paid = PayBatches(session, month, month);
  json["pay"] = paid.WholeJson();
  if (paid.status != kExitOk) return false;
  for (const nlohmann::json& b : json["pay"])
    text << "    paid " << b["WYSBH"].get<std::string>() << ": " << b["SJYJSE"].dump() << " deducted, receipt "
         << b["DZSPHM"].get<std::string>() << "\n";
  // The bureau reports the deduction in its next feedback.
  if (!DemoFeedback(session, json["feedback"], text)) return false;
  const nlohmann::json declarations = ListDeclarations(session).WholeJson();
  json["declarations"] = declarations;
  // The list covers every month, so it is narrowed to this month and to BBLB "1".
  for (const nlohmann::json& d : declarations)
    if (d["SDYF"] == month && d["BBLB"] == "1")
      text << "    declaration " << d["WYSBH"].get<std::string>() << ": " << d["status"].get<std::string>() << "\n";
  return true;
}

}  // namespace kq::app
