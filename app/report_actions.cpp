/*
 * Runs the module's prints and exports from a kind word and an output path. Each action first
 * checks that the output may be written, then gets a manager from the session, loads the
 * settlements or payment batches the kind needs and hands them to the manager's call for that
 * kind. A failure goes through the session, whose exit status is returned in an otherwise empty
 * result; a success returns the kind and file as JSON and a line of text.
 */
#include "app/report_actions.h"

#include <filesystem>

#include "host/export_info.h"
#include "host/tax_pay_items.h"
#include "kq/base/format.h"
#include "kq/base/month.h"

namespace kq::app {

namespace {

struct PrintKind {
  const char* word;
  const char* what;
};
// The word is what the caller gives, the phrase what messages say. A kind is a print kind exactly
// when it has a row here, and its phrase must not be empty, as IsPrintKind tests for that.
const PrintKind kPrints[] = {{"hz", "the settlement list"},
                             {"jngz", "the days worked in China"},
                             {"gzxj", "the wage income confirmation"},
                             {"mssd", "the tax-exempt income confirmation"},
                             {"grsd", "the settlement form"}};

const char* PrintWhat(const std::string& kind) {
  for (const PrintKind& k : kPrints)
    if (kind == k.word) return k.what;
  return "";
}

// The output may be written: absent, or replaced with force. status is the
// exit of the refusal printed.
bool OutputAllowed(ModuleSession& session, const std::string& out, bool force, int& status) {
  // The link itself is looked at, not its target, so a dangling symbolic link counts as an
  // existing file and needs force too.
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(out, ec)) || force) return true;
  status = session.HostFailure(out + " exists (give --force to replace it)");
  return false;
}

// The days of each month of the settlement's tax year.
std::vector<int32_t> DaysOfYear(const std::string& year) {
  // Twelve entries, January at index 0: for "2024" the second month is parsed from "202402" and
  // gives 29. A month that does not parse counts as 30 days, so the list keeps its length.
  std::vector<int32_t> days;
  for (int m = 1; m <= 12; ++m) {
    const std::optional<Month> month = Month::Parse(year + Format("%02d", m));
    days.push_back(month ? month->Days() : 30);
  }
  return days;
}

// A page count of 0 means there is none to tell: it is left out of both the JSON and the text. The
// workbook exports pass 0.
SettleResult Written(const std::string& kind, const std::string& what, const std::string& out, int pages) {
  SettleResult r;
  r.json = {{"kind", kind}, {"file", out}};
  r.text = "wrote " + what + " to " + out;
  if (pages > 0) {
    r.json["pages"] = pages;
    r.text += " (" + Counted(pages, "page") + ")";
  }
  r.text += "\n";
  return r;
}

SettleResult Failed(int status) {
  SettleResult r;
  r.status = status;
  return r;
}

// The payment lists: the register's batches of the months (the current one
// when none is given), exported by the payment manager.
SettleResult ExportPayments(ModuleSession& session, const ExportRequest& request) {
  IJWRYNDSBTaxPayManager* manager = session.PayManager();
  if (!manager) return Failed(session.status());
  Ref<ITaxPayG3Condition> condition = manager->CreateServiceObject1();
  if (!condition) return Failed(session.ModuleFailure("the payment service made no condition", manager->LastError().get()));
  const std::string month = session.CurrentMonth();
  // The current month stands in just when both bounds are empty. With from "202401" alone, the
  // upper bound is passed on empty.
  condition->SetPropTextByName("SDYF_Q", request.from.empty() && request.to.empty() ? month : request.from);
  condition->SetPropTextByName("SDYF_Z", request.from.empty() && request.to.empty() ? month : request.to);
  Ref<ITaxPayG3PCItems> batches;
  // A zero result is not enough: the list must have been handed back as well, since it is used
  // below.
  if (manager->LoadObjects(condition.get(), batches, session.Progress().get()) != 0 || !batches)
    return Failed(session.ModuleFailure("could not load the payments", manager->LastError().get()));
  // The batches themselves are the data to export, unless the kind asks for levy items.
  Ref<IUnknown> data(batches.get());
  if (request.kind == "lscx_mx") {
    // This kind lists levy items, not batches, so those of all batches are gathered in one flat
    // list in batch order: batches with 2 and 3 items give 5 rows. A batch without a levy list
    // adds nothing.
    Ref<host::TaxPayZSPMItems> levies = MakeRef<host::TaxPayZSPMItems>();
    for (int32_t i = 0; i < batches->GetCount(); ++i) {
      Ref<ITaxPayG3ZSPMItems> of = batches->Item(i)->ZSPMItems();
      for (int32_t j = 0; of && j < of->GetCount(); ++j) levies->Add(of->Item(j).get());
    }
    data = Ref<IUnknown>(static_cast<ITaxPayG3ZSPMItems*>(levies.get()));
  }
  // The export info takes the kind in capitals, "lscx_mx" as "LSCX_MX"; the result keeps the
  // caller's spelling. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  std::string kind = request.kind;
  for (char& c : kind) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Ref<host::ExportInfo> info = MakeRef<host::ExportInfo>(kind, data, request.out);
  if (manager->ExprotObjects(info.get(), session.Progress().get()) != 0)
    return Failed(session.ModuleFailure("could not export the payments", manager->LastError().get()));
  SettleResult r = Written(request.kind, "the payment list", request.out, 0);
  // Read after a success too: the text the manager left goes to the caller as the notice.
  const std::string notice = session.TakeReport(manager->LastError().get());
  r.json["notice"] = notice;
  return r;
}

}  // namespace

bool IsPrintKind(const std::string& kind) { return *PrintWhat(kind) != '\0'; }
// An unknown kind gives false here as well, so false alone does not mean that the kind is "hz".
bool PrintNeedsSettlement(const std::string& kind) { return IsPrintKind(kind) && kind != "hz"; }

SettleResult PrintReport(ModuleSession& session, const std::string& kind, const std::string& wyid,
                         const std::string& out, bool force) {
  int status = kExitOk;
  if (!OutputAllowed(session, out, force, status)) return Failed(status);
  IJWRYNDSBTaxManager* manager = session.TaxManager();
  if (!manager) return Failed(session.status());
  // The print calls below take no file name; the path reaches them through the host's ui service,
  // so it has to be set before them.
  session.Host().services().ui->SetReportOutput(out);
  Ref<IProgressView> progress = session.Progress();
  int32_t result = -1;
  if (kind == "hz") {
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    if (manager->LoadSummaryObjects(summaries, nullptr, progress.get()) != 0 || !summaries)
      return Failed(session.ModuleFailure("could not load the settlements", manager->LastError().get()));
    result = manager->PrintObjects_HZ(summaries.get(), progress.get());
  } else {
    Ref<IJWRYNDSBTaxSummaryItem> summary;
    if (int s = LoadSettlement(session, wyid, summary); s != kExitOk) return Failed(s);
    const std::vector<int32_t> days = DaysOfYear(summary->GetSBND());
    // The last branch takes whatever kind is left, so the kind must have passed IsPrintKind before
    // this call.
    result = kind == "jngz"   ? manager->PrintObjects_JNGZ(summary.get(), days, progress.get())
             : kind == "gzxj" ? manager->PrintSummaryObjects_GZXJ(summary.get(), days, progress.get())
             : kind == "mssd" ? manager->PrintSummaryObjects_MSSD(summary.get(), days, progress.get())
                              : manager->PrintSummaryObjects_GRSD(summary.get(), days, progress.get());
  }
  session.Host().services().ui->SetReportOutput("");
  if (result != 0)
    return Failed(session.ModuleFailure(std::string("could not print ") + PrintWhat(kind), manager->LastError().get()));
  return Written(kind, PrintWhat(kind), out, session.Host().services().ui->LastReportPages());
}

bool IsExportKind(const std::string& kind) {
  return kind == "hz" || kind == "summary" || kind == "jkmx" || kind == "lscx_pc" || kind == "lscx_mx";
}

SettleResult ExportWorkbook(ModuleSession& session, const ExportRequest& request) {
  int status = kExitOk;
  if (!OutputAllowed(session, request.out, request.force, status)) return Failed(status);
  if (request.kind == "hz" || request.kind == "summary") {
    IJWRYNDSBTaxManager* manager = session.TaxManager();
    if (!manager) return Failed(session.status());
    int32_t result = -1;
    if (request.kind == "hz") {
      Ref<IJWRYNDSBTaxSummaryItems> summaries;
      if (manager->LoadSummaryObjects(summaries, nullptr, session.Progress().get()) != 0 || !summaries)
        return Failed(session.ModuleFailure("could not load the settlements", manager->LastError().get()));
      result = manager->ExportSummaryObjects_HZ(summaries.get(), request.out);
    } else {
      Ref<IJWRYNDSBTaxSummaryItem> summary;
      if (int s = LoadSettlement(session, request.wyid, summary); s != kExitOk) return Failed(s);
      // sheetKind is narrowed to one byte without a range check here; the caller keeps it within 0
      // to 4.
      result = manager->ExportSingleSummaryObject(summary.get(), request.out, static_cast<uint8_t>(request.sheetKind),
                                                  session.Progress().get());
    }
    if (result != 0)
      return Failed(session.ModuleFailure("could not export the " + std::string(request.kind == "hz" ? "settlement list" : "settlement"),
                                          manager->LastError().get()));
    return Written(request.kind, request.kind == "hz" ? "the settlement list" : "the settlement", request.out, 0);
  }
  // Every kind other than the two above is treated as a payment list, so callers check
  // IsExportKind first.
  return ExportPayments(session, request);
}

}  // namespace kq::app
