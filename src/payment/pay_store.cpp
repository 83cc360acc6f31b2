/*
 * Writes batches back to the database: UpdateJKZB stores each batch's header and, through
 * UpdateZSPM, its levy rows, and UpdateSBZB marks the declarations with the outcome of the
 * deduction and builds the result lines. The rows are keyed by the agent's KJYWRID and the batch's
 * WYSBH. No transaction is opened here and a failed statement ends the work at once with the
 * earlier ones already executed, so a caller that needs all or nothing must hold a transaction
 * around the calls, as DealWithKKFK does.
 */
#include "src/payment/pay_store.h"

#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/frame/services.h"
#include "src/payment/pay_register.h"
#include "src/payment/pay_steps.h"
#include "src/payment/pay_values.h"

namespace kq::pay {
namespace {

constexpr const char* kSelectHeader = "SELECT 1 FROM JWRYNDSBJKZB WHERE KJYWRID=%d AND WYSBH=%q";
constexpr const char* kInsertHeader =
    "INSERT INTO JWRYNDSBJKZB(KJYWRID, WYSBH, YZPZXH, SDYF, BBLB, DZSPHM, KKFHDM, KKFHMC, JKRQ, JKQX, JKXX, SFXYH) "
    "VALUES(%d, %q, %q, %q, %q, %q, %q, %q, %q, %q, %q, %q)";
// Agent and serial come last here but first in kInsertHeader, so the two argument lists are not
// interchangeable. YZPZXH and SFXYH are not among the columns set: a stored header keeps the
// values it was inserted with.
constexpr const char* kUpdateHeader =
    "UPDATE JWRYNDSBJKZB SET SDYF=%q, BBLB=%q, DZSPHM=%q, KKFHDM=%q, KKFHMC=%q, JKRQ=%q, JKQX=%q, JKXX=%q "
    "WHERE KJYWRID=%d AND WYSBH=%q";
constexpr const char* kDeleteLevy = "DELETE FROM JWRYNDSBJKMX WHERE KJYWRID=%d AND WYSBH=%q";
constexpr const char* kInsertLevy =
    "INSERT INTO JWRYNDSBJKMX(KJYWRID, YZPZXH, WYSBH, YZPZMXXH, YBTSE, SKGKDM, ZSSWJGDM, ZSPMDM, ZSPMMC, SL, "
    "SKSSQ_Q, SKSSQ_Z, JKQX, SJSE) VALUES(%d, %q, %q, %d, %f, %q, %q, %q, %q, %f, %q, %q, %q, %f)";
constexpr const char* kUpdateDeclaration =
    "UPDATE JWRYNDSBSBB SET KKFKBZ=%d, KKFKTBBZ=%d, SJYJSE=%f WHERE KJYWRID=%d AND WYSBH=%q";

// The bureau's return code of a deduction.
constexpr const char* kDeducted = "000";

}  // namespace

Status UpdateJKZB(ITaxPayG3PCItems* items, ITaxPayG3Payer* payer) {
  const std::string method = Method("UpdateJKZB");
  // Used only when a header is inserted. DealWithKKFK passes no payer, so a header first stored on
  // that path gets an empty agreement number, while one already stored is not affected.
  const std::string agreement = payer ? Text(payer, "SFXYH") : std::string();
  const int32_t agent = Agent()->KJYWRID();
  for (int32_t i = 0; i < items->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> item = items->Item(i);
    const std::string wysbh = Text(item.get(), "WYSBH");
    Ref<IDBQuery> query;
    KQ_RETURN_IF_ERROR(QueryStep(method, FormatSQL(kSelectHeader, {agent, wysbh}), kErrDatabase, kMsgDatabase, &query));
    // Only the existence of a row matters: it chooses between update and insert, so storing the
    // same batch twice leaves one header. The query is released before the row it looked at is
    // written.
    const bool stored = !query->Eof();
    query.reset();
    const std::string jkrq = DateColumn(Date(item.get(), "JKRQ"));
    const std::string jkqx = DateColumn(Date(item.get(), "JKQX"));
    const std::string sql =
        stored ? FormatSQL(kUpdateHeader, {Text(item.get(), "SDYF"), Text(item.get(), "BBLB"),
                                           Text(item.get(), "DZSPHM"), Text(item.get(), "KKFHDM"),
                                           Text(item.get(), "KKFHMC"), jkrq, jkqx, Text(item.get(), "JKXX"), agent,
                                           wysbh})
               : FormatSQL(kInsertHeader, {agent, wysbh, Text(item.get(), "YZPZXH"), Text(item.get(), "SDYF"),
                                           Text(item.get(), "BBLB"), Text(item.get(), "DZSPHM"),
                                           Text(item.get(), "KKFHDM"), Text(item.get(), "KKFHMC"), jkrq, jkqx,
                                           Text(item.get(), "JKXX"), agreement});
    KQ_RETURN_IF_ERROR(ExecuteStep(method, sql));
    KQ_RETURN_IF_ERROR(UpdateZSPM(item.get(), item->ZSPMItems().get()));
  }
  return Status::Ok();
}

Status UpdateZSPM(ITaxPayG3PCItem* item, ITaxPayG3ZSPMItems* levyItems) {
  const std::string method = Method("UpdateZSPM");
  const int32_t agent = Agent()->KJYWRID();
  // The rows belong to the batch: they are written under its serial, so a
  // levy item that does not carry it (one the feedback added) is not
  // stored where the batch never finds it again.
  const std::string wysbh = Text(item, "WYSBH");
  // The stored levy rows are replaced as a whole, which also removes those no longer in the list
  // and makes a repeated call end with the same rows. Outside a transaction, a failed insert below
  // would leave the batch with only part of its rows.
  KQ_RETURN_IF_ERROR(ExecuteStep(method, FormatSQL(kDeleteLevy, {agent, wysbh})));
  // A null list counts as an empty one: the old rows are deleted and none are written.
  for (int32_t i = 0; levyItems && i < levyItems->GetCount(); ++i) {
    Ref<ITaxPayG3ZSPMItem> levy = levyItems->Item(i);
    IBusinessObject* l = levy.get();
    KQ_RETURN_IF_ERROR(ExecuteStep(
        method, FormatSQL(kInsertLevy, {agent, Text(l, "YZPZXH"), wysbh, Integer(l, "YZPZMXXH"),
                                        Amount(l, "YBTSE"), Text(l, "SKGKDM"), Text(l, "ZSSWJGDM"),
                                        Text(l, "ZSPMDM"), Text(l, "ZSPMMC"), Amount(l, "SL"),
                                        DateColumn(Date(l, "SKSSQ_Q")), DateColumn(Date(l, "SKSSQ_Z")),
                                        DateColumn(Date(l, "JKQX")), Amount(l, "SJSE")})));
  }
  return Status::Ok();
}

Status UpdateSBZB(ITaxPayG3PCItems* items, int32_t synced, std::string& message) {
  const std::string method = Method("UpdateSBZB");
  const int32_t agent = Agent()->KJYWRID();
  message.clear();
  for (int32_t i = 0; i < items->GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> item = items->Item(i);
    const std::string code = Text(item.get(), "KKFHDM");
    const Currency paid = Amount(item.get(), "SJYJSE");
    // GetReportName is called for every batch, whatever its code, and throws when the declaration
    // list cannot be had. The caller must therefore catch; in DealWithKKFK, RunStep does.
    const std::string head = "[" + Text(item.get(), "SDYF") + "][" + GetReportName(item.get()) + "]";
    int32_t flag = 0;
    // The bureau's code is reduced to the flag kept in KKFKBZ: "000" gives 1 for deducted, an
    // empty code gives 0 for no answer yet, and any other code, say "101", gives 2 for refused,
    // with KKFHMC as the reason shown.
    if (code == kDeducted) {
      flag = 1;
      message += head + "缴款成功，扣款金额[" + FormatAmount(paid) + "]！\r\n";
    } else if (code.empty()) {
      message.clear();
    } else {
      flag = 2;
      message += head + "缴款失败，失败原因[" + Text(item.get(), "KKFHMC") + "]！\r\n";
    }
    // KKFKTBBZ is taken from the synced argument and not from the item's own field of that name,
    // so the caller decides it for the whole list.
    KQ_RETURN_IF_ERROR(
        ExecuteStep(method, FormatSQL(kUpdateDeclaration, {flag, synced, paid, agent, Text(item.get(), "WYSBH")})));
    // Set only after the statement succeeded, so the object does not show a flag its row failed to
    // take.
    SetInteger(item.get(), "KKFKBZ", flag);
  }
  Ref<IKjywrInfo> who = Agent();
  UIService()->NotifyDataChanged("JWRYNDSBSBB", who->RegistrationSeq(), Period()->CurrentTaxMonth(), "SDYF",
                                 who->SWDJZH(), who->KJYWRID());
  // Drops the manager's declaration list, which was read before these updates. It has to come
  // after the loop, because GetReportName looks up the report names in that list.
  if (IJWRYNDSBDeclareManager* declare = DeclareManager()) declare->ClearDeclareInfos();
  return Status::Ok();
}

}  // namespace kq::pay
