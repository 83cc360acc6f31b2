// File 4, the collection certificate "TaxML_I_GS_SB_010_Request.xml", and
// the statistics behind it: one entry per taxable item and rate.
#include <algorithm>

#include "src/declare/certificate.h"
#include "src/declare/clock.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "kq/base/format_sql.h"
#include "kq/base/month.h"
#include "kq/base/text.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// Adds counts and amounts only. The target keeps its own ZSPM, SDXM and SL, so a merged entry goes
// on under the identity it had before.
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

// Finds the wage code's two entries by position, builds one entry out of them and appends it to a
// copy of the others. Entries with another ZSPM are copied unchanged, even at rate 0.
void FoldZeroRate(TArrayHZInfo& entries, const std::string& wageZspm, const std::string& sdyf) {
  const Currency lowestRate = Currency::FromInt(Month::Of(sdyf) < Month(2011, 9) ? 5 : 3);
  // -1 stands for "not found"; the first match at each rate is the one taken.
  int zero = -1, lowest = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].ZSPM != wageZspm) continue;
    if (entries[i].SL == Currency{} && zero < 0) zero = static_cast<int>(i);
    if (entries[i].SL == lowestRate && lowest < 0) lowest = static_cast<int>(i);
  }
  // With no wage entry at either rate there is nothing to fold. Going on would use -1 as an index,
  // and an empty list would no longer reach StatCertificate's check as empty.
  if (zero < 0 && lowest < 0) return;
  // The lowest-rate entry is the base when it exists, so its SDXM survives. For 201110, wage
  // entries of rate 0 (ZFSRRC 4, KJSKRC 0) and rate 3 (ZFSRRC 6, KJSKRC 6) become one entry of
  // rate 3 with ZFSRRC 10 and KJSKRC 6.
  THZInfo folded = lowest >= 0 ? entries[static_cast<size_t>(lowest)] : entries[static_cast<size_t>(zero)];
  if (lowest >= 0 && zero >= 0) AddSums(folded, entries[static_cast<size_t>(zero)]);
  // Changes something only when the rate-0 entry stood alone: it then moves to the lowest rate
  // with its sums as they were.
  folded.SL = lowestRate;
  TArrayHZInfo rebuilt;
  for (size_t i = 0; i < entries.size(); ++i)
    if (static_cast<int>(i) != zero && static_cast<int>(i) != lowest) rebuilt.push_back(entries[i]);
  rebuilt.push_back(folded);
  entries = std::move(rebuilt);
}

// Turns the settlement's rate groups into certificate entries in three steps: one row per group,
// rows of equal code and rate merged, then the wage entries folded. Whatever the caller had in
// entries is dropped first.
Status TJWRYNDSBDeclareManager::StatCertificate(IJWRYNDSBDeclareInfo* info, TArrayHZInfo& entries) {
  const std::string method = "TJWRYNDSBDeclareManager.StatCertificate";
  return RunStep(method, [&]() -> Status {
    entries.clear();
    std::vector<RateGroup> groups;
    KQ_RETURN_IF_ERROR(StoreOutcome(method, ReadRateGroups(SettlementOf(info), &groups)));
    Ref<ISDXMCodeDict> items = SDXMDict();
    for (const RateGroup& g : groups) {
      THZInfo row;
      row.SDXM = g.SDXM;
      row.ZSPM = items->TaxableItemCode(row.SDXM);
      row.SL = g.SL;
      row.ZFSRRC = g.rows;
      // Set before merging and folding, so people paid at rate 0 raise ZFSRRC but add nothing to
      // KJSKRC in the combined entry.
      row.KJSKRC = row.SL == Currency{} ? 0 : row.ZFSRRC;
      row.SRE = g.SRE;
      row.YNSE = g.YNSE;
      row.JMSE = g.JMSE;
      row.YNSSDE = g.YNSSDE;
      row.SJYNSE = g.SJYNSE;
      row.MSXMHJ = g.MSXMHJ;
      // The taxable item code and the rate decide, not the income item. Two income items sharing
      // both become one entry that keeps the SDXM of the first group read, and the file's
      // grsdssdxmDm is derived from that SDXM.
      auto same = [&](const THZInfo& e) { return SameText(e.ZSPM, row.ZSPM) && e.SL == row.SL; };
      auto it = std::find_if(entries.begin(), entries.end(), same);
      if (it != entries.end()) AddSums(*it, row);
      else entries.push_back(row);
    }
    // Has to follow the loop: only then do the entries at rate 0 and at the lowest rate hold the
    // sums of all their groups.
    FoldZeroRate(entries, items->TaxableItemCode(items->WageCode()), info->GetSDYF());
    if (entries.empty()) return Refused(kErrCaught, "统计应征凭证信息失败。原因：没有统计到有效的数据。");
    return Status::Ok();
  });
}

// Computes the statistics afresh and writes one sbbyzxx element per entry. A refusal or error from
// StatCertificate ends the step before a file is written.
Status TJWRYNDSBDeclareManager::GenerateCertificateFile(IJWRYNDSBDeclareInfo* info) {
  return RunStep("TJWRYNDSBDeclareManager.GenerateCertificateFile", [&]() -> Status {
    TArrayHZInfo entries;
    KQ_RETURN_IF_ERROR(StatCertificate(info, entries));
    Ref<IKjywrInfo> agent = Agent();
    Ref<IBaseFuncs> base = BaseFuncs();
    Ref<ISDXMCodeDict> items = SDXMDict();
    const std::string today = DateText(NowDateTime());
    const std::string first = DateText(base->MonthStart(info->GetSDYF()));
    const std::string last = DateText(base->MonthEnd(info->GetSDYF()));
    std::string lines;
    for (size_t i = 0; i < entries.size(); ++i) {
      const THZInfo& e = entries[i];
      // xh counts from 1 in list order, so a folded wage entry has the highest number. YJSE stays
      // 0 because StatCertificate does not fill it; yjse is therefore 0 and ybtse equals SJYNSE,
      // for example 145 - 0 = 145.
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
    // The same text must serve as default namespace and as first half of the schemaLocation pair,
    // since a validator matches the schema to the elements by that namespace.
    const std::string ns = TaxMLNamespace();
    const std::string text = std::string(kXmlDeclaration) + kCrLf +
                             "<taxML xsi:type=\"sbbyzxxbcrequest\" xmlbh=\"v1.0\" bbh=\"String\" xmlmc=\"String\" "
                             "xsi:schemaLocation=\"" + ns + " TaxML_I_GS_SB_010_Request_V1.0.xsd\" xmlns=\"" + ns +
                             "\" xmlns:xsi=\"" + XsiNamespace() + "\">" +
                             "<sbbyzxxHead>  <sfmxsb>1</sfmxsb></sbbyzxxHead>" + lines + "</taxML>";
    return WriteBusinessFile(SendFilePath("TaxML_I_GS_SB_010_Request.xml"), ThroughAnsi(text, NameTable()));
  });
}

}  // namespace kq
