/*
 * Writes the demo's PDF prints and workbooks into one folder and collects an entry for each file.
 * The first settlement of the list supplies the serial for the prints and the workbook that show a
 * single settlement. Writing stops at the first failure, but the files finished until then are
 * still reported in the JSON.
 */
#include "app/demo_reports.h"

#include "app/report_actions.h"
#include "app/settlement.h"

namespace kq::app {

namespace {

// One written file in the demo's list.
bool Listed(const SettleResult& r, nlohmann::json& files, std::ostringstream& text) {
  // A failed result adds nothing to the list; the returned flag drives the caller's chain of ok.
  if (r.status != kExitOk) return false;
  files.push_back(r.json);
  text << "    " << r.text;
  return true;
}

// Whether the month has payments to list (the register is read quietly).
bool HasPayments(ModuleSession& session) {
  // False also when the manager, the condition or the load fails, so the caller then skips the
  // payment lists.
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return false;
  Ref<ITaxPayG3Condition> condition = manager->CreateServiceObject1();
  if (!condition) return false;
  condition->SetPropTextByName("SDYF_Q", session.CurrentMonth());
  condition->SetPropTextByName("SDYF_Z", session.CurrentMonth());
  Ref<ITaxPayG3PCItems> batches;
  return manager->LoadObjects(condition.get(), batches, nullptr) == 0 && batches && batches->GetCount() > 0;
}

}  // namespace

bool WriteDemoReports(ModuleSession& session, const std::filesystem::path& folder, nlohmann::json& json,
                      std::ostringstream& text) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A folder that already exists is no error, so the demo can run again into the same place.
  if (ec) {
    session.HostFailure("cannot make " + folder.string(), ec.message());
    return false;
  }
  std::string wyid;
  for (const nlohmann::json& s : List(session, ListFilter{}).WholeJson()) {
    wyid = s["WYID"];
    break;
  }
  if (wyid.empty()) {
    session.HostFailure("the month has no settlement to print");
    return false;
  }
  auto path = [&](const char* name) { return (folder / name).string(); };
  nlohmann::json files = nlohmann::json::array();
  // From here each call stands behind "ok &&", so after a failure no further report is started.
  bool ok = Listed(PrintReport(session, "hz", "", path("settlements.pdf"), false), files, text);
  for (const char* kind : {"jngz", "gzxj", "mssd", "grsd"})
    ok = ok && Listed(PrintReport(session, kind, wyid, path((std::string(kind) + ".pdf").c_str()), false), files, text);
  ok = ok && Listed(ExportWorkbook(session, {"hz", "", 4, "", "", path("settlements.xlsx"), false}), files, text);
  ok = ok && Listed(ExportWorkbook(session, {"summary", wyid, 4, "", "", path("settlement.xlsx"), false}), files, text);
  // The payment register is asked only while ok holds, and the note about missing payments is
  // likewise left out after a failure.
  if (ok && HasPayments(session)) {
    for (const char* kind : {"jkmx", "lscx_pc", "lscx_mx"})
      ok = ok && Listed(ExportWorkbook(session, {kind, "", 4, "", "", path((std::string(kind) + ".xlsx").c_str()), false}),
                        files, text);
  } else if (ok) {
    text << "    (no payments in the month: no payment lists)\n";
  }
  json = {{"settlement", wyid}, {"files", files}};
  return ok;
}

}  // namespace kq::app
