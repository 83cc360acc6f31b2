/*
 * Turns a search condition into SQL and the rows it finds into batch objects with their levy
 * items. LoadBatches is the way in: it takes the statement from GetLoadPCSQL, which gets its
 * filters from GetSQLCondition, copies each row with ReadBatch and has LoadZSPMObjects run a
 * second query for that batch's levy rows. A query that does not open comes back as a Status,
 * whereas DeclarationList, and GetReportName through it, throw Error, so their callers need a
 * catching step such as RunStep around them.
 */
#include "src/payment/pay_register.h"

#include "kq/base/date_parse.h"
#include "kq/base/format_sql.h"
#include "kq/errors.h"
#include "src/frame/services.h"
#include "src/payment/pay_steps.h"
#include "src/payment/pay_values.h"

namespace kq::pay {
namespace {

constexpr const char* kMsgQueryFailed = "查询数据库信息失败！";
constexpr int32_t kErrQueryFailed = 2002007;

// A column the result does not have reads as an empty text instead of an error; AmountColumn and
// IntegerColumn fall back to a default Currency and 0 in the same way. A misspelled column name
// therefore shows up only as a missing value.
std::string Column(IDBQuery* query, const char* name) {
  Ref<IDBField> field = query->Fields()->FieldByName(name);
  return field ? field->AsString() : std::string();
}

Currency AmountColumn(IDBQuery* query, const char* name) {
  Ref<IDBField> field = query->Fields()->FieldByName(name);
  return field ? field->AsCurrency() : Currency();
}

int32_t IntegerColumn(IDBQuery* query, const char* name) {
  Ref<IDBField> field = query->Fields()->FieldByName(name);
  return field ? field->AsInteger() : 0;
}

// A stored date; a text that is no date (an empty column) is the no-date value.
DateTime DateColumnValue(IDBQuery* query, const char* name) {
  return ParseDateTimeDef(Column(query, name), kPayNoDate);
}

// The columns and the object's fields share their names, so one name serves both sides. WYSBH must
// be filled here before LoadZSPMObjects runs, since that method selects the levy rows by it.
void ReadBatch(IDBQuery* query, ITaxPayG3PCItem* item) {
  for (const char* name : {"YZPZXH", "WYSBH", "DZSPHM", "KKFHDM", "KKFHMC", "SDYF", "BBLB"})
    SetText(item, name, Column(query, name));
  SetDate(item, "JKQX", DateColumnValue(query, "JKQX"));
  SetDate(item, "JKRQ", DateColumnValue(query, "JKRQ"));
  SetText(item, "JKXX", Column(query, "JKXX"));
  SetAmount(item, "SJYNSE", AmountColumn(query, "SJYNSE"));
  SetAmount(item, "SJYJSE", AmountColumn(query, "SJYJSE"));
  SetInteger(item, "KKFKTBBZ", IntegerColumn(query, "KKFKTBBZ"));
  SetInteger(item, "KKFKBZ", IntegerColumn(query, "KKFKBZ"));
  SetText(item, "SFXYH", Column(query, "SFXYH"));
}

void ReadLevyItem(IDBQuery* query, ITaxPayG3ZSPMItem* levy) {
  SetText(levy, "YZPZXH", Column(query, "YZPZXH"));
  SetText(levy, "WYSBH", Column(query, "WYSBH"));
  SetInteger(levy, "YZPZMXXH", IntegerColumn(query, "YZPZMXXH"));
  SetAmount(levy, "YBTSE", AmountColumn(query, "YBTSE"));
  for (const char* name : {"SKGKDM", "ZSSWJGDM", "ZSPMDM", "ZSPMMC"}) SetText(levy, name, Column(query, name));
  SetAmount(levy, "SL", AmountColumn(query, "SL"));
  for (const char* name : {"SKSSQ_Q", "SKSSQ_Z", "JKQX"}) SetDate(levy, name, DateColumnValue(query, name));
  SetAmount(levy, "SJSE", AmountColumn(query, "SJSE"));
}

}  // namespace

Status GetSQLCondition(ITaxPayG3Condition* condition, std::string& text) {
  text.clear();
  const std::string from = Text(condition, "SDYF_Q");
  const std::string to = Text(condition, "SDYF_Z");
  const DateTime paidFrom = Date(condition, "JKRQ_Q");
  const DateTime paidTo = Date(condition, "JKRQ_Z");
  const int32_t flag = Integer(condition, "KKFKBZ");
  if (!from.empty()) text += FormatSQL(" AND A.SDYF>=%q ", {from});
  if (!to.empty()) text += FormatSQL(" AND A.SDYF<=%q ", {to});
  if (paidFrom != kPayNoDate) text += FormatSQL(" AND A.JKRQ>=%q ", {DateColumn(paidFrom)});
  if (paidTo != kPayNoDate) text += FormatSQL(" AND A.JKRQ<=%q ", {DateColumn(paidTo)});
  // Zero is a real filter value, because UpdateSBZB stores 0, 1 or 2 in this column, so only a
  // negative flag means unset: 0 gives " AND B.KKFKBZ=0 ", -1 gives nothing.
  if (flag >= 0) text += FormatSQL(" AND B.KKFKBZ=%d ", {flag});
  return Status::Ok();
}

Status GetLoadPCSQL(std::string& sql, ITaxPayG3Condition* condition) {
  std::string where;
  KQ_RETURN_IF_ERROR(GetSQLCondition(condition, where));
  // The filter text goes in through %s because its values were already quoted by %q. Each of its
  // pieces starts with AND, so the fixed KJYWRID test has to stand before it; with no bound set it
  // is empty and the statement is still complete.
  sql = FormatSQL("SELECT * FROM JWRYNDSBJKZB A JOIN JWRYNDSBSBB B ON A.WYSBH=B.WYSBH WHERE B.KJYWRID=%d %s",
                  {Agent()->KJYWRID(), where});
  return Status::Ok();
}

Status LoadBatches(ITaxPayG3Condition* condition, ITaxPayG3PCItems* items) {
  std::string sql;
  KQ_RETURN_IF_ERROR(GetLoadPCSQL(sql, condition));
  Ref<IDBQuery> query;
  KQ_RETURN_IF_ERROR(QueryStep(Method("LoadObjects"), sql, kErrQueryFailed, kMsgQueryFailed, &query));
  // Emptied only once the query has opened, so a failed query leaves the caller's former list as
  // it was.
  items->Clear();
  for (; !query->Eof(); query->Next()) {
    Ref<ITaxPayG3PCItem> item = items->NewItem();
    ReadBatch(query.get(), item.get());
    KQ_RETURN_IF_ERROR(LoadZSPMObjects(item.get()));
    items->Add(item.get());
  }
  return Status::Ok();
}

Status LoadZSPMObjects(ITaxPayG3PCItem* item) {
  const std::string sql = FormatSQL("SELECT * FROM JWRYNDSBJKMX WHERE KJYWRID=%d and WYSBH=%q",
                                    {Agent()->KJYWRID(), Text(item, "WYSBH")});
  Ref<IDBQuery> query;
  KQ_RETURN_IF_ERROR(QueryStep(Method("LoadZSPMObjects"), sql, kErrQueryFailed, kMsgQueryFailed, &query));
  // The list is not emptied first: a second call for the same batch would hold its levy items
  // twice. LoadBatches calls it once for each new item.
  Ref<ITaxPayG3ZSPMItems> levyItems = item->ZSPMItems();
  for (; !query->Eof(); query->Next()) {
    Ref<ITaxPayG3ZSPMItem> levy = levyItems->NewItem();
    ReadLevyItem(query.get(), levy.get());
    levyItems->Add(levy.get());
  }
  return Status::Ok();
}

Ref<IJWRYNDSBDeclareInfos> DeclarationList() {
  IJWRYNDSBDeclareManager* declare = DeclareManager();
  if (!declare) throw Error("创建申报管理接口失败！");
  Ref<IJWRYNDSBDeclareInfos> infos = declare->GetDeclareInfos();
  // A null list means that loading failed, and the manager's own text is preferred as the reason.
  if (!infos) {
    const std::string why = declare->LastError()->GetErrorMessage();
    throw Error(why.empty() ? "加载申报反馈信息失败！" : why);
  }
  return infos;
}

std::string GetReportName(ITaxPayG3PCItem* item) {
  Ref<IJWRYNDSBDeclareInfo> info = DeclarationList()->FindByWYSBH(Text(item, "WYSBH"));
  return info ? info->GetBBMC() : std::string();
}

}  // namespace kq::pay
