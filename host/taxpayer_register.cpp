/*
 * Reads the taxpayer register into lists of new items and sets identification numbers by document.
 * The two reading methods differ in their SQL and arguments and share one loop, which makes an
 * item for each row. Values are bound as parameters, not joined into the SQL text.
 */
#include "host/taxpayer_register.h"

#include "host/db_rows.h"
#include "host/host_access.h"
#include "host/host_services.h"
#include "host/nsr_item.h"
#include "host/nsr_item_reader.h"
#include "host/nsr_items.h"
#include "host/sqlite_query.h"

namespace kq::host {
namespace {

// Read forward: a register of many taxpayers is never held twice, as rows
// and as items.
Ref<INsrItems> ReadTaxpayers(const std::string& sql, const std::vector<DBValue>& args) {
  Ref<TNsrItems> list = MakeRef<TNsrItems>();
  Ref<IDBQuery> q = OpenForwardQuery(*HostDB(), sql, args);
  NsrItemReader reader(*q);
  for (; !q->Eof(); q->Next()) {
    Ref<TNsrItem> item = MakeRef<TNsrItem>();
    reader.Fill(*item);
    item->Shrink();
    list->Add(item.get());
  }
  ReadThrough(*q, sql);
  return list;
}

}  // namespace

Ref<INsrItems> TaxNsrManager::AgentTaxpayers() {
  return ReadTaxpayers("SELECT * FROM NSRJCXXZB WHERE KJYWRID = ? ORDER BY rowid",
                       {static_cast<int64_t>(CurrentAgentId())});
}

Ref<INsrItems> TaxNsrManager::AllTaxpayers() { return ReadTaxpayers("SELECT * FROM NSRJCXXZB ORDER BY rowid", {}); }

Ref<INsrItems> TaxNsrManager::NewList() { return MakeRef<TNsrItems>(); }

int32_t TaxNsrManager::SetIdentificationNumber(const std::string& zzlx, const std::string& zzhm,
                                               const std::string& nsrsbh) {
  Ref<IDBMechanism> db = HostDB();
  Ref<IDBQuery> q = db->NewQuery();
  // OpenWith, which takes the bound values, is called on the SQLite class, so a query of another
  // class ends in -1.
  auto* own = dynamic_cast<SqliteQuery*>(q.get());
  // Counting first tells an unknown taxpayer from a failure, since Execute is used here as plain
  // success or failure. COUNT yields one row even when nothing matches, so its field can be read
  // at once.
  if (!own || !own->OpenWith("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZLX = ? AND ZZHM = ?", {zzlx, zzhm})) return -1;
  if (q->Fields()->FieldByIndex(0)->AsInteger() == 0) return 1;
  Ref<IDBCommand> c = db->NewCommand(false);
  if (!c) return -1;
  // The condition must stay the same as in the count above, or the count would answer for other
  // rows than those updated.
  c->SetSQL("UPDATE NSRJCXXZB SET NSRSBH = :NSRSBH WHERE ZZLX = :ZZLX AND ZZHM = :ZZHM");
  Ref<IDBParams> params = c->Params();
  params->ParamByName("NSRSBH", DBParamType::Text)->SetValue(nsrsbh);
  params->ParamByName("ZZLX", DBParamType::Text)->SetValue(zzlx);
  params->ParamByName("ZZHM", DBParamType::Text)->SetValue(zzhm);
  return c->Execute() ? 0 : -1;
}

// Detach passes the reference on to the caller, who then has to release it.
IUnknown* CreateTaxNsrManager() { return MakeRef<TaxNsrManager>().Detach(); }

}  // namespace kq::host
