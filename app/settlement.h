// The settle actions on the module's settlement data manager, for kqhost
// settle and the demo. Each action prints its own failures through the
// session and hands back its exit status with the JSON and text of its
// result (printed by the caller).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/module_session.h"
#include "app/output.h"
#include "app/text_table.h"

namespace kq::app {

struct SettleResult {
  int status = kExitOk;
  nlohmann::json json;
  std::string text;
  // The result's long list, made element by element as it is printed (see
  // Print in app/output.h): the member listKey of json, or the whole JSON
  // when listKey is empty. Its objects stay alive with the session.
  std::string listKey;
  JsonElements list;
  // The list as a table, for --format csv|tsv (null: the result is no list).
  std::shared_ptr<const TextTable> table;
  // json with the list in it (for the demo, whose lists are short).
  nlohmann::json WholeJson() const { return WithList(json, listKey, list); }
};

// A result that is only its exit status (its failure already printed).
inline SettleResult Exited(int status) {
  SettleResult r;
  r.status = status;
  return r;
}

// The result on standard output, when it has one to show.
void PrintResult(const GlobalOptions& options, const SettleResult& result);

struct ListFilter {
  std::string bblb, xm, zzlx, zzhm, gj, from, to;
  std::string nsrid;  // the taxpayer's settlements only
};

// A row's field as kqhost settle set may write it; why others are refused.
enum class FieldUse { Settable, Computed, Key, Internal, Unknown };
FieldUse FieldUseOf(const std::string& field);
// The fields a clerk may enter, in property order.
const std::vector<std::string>& SettableFields();

// The WYID of the settlement that given names: its WYID, the first
// characters of exactly one WYID (four at least), or the NSRID of a taxpayer
// with one settlement (of the current month when there are several; bblb
// chooses the report category). kExitOk, or the status of the failure
// printed (none, or several named with their months and categories).
int ResolveSettlement(ModuleSession& session, std::string given, const std::string& bblb, std::string& wyid);

// The settlement wyid (resolved) with its rows; kExitOk, or the status of the
// failure printed (none of the current agent, or the load failed).
int LoadSettlement(ModuleSession& session, const std::string& wyid, Ref<IJWRYNDSBTaxSummaryItem>& summary);

SettleResult Candidates(ModuleSession& session);
// ids empty: every candidate. older: the older form, rows taken as they are.
SettleResult Generate(ModuleSession& session, const std::vector<std::string>& ids, bool older);
SettleResult List(ModuleSession& session, const ListFilter& filter);
SettleResult Show(ModuleSession& session, const std::string& wyid);
// assignments "FIELD=VALUE" on the row of month ("yyyymm", 1-12, "bonus").
SettleResult Set(ModuleSession& session, const std::string& wyid, const std::string& month,
                 const std::vector<std::string>& assignments, bool check);
SettleResult Check(ModuleSession& session, const std::string& wyid);
// The rows of the month's settlements that fail the filing rules, each as
// "WYID NSRID MXSDYF SDXM: why"; false after printing why they could not be read.
bool FailingRows(ModuleSession& session, const std::string& month, std::vector<std::string>& failing);
SettleResult Delete(ModuleSession& session, const std::string& wyid);
SettleResult Months(ModuleSession& session);

}  // namespace kq::app
