// File 4, the collection certificate "TaxML_I_GS_SB_010_Request.xml", and
// the statistics behind it: one entry per taxable item and rate.
#include <algorithm>

#include "src/declare/certificate.h"
#include "src/declare/clock.h"
#include "src/declare/db_fields.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "kq/base/text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

const char* kStatSql =
    "select SDXM, SL, COUNT(1) + 0 as RecordCount, SUM(SRE) + 0.00 as SRE, SUM(YNSE) + 0.00 as YNSE, 0.00 as JMSE, "
    "SUM(YNSSDE) + 0.00 as YNSSDE, SUM(YBTSE) + 0.00 as SJYNSE, SUM(MSXMHJ) + 0.00 as MSXMHJ from JWRYNDSBMXB t1 "
    "LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID where t1.KJYWRID = %d and t2.SDYF = %q AND t1.BBLB = %q group "
    "by SDXM, SL  ORDER BY SDXM";

void AddSums(THZInfo& to, const THZInfo& from) {
  to.KJSKRC += from.KJSKRC;
  to.ZFSRRC += from.ZFSRRC;
  to.YNSE += from.YNSE;
  to.SJYNSE += from.SJYNSE;
  to.MSXMHJ += from.MSXMHJ;
  to.JMSE += from.JMSE;
  to.SRE += from.SRE;
  to.YNSSDE += from.YNSSDE;
  to.YJSE += from.YJSE;
}


}  // namespace

void FoldZeroRate(TArrayHZInfo& entries, const std::string& wageZspm, const std::string& sdyf) {
  const Currency lowestRate = Currency::FromInt(Month::Of(sdyf) < Month(2011, 9) ? 5 : 3);
  int zero = -1, lowest = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].ZSPM != wageZspm) continue;
    if (entries[i].SL == Currency{} && zero < 0) zero = static_cast<int>(i);
    if (entries[i].SL == lowestRate && lowest < 0) lowest = static_cast<int>(i);
  }
  if (zero < 0 && lowest < 0) return;
  THZInfo folded = lowest >= 0 ? entries[static_cast<size_t>(lowest)] : entries[static_cast<size_t>(zero)];
  if (lowest >= 0 && zero >= 0) AddSums(folded, entries[static_cast<size_t>(zero)]);
  folded.SL = lowestRate;
  TArrayHZInfo rebuilt;
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int>(i) != zero && static_cast<int>(i) != lowest) rebuilt.push_back(entries[i]);
  rebuilt.push_back(folded);
  entries = std::move(rebuilt);
}

bool TJWRYNDSBDeclareManager::StatCertificate(IJWRYNDSBDeclareInfo* info, TArrayHZInfo& entries) {
  const std::string method = "TJWRYNDSBDeclareManager.StatCertificate";
  return RunOperation(lastError_.get(), method, false, [&] {
    entries.clear();
    const std::string sql = FormatSQL(kStatSql, {Agent()->KJYWRID(), info->GetSDYF(), info->GetBBLB()});
    std::string error;
    Ref<IDBQuery> query = OpenQuery(sql, error);
    if (!query) {
      (void)Recorded(lastError_.get(), StatementFailed(method, sql, error, kErrDatabase, kMsgDatabase));
      return false;
    }
    Ref<ISDXMCodeDict> items = SDXMDict();
    for (; !query->Eof(); query->Next()) {
      Ref<IDBFields> f = query->Fields();
      THZInfo row;
      row.SDXM = f->FieldByName("SDXM")->AsString();
      row.ZSPM = items->TaxableItemCode(row.SDXM);
      row.SL = AmountOf(f.get(), "SL");
      row.ZFSRRC = f->FieldByName("RecordCount")->AsInteger();
      row.KJSKRC = row.SL == Currency{} ? 0 : row.ZFSRRC;
      row.SRE = AmountOf(f.get(), "SRE");
      row.YNSE = AmountOf(f.get(), "YNSE");
      row.JMSE = AmountOf(f.get(), "JMSE");
      row.YNSSDE = AmountOf(f.get(), "YNSSDE");
      row.SJYNSE = AmountOf(f.get(), "SJYNSE");
      row.MSXMHJ = AmountOf(f.get(), "MSXMHJ");
      auto same = [&](const THZInfo& e) { return SameText(e.ZSPM, row.ZSPM) && e.SL == row.SL; };
      auto it = std::find_if(entries.begin(), entries.end(), same);
      if (it != entries.end()) AddSums(*it, row);
      else entries.push_back(row);
    }
    FoldZeroRate(entries, items->TaxableItemCode(items->WageCode()), info->GetSDYF());
    if (entries.empty()) return Fail(kErrCaught, "统计应征凭证信息失败。原因：没有统计到有效的数据。");
    return true;
  });
}

bool TJWRYNDSBDeclareManager::GenerateCertificateFile(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateCertificateFile";
  return RunOperation(lastError_.get(), method, false, [&] {
    TArrayHZInfo entries;
    if (!StatCertificate(info, entries)) return false;
    Ref<IKjywrInfo> agent = Agent();
    Ref<IBaseFuncs> base = BaseFuncs();
    Ref<ISDXMCodeDict> items = SDXMDict();
    const std::string today = DateText(NowDateTime());
    const std::string first = DateText(base->MonthStart(info->GetSDYF()));
    const std::string last = DateText(base->MonthEnd(info->GetSDYF()));
    std::string lines;
    for (size_t i = 0; i < entries.size(); ++i) {
      const THZInfo& e = entries[i];
      lines += " <sbbyzxx>" + Elem("xh", std::to_string(i + 1)) + Elem("kjywrdjxh", agent->RegistrationSeq()) +
               Elem("kjywrsbh", agent->NSRSBH()) + Elem("kjywrmc", Escaped(agent->Name())) + Elem("zsjgDm", "") +
               Elem("zgswjgDm", agent->TaxOfficeCode()) + Elem("zgswskfjDm", agent->TaxSubOffice()) +
               Elem("djzclxDm", agent->RegistrationType()) + Elem("dwlsgxDm", agent->Affiliation()) +
               Elem("zsxmDm", "10106") + Elem("grsdssdxmDm", items->BureauCode(e.SDXM)) + Elem("zspmDm", e.ZSPM) +
               Elem("skssqq", first) + Elem("skssqz", last) + Elem("sl1", Shortest(RateFraction(e.SL))) +
               Elem("yjse", Shortest(e.YJSE)) + Elem("ybtse", Shortest(e.SJYNSE - e.YJSE)) +
               Elem("ynssde", Shortest(e.YNSSDE)) + Elem("ynse", Shortest(e.YNSE)) + Elem("jmse", Shortest(e.JMSE)) +
               Elem("mssre", Shortest(e.MSXMHJ)) + Elem("sre", Shortest(e.SRE)) + Elem("yzpzzlDm", "BDA0610135") +
               Elem("jkqx", "") + Elem("yskmDm", "") + Elem("ysfpblDm", "") + Elem("skgkDm", "") +
               Elem("zsdlfsDm", "") + Elem("nssbrq", today) + Elem("skzlDm", "") + Elem("sksxDm", "") +
               Elem("sbfsDm", "32") + Elem("yjkqx", "") + Elem("yzfsrq", "") + Elem("hyDm", agent->IndustryCode()) +
               Elem("zsfsDm", "") + Elem("zzsnsrlxDm", "") + Elem("kssl", "0") +
               Elem("kjskrc", std::to_string(e.KJSKRC)) + Elem("zfsrrc", std::to_string(e.ZFSRRC)) +
               Elem("jsyj", "") + Elem("kcse", "") + Elem("jdxzDm", "") + Elem("ssglyDm", agent->TaxAdministrator()) +
               Elem("skssswjgDm", "") + Elem("lrrDm", "99999999999") + Elem("zcbbtzsxh", "") + "</sbbyzxx>" + kCrLf;
    }
    const std::string ns = TaxMLNamespace();
    const std::string text = std::string(kXmlDeclaration) + kCrLf +
                             "<taxML xsi:type=\"sbbyzxxbcrequest\" xmlbh=\"v1.0\" bbh=\"String\" xmlmc=\"String\" "
                             "xsi:schemaLocation=\"" + ns + " TaxML_I_GS_SB_010_Request_V1.0.xsd\" xmlns=\"" + ns +
                             "\" xmlns:xsi=\"" + XsiNamespace() + "\">" +
                             "<sbbyzxxHead>  <sfmxsb>1</sfmxsb></sbbyzxxHead>" + lines + "</taxML>";
    WriteBusinessFile(SendFilePath("TaxML_I_GS_SB_010_Request.xml"),
                      ThroughAnsi(text, NameTable()));
    return true;
  });
}

}  // namespace kq
