// File 3, the settlement details "TaxMLBd_WJRYNDQSXX_v1.0.xml": every
// summary of the month and category with its thirteen rows.
#include "src/declare/declare_manager.h"
#include "src/declare/taxml_text.h"
#include "kq/base/format.h"
#include "src/frame/operation.h"
#include "src/frame/services.h"

namespace kq {

namespace {

std::string Money(Currency v) { return FormatAmount(v); }

// The person of a summary; the name through the name table.
std::string PersonText(IJWRYNDSBTaxSummaryItem* summary, IZZLXCodeDict* documents, NameTable& names) {
  Ref<INsrItem> t = summary->GetTaxpayer();
  const std::string zzlx = t ? t->ZZLX() : "";
  return "<wjryxx>" + Elem("sfzjlxDm", documents ? documents->BureauCode(zzlx) : "") +
         Elem("sfzjhm", Escaped(t ? t->ZZHM() : "")) + Elem("xm", names.ProtectName(Escaped(t ? t->XM() : ""))) +
         Elem("gjhdqszDm", t ? t->GJ() : "") + Elem("nsrId", Escaped(t ? t->NSRID() : "")) +
         Elem("sfgg", std::to_string(summary->GetSFGG())) + Elem("zhns", std::to_string(summary->GetZHNS())) +
         "</wjryxx>";
}

std::string WorkPlace(const std::string& unit, const std::string& position, const std::string& place) {
  return "<jwqkmx>" + Elem("jnwfwdw", Escaped(unit)) + Elem("jnwfwzw", Escaped(position)) +
         Elem("jnwfwdd", Escaped(place)) + "</jwqkmx>";
}

std::string WorkPlaces(IJWRYNDSBTaxSummaryItem* s) {
  return std::string("<jnwqklb>") + kCrLf + " " + WorkPlace(s->GetJNWFWDW1(), s->GetJNWFWZW1(), s->GetJNWFWDD1()) +
         kCrLf + " " + WorkPlace(s->GetJNWFWDW2(), s->GetJNWFWZW2(), s->GetJNWFWDD2()) + kCrLf + " " +
         WorkPlace(s->GetJNWFWDW3(), s->GetJNWFWZW3(), s->GetJNWFWDD3()) + "</jnwqklb>";
}

std::string DetailLine(IJWRYNDSBTaxSummaryItem* s, IJWRYNDSBTaxDetailItem* d, ISDXMCodeDict* items,
                       IFDFSCodeDict* modes) {
  const std::string sdxm = d->GetSDXM();
  const std::string noDeduction = items->NoExpenseDeductionCode();
  const std::string skfdfs = std::to_string(d->GetSKFDFS());
  return "<wjryndqsMx>" + Elem("kjywrId", std::to_string(d->GetKJYWRID())) + Elem("sbId", Escaped(d->GetHZID())) +
         Elem("sdyf", d->GetSDYF()) + Elem("mxsdyf", d->GetMXSDYF()) + Elem("qsrq", DateText(s->GetQSRQ())) +
         Elem("zzrq", DateText(s->GetZZRQ())) + Elem("sdxm", items->BureauCode(sdxm)) + Elem("bblb", d->GetBBLB()) +
         Elem("jnjzts", OneDecimal(d->GetJNJZTS())) + Elem("jwgxts", OneDecimal(d->GetJWGXTS())) +
         Elem("jwgrxjts", OneDecimal(d->GetJWGRXJTS())) + Elem("jwpxts", OneDecimal(d->GetJWPXTS())) +
         Elem("qtts", OneDecimal(d->GetQTTS())) + Elem("jngzts", OneDecimal(d->GetJNGZTS())) +
         Elem("jwgzts", OneDecimal(d->GetJWGZTS())) + Elem("zfbt", Money(d->GetZFBT())) +
         Elem("hsbt", Money(d->GetHSBT())) + Elem("xyf", Money(d->GetXYF())) + Elem("bqf", Money(d->GetBQF())) +
         Elem("ccbt", Money(d->GetCCBT())) + Elem("tqf", Money(d->GetTQF())) + Elem("yypxf", Money(d->GetYYPXF())) +
         Elem("znjyfbt", Money(d->GetZNJYFBT())) + Elem("qtfy", Money(d->GetQTFY())) +
         Elem("jnsdjnzf", Money(d->GetJNSDJNZF())) + Elem("jnsdjwzf", Money(d->GetJNSDJWZF())) +
         Elem("jwsdjnzf", Money(d->GetJWSDJNZF())) + Elem("jwsdjwzf", Money(d->GetJWSDJWZF())) +
         Elem("jnsd", Money(d->GetJNSD())) + Elem("jwsd", Money(d->GetJWSD())) + Elem("sre", Money(d->GetSRE_CJ())) +
         Elem("dyhssre", Money(d->GetSRE())) + Elem("mssdje", Money(d->GetMSSD())) +
         // The host's bureau codes of the burden modes and donation kinds are their own codes.
         Elem("skfdfsDm", skfdfs) + Elem("skfdfsmc", Escaped(modes->CodeToName(skfdfs))) +
         Elem("gzfdse", Money(d->GetGZFDSE())) + Elem("gzfdbl", Money(d->GetGZFDBL())) +
         Elem("sqkcxmhj", Money(d->GetSQKCXMHJ())) +
         Elem("jcfy", !noDeduction.empty() && sdxm == noDeduction ? std::string("0.00") : Money(d->GetFYKCBZ())) +
         Elem("sjjze", Money(d->GetSJJZE())) + Elem("jzbl", Escaped(d->GetJZBL())) +
         Elem("zykcdjze", Money(d->GetZYKCJZE())) + Elem("wdkjze", Money(d->GetWDKJZE())) +
         Elem("ynssde", Money(d->GetYNSSDE())) + Elem("sl", Money(RateFraction(d->GetSL()))) +
         Elem("sskcs", Money(d->GetSSKCS())) + Elem("msxmhj", Money(d->GetMSXMHJ())) +
         Elem("ynse", Money(d->GetYNSE())) + Elem("ykjse", Money(d->GetYKJSE())) +
         Elem("yzjse", Money(d->GetYZJSE())) + Elem("ybtse", Money(d->GetYBTSE())) +
         Elem("jsgs", std::to_string(d->GetJSGS())) + "</wjryndqsMx>";
}

}  // namespace

bool TJWRYNDSBDeclareManager::GenerateRptJSWJRNDSBXX(IJWRYNDSBDeclareInfo* info) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateRptJSWJRNDSBXX";
  return RunOperation(lastError_.get(), method, false, [&] {
    IJWRYNDSBTaxManager* taxManager = TaxManager();
    if (!taxManager) throw Error("创建境外人员年度申报数据管理接口失败");
    Ref<IJWRYNDSBQueryCondition> condition = taxManager->NewQueryCondition();
    condition->SetBBLB(info->GetBBLB());
    condition->SetQSRQ(info->GetSDYF());
    condition->SetZZRQ(info->GetSDYF());
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    if (taxManager->LoadSummaryObjectsNew(summaries, condition.get(), nullptr) != 0) {
      lastError_->SetError(kErrCaught, taxManager->LastError()->GetErrorMessage());
      return false;
    }

    Ref<IZZLXCodeDict> documents = QueryRef<IZZLXCodeDict>(ZZLXDict());
    Ref<ISDXMCodeDict> items = SDXMDict();
    Ref<IFDFSCodeDict> modes = FDFSDict();
    std::string body;
    for (int32_t i = 0; i < summaries->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> summary = summaries->GetSummary(i);
      names_.Clear();
      std::string text = "<wjryndqsFjxxlb>  " + PersonText(summary.get(), documents.get(), names_) + kCrLf +
                         WorkPlaces(summary.get()) + kCrLf;
      Ref<IJWRYNDSBTaxDetailItems> rows = summary->GetDetailItems();
      for (int32_t r = 0; rows && r < rows->GetCount(); ++r) {
        if (r > 0) text += kCrLf;
        text += DetailLine(summary.get(), rows->GetDetail(r).get(), items.get(), modes.get());
      }
      text += "</wjryndqsFjxxlb>";
      body += ThroughAnsi(text, names_);
    }

    const std::string ns = TaxMLNamespace();
    const std::string head = Format("<kjywrId>%d</kjywrId><wyId>%s</wyId><bblb>%s</bblb><sdyf>%s</sdyf>",
                                    info->GetKJYWRID(), "", info->GetBBLB().c_str(), info->GetSDYF().c_str());
    const std::string text = std::string(kXmlDeclaration) +
                             " <taxML xsi:type=\"kjbgbWjryndqsRequest\" xmlbh=\"String\" bbh=\"String\" "
                             "xmlmc=\"String\" xsi:schemaLocation=\"" + ns + " TaxMLBd_WJRYNDQSXX_v1.0.xsd\" xmlns=\"" +
                             ns + "\" xmlns:xsi=\"" + XsiNamespace() + "\"><kjbgbWjryndqsFjxx><head>" + head +
                             "</head><body>" + body + "</body></kjbgbWjryndqsFjxx></taxML>";
    WriteBusinessFile(AppEnvironment()->WorkDir() + "TaxMLBd_WJRYNDQSXX_v1.0.xml", text);
    return true;
  });
}

}  // namespace kq
