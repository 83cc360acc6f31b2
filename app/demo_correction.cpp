/*
 * Plays the correction part of the demo: it fetches feedback, and it amends a declared month,
 * changes one settlement, sends the amendment and fetches feedback again. Each step needs the
 * stored result of the one before, so the first failure ends the run and earlier steps stay as
 * they are. The JSON of a step is kept before its status is checked, so a failed step is recorded
 * too.
 */
#include "app/demo_correction.h"

#include "app/declaration.h"
#include "app/declaration_actions.h"
#include "app/settlement.h"

namespace kq::app {

namespace {

// The current annual declaration of the month.
std::string AnnualSerial(const nlohmann::json& declarations) {
  // The first entry whose BBLB is "1" wins; without one the serial is empty.
  for (const nlohmann::json& d : declarations)
    if (d["BBLB"] == "1") return d["WYSBH"];
  return "";
}

}  // namespace

bool DemoFeedback(ModuleSession& session, nlohmann::json& json, std::ostringstream& text) {
  const SettleResult r = FeedbackDeclarations(session, session.CurrentMonth(), {});
  json = r.json;
  if (r.status != kExitOk) return false;
  for (const nlohmann::json& d : json["declarations"])
    text << "    feedback of " << d["before"]["WYSBH"].get<std::string>() << ": "
         << d["after"]["status"].get<std::string>() << "\n";
  return true;
}

bool AmendMonth(ModuleSession& session, nlohmann::json& json, std::ostringstream& text) {
  const std::string declared = AnnualSerial(ListDeclarations(session).WholeJson());
  const SettleResult amended = AmendDeclaration(session, declared);
  json["amend"] = amended.json;
  if (amended.status != kExitOk) return false;
  const std::string amendment = amended.json["after"]["WYSBH"];
  text << "    amended " << declared << ": the month is open again as " << amendment << "\n";

  // Søren Ødegaard paid 50 more of his June himself than first entered.
  ListFilter person;
  person.nsrid = "N1008";
  std::string wyid;
  // Each pass overwrites wyid, so the last listed settlement of the filter counts.
  for (const nlohmann::json& s : List(session, person).WholeJson()) wyid = s["WYID"];
  const SettleResult edited = Set(session, wyid, "201306", {"YZJSE=250"}, true);
  json["set"] = edited.json;
  if (edited.status != kExitOk) return false;
  text << "    corrected " << wyid << " June 2013 (YZJSE 250) and saved\n";

  // Naming the serial limits the send to the amendment, and force stays false, so the filing rules
  // apply.
  const SettleResult sent = SendDeclarations(session, session.CurrentMonth(), {amendment});
  json["send"] = sent.WholeJson();
  if (sent.status != kExitOk) return false;
  text << "    sent the amendment " << amendment << "\n";
  return DemoFeedback(session, json["amendmentFeedback"], text);
}

}  // namespace kq::app
