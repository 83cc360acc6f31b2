#include "host/taxpayer_register.h"

#include "host/db_rows.h"
#include "host/host_access.h"
#include "host/host_services.h"
#include "host/nsr_item.h"
#include "host/nsr_items.h"
#include "kq/base/format_sql.h"

namespace kq::host {
namespace {

Ref<INsrItems> ReadTaxpayers(const std::string& sql) {
  Ref<TNsrItems> list = MakeRef<TNsrItems>();
  Ref<IDBQuery> q = OpenQuery(*HostDB(), sql);
  RowReader reader(*q, TNsrItem::ClassProps());
  for (; !q->Eof(); q->Next()) {
    Ref<TNsrItem> item = MakeRef<TNsrItem>();
    reader.Fill(*item);
    list->Add(item.get());
  }
  return list;
}

}  // namespace

Ref<INsrItems> TaxNsrManager::AgentTaxpayers() {
  return ReadTaxpayers(FormatSQL("SELECT * FROM NSRJCXXZB WHERE KJYWRID = %d ORDER BY rowid", {CurrentAgentId()}));
}

Ref<INsrItems> TaxNsrManager::AllTaxpayers() { return ReadTaxpayers("SELECT * FROM NSRJCXXZB ORDER BY rowid"); }

Ref<INsrItems> TaxNsrManager::NewList() { return MakeRef<TNsrItems>(); }

int32_t TaxNsrManager::SetIdentificationNumber(const std::string& zzlx, const std::string& zzhm,
                                               const std::string& nsrsbh) {
  Ref<IDBMechanism> db = HostDB();
  Ref<IDBQuery> q = db->NewQuery();
  if (!q || !q->OpenSQL(FormatSQL("SELECT COUNT(*) FROM NSRJCXXZB WHERE ZZLX = %q AND ZZHM = %q", {zzlx, zzhm})))
    return -1;
  if (q->Fields()->FieldByIndex(0)->AsInteger() == 0) return 1;
  Ref<IDBCommand> c = db->NewCommand(false);
  const std::string sql =
      FormatSQL("UPDATE NSRJCXXZB SET NSRSBH = %q WHERE ZZLX = %q AND ZZHM = %q", {nsrsbh, zzlx, zzhm});
  return c && c->ExecuteSQL(sql) ? 0 : -1;
}

IUnknown* CreateTaxNsrManager() { return MakeRef<TaxNsrManager>().Detach(); }

}  // namespace kq::host
