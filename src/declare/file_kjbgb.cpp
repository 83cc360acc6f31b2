// File 1, the withholding report "TaxMLBd_BDA0610135.xml": one line per
// detail row of the month and category, streamed to disk in batches.
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "kq/base/file_system.h"
#include "src/declare/clock.h"
#include "src/declare/db_fields.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"
#include "src/frame/sql_exec.h"

namespace kq {

namespace {

constexpr size_t kBatchLines = 1000;

const char* kTotalsSql =
    "SELECT count(*) as count1, SUM(SRE) + 0.00 as  SREHJ, SUM(MSSD) + 0.00 as  MSSDHJ, 0.00 as  YLBXHJ, 0.00 as  "
    "YLOBXHJ, 0.00 as  SYBXHJ, 0.00 as  ZFGJJHJ, 0.00 as  CCYZHJ, 0.00 as  YXKCSFHJ, 0.00 as  QTHJ, SUM(SQKCXMHJ) + "
    "0.00 as  SQKCXMHJHJ, SUM(FYKCBZ) + 0.00 as  FYKCBZHJ, SUM(ZYKCJZE + WDKJZE) + 0.00 as  ZYKCJZEHJ, SUM(YNSSDE) + "
    "0.00 as  YNSSDEHJ, SUM(YNSE) + 0.00 as  YNSEHJ, 0.00 as  JMSEHJ, SUM(YNSE) + 0.00 as YKJSEHJ, 0.00 as YSBSEHJ, "
    "SUM(YBTSE) + 0.00 as SJYNSEHJ from JWRYNDSBMXB t1 LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID where "
    "t1.kjywrid=%d and t2.sdyf = %q and t1.bblb=%q";

const char* kDetailSql =
    "SELECT n.xm, n.ZZLX, n.ZZHM, SDXM, QSRQ, ZZRQ, SRE, MSSD, 0 AS YLBX, 0 AS YLOBX, 0 AS SYBX, 0 AS ZFGJJ, 0 AS "
    "CCYZ, 0 AS YXKCSF, 0 AS QT, SQKCXMHJ, FYKCBZ, (ZYKCJZE + WDKJZE) AS ZYKCJZE, YNSSDE,  SL, SSKCS, YNSE, 0 AS "
    "JMSE, 0 AS YSBSE, YBTSE AS SJYNSE, n.nsrsbh, t2.nsrid, n.GJ, '' AS BZ FROM JWRYNDSBMXB AS t1 JOIN JWRYNDSBHZB "
    "t2  JOIN nsrjcxxzb as n on t1.HZID = t2.WYID AND t2.nsrid = n.nsrid WHERE t1.kjywrid=%d and t2.sdyf=%q and "
    "t1.bblb=%q ORDER BY t2.sdyf DESC";

// The totals elements and the columns they take, in order.
const char* const kTotals[][2] = {
    {"hjSre", "SREHJ"},          {"hjMssdje", "MSSDHJ"},       {"hjYlbxje", "YLBXHJ"},
    {"hjYilbxje", "YLOBXHJ"},    {"hjSybxje", "SYBXHJ"},       {"hjZfgjjje", "ZFGJJHJ"},
    {"hjCcyzje", "CCYZHJ"},      {"hjYxkcdfye", "YXKCSFHJ"},   {"hjSqkcxmqtje", "QTHJ"},
    {"hjSqkcxmjehj", "SQKCXMHJHJ"}, {"hjJcfye", "FYKCBZHJ"},  {"hjZykcdjze", "ZYKCJZEHJ"},
    {"hjYnssde", "YNSSDEHJ"},    {"hjYnse", "YNSEHJ"},         {"hjJmse", "JMSEHJ"},
    {"hjYingkjse", "YKJSEHJ"},   {"hjYkjse", "YSBSEHJ"},       {"hjYbtse", "SJYNSEHJ"},
};

// The columns of the detail query, by position.
enum Col {
  XM, ZZLX, ZZHM, SDXM, QSRQ, ZZRQ, SRE, MSSD, YLBX, YLOBX, SYBX, ZFGJJ, CCYZ, YXKCSF, QT, SQKCXMHJ, FYKCBZ,
  ZYKCJZE, YNSSDE, SL, SSKCS, YNSE, JMSE, YSBSE, SJYNSE, NSRSBH, NSRID, GJ, BZ
};


// The dictionary texts of the rows, looked up once per code and already as
// the ANSI code page leaves them.
class CodeTexts {
 public:
  struct Document {
    std::string bureauCode, name;
  };
  struct Item {
    std::string bureauCode, name, taxableCode;
    bool noDeduction = false;
  };
  CodeTexts()
      : documents_(QueryRef<IZZLXCodeDict>(ZZLXDict())), items_(SDXMDict()), countries_(GJDict()),
        noDeduction_(items_->NoExpenseDeductionCode()) {}

  const Document& DocumentOf(const std::string& zzlx) {
    auto [it, added] = documentOf_.try_emplace(zzlx);
    if (added && documents_)
      it->second = {AnsiText(documents_->BureauCode(zzlx)), AnsiText(Escaped(documents_->CodeToName(zzlx)))};
    return it->second;
  }
  const Item& ItemOf(const std::string& sdxm) {
    auto [it, added] = itemOf_.try_emplace(sdxm);
    if (added)
      it->second = {AnsiText(items_->BureauCode(sdxm)), AnsiText(Escaped(items_->CodeToName(sdxm))),
                    AnsiText(items_->TaxableItemCode(sdxm)), !noDeduction_.empty() && sdxm == noDeduction_};
    return it->second;
  }
  const std::string& CountryOf(const std::string& gj) {
    auto [it, added] = countryOf_.try_emplace(gj);
    if (added) it->second = AnsiText(Escaped(countries_->CodeToName(gj)));
    return it->second;
  }

 private:
  Ref<IZZLXCodeDict> documents_;
  Ref<ISDXMCodeDict> items_;
  Ref<ICodeDict> countries_;
  std::string noDeduction_;
  std::unordered_map<std::string, Document> documentOf_;
  std::unordered_map<std::string, Item> itemOf_;
  std::unordered_map<std::string, std::string> countryOf_;
};

// The file's lines, written out whenever a batch is full.
class LineWriter {
 public:
  explicit LineWriter(const std::string& path) {
    if (Status opened = Files().OpenWritable(path, false, &out_); !opened.ok())
      throw Error("无法创建文件[" + path + "]。" + opened.text());
    lines_.reserve(kBatchLines);
  }
  void Add(std::string line) {
    lines_.push_back(std::move(line));
    if (lines_.size() >= kBatchLines) Flush();
  }
  void Close() {
    Flush();
    if (Status closed = out_->Close(); !closed.ok()) throw Error("写入文件失败。" + closed.text());
  }

 private:
  void Flush() {
    std::string batch;
    for (const std::string& line : lines_) batch += line + kCrLf;
    lines_.clear();
    if (Status written = out_->Append(batch); !written.ok()) throw Error("写入文件失败。" + written.text());
  }
  std::unique_ptr<WritableFile> out_;
  std::vector<std::string> lines_;
};

}  // namespace

bool TJWRYNDSBDeclareManager::GenerateRptKJBGB(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateRptKJBGB";
  return RunOperation(lastError_.get(), method, false, [&] {
    const std::string path = SendFilePath("TaxMLBd_BDA0610135.xml");
    if (!Files().Remove(path).ok()) return Fail(kErrBusiness, Format("删除文件[%s]失败。", path.c_str()));

    const std::string ns = TaxMLNamespace();
    LineWriter writer(path);
    std::string header = std::string(kXmlDeclaration) + kCrLf +
                         "<taxML xsi:type=\"kjgrsdsbgbYwbw\" xmlbh=\"String\" bbh=\"v1.1\" xmlmc=\"String\" "
                         "xsi:schemaLocation=\"" + ns + " TaxMLBDA0610135_v1.1.xsd\" xmlns=\"" + ns +
                         "\" xmlns:xsi=\"" + XsiNamespace() + "\">" + " <kjgrsdsbgbBzds>" + kCrLf + "  <head>";

    Ref<IKjywrInfo> agent = Agent();
    const int32_t kjywrid = agent->KJYWRID();
    const std::string totalsSql = FormatSQL(kTotalsSql, {kjywrid, info->GetSDYF(), info->GetBBLB()});
    std::string error;
    Ref<IDBQuery> totals = OpenQuery(totalsSql, error);
    if (!totals) {
      (void)Recorded(lastError_.get(), StatementFailed(method, totalsSql, error, kErrDatabase, kMsgDatabase));
      return false;
    }
    Ref<IDBFields> totalFields = totals->Fields();
    std::string totalsText;
    for (const auto& [element, column] : kTotals) totalsText += Elem(element, TextOf(totalFields.get(), column));
    const int32_t count = totals->Eof() ? 0 : totalFields->FieldByName("count1")->AsInteger();
    totals.reset();
    if (count <= 0) {
      writer.Close();  // what was written stays on disk
      return Fail(kErrBusiness, "未查询到申报数据！");
    }

    Ref<IBaseFuncs> base = BaseFuncs();
    const std::string today = DateText(NowDateTime());
    const bool perDepartment = agent->DeclareMode() == 1 && agent->DepartmentChosen();
    header += Elem("kjywrsbh", agent->NSRSBH()) + Elem("kjywrmc", Escaped(agent->Name())) +
              Elem("hyDm", agent->IndustryCode()) + Elem("djzclxDm", agent->RegistrationType()) +
              Elem("kjywrdjxh", agent->RegistrationSeq()) +
              Elem("skssqq", DateText(base->MonthStart(info->GetSDYF()))) +
              Elem("skssqz", DateText(base->MonthEnd(info->GetSDYF()))) + Elem("tbrq1", today) +
              Elem("sbrq", today) + Elem("dlsbrq", today) + Elem("kjrs", std::to_string(count)) +
              Elem("fddbrfzrxm", Escaped(agent->LegalRepresentative())) +
              Elem("jbrxm", Escaped(agent->HandlingPerson())) + Elem("slrxm", "") + Elem("slrDm", "99999999999") +
              Elem("dljgbsrxm", "") + Elem("dljbrzyzjhm", "") + Elem("slrq", today) + Elem("lrrq", today) +
              Elem("slswjgDm", agent->TaxOfficeCode()) + Elem("slswjgMc", Escaped(agent->TaxOfficeName())) +
              Elem("sblxDm", std::to_string(info->GetSBLX())) +
              Elem("kjywrsshybz", agent->IndustryFlag() ? "1" : "0") + Elem("dljg", "") +
              Elem("ssglyDm", agent->TaxAdministrator()) + Elem("ykwk", "N") +
              Elem("sffbmsb", perDepartment ? "Y" : "N") +
              Elem("bmbh", perDepartment ? agent->DepartmentCode() : "") +
              Elem("bmmc", perDepartment ? Escaped(agent->DepartmentName()) : "");
    header += std::string("  </head>") + kCrLf + "  <body>" + kCrLf + "   <kjgrsdsbgbs>";
    writer.Add(ThroughAnsi(header, NameTable()));

    // The rows are read forward when the host can, so that only the current
    // one is held whatever the month's size.
    const std::string detailSql = FormatSQL(kDetailSql, {kjywrid, info->GetSDYF(), info->GetBBLB()});
    Ref<IDBQuery> rows = DB()->NewQuery();
    Ref<IDBForwardQuery> forward = QueryRef<IDBForwardQuery>(rows);
    if (!(forward ? forward->OpenForward(detailSql) : rows->OpenSQL(detailSql))) {
      (void)Recorded(lastError_.get(), StatementFailed(method, detailSql, rows->LastErrorText(), kErrDatabase, kMsgDatabase));
      writer.Close();
      return false;
    }
    CodeTexts codes;
    names_.Clear();
    // The cells of the current row: directly when the host offers them,
    // else through its fields.
    Ref<IDBRowCells> cells = QueryRef<IDBRowCells>(rows);
    Ref<IDBFields> f;
    auto text = [&](Col c) { return cells ? cells->CellText(c) : f->FieldByIndex(c)->AsString(); };
    auto amount = [&](Col c) { return cells ? cells->CellCurrency(c) : f->FieldByIndex(c)->AsCurrency(); };
    // The rows are the file's long part: they step the view's range.
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), count);
    for (int32_t xh = 1; !rows->Eof(); ++xh, rows->Next()) {
      view->SetPosition(xh);
      if (!cells) f = rows->Fields();
      const std::string name = Escaped(Trimmed(text(XM)));
      const CodeTexts::Document& document = codes.DocumentOf(text(ZZLX));
      const std::string documentNo = Escaped(Trimmed(text(ZZHM)));
      if (name.empty() || Trimmed(document.bureauCode).empty() || documentNo.empty()) {
        LogError(Format("姓名[%s]、证照类型[%s]、证照号码[%s]为空！", name.c_str(), document.bureauCode.c_str(),
                        documentNo.c_str()));
        lastError_->SetError(kErrBusiness, "存在异常数据，请联系服务商。");
        writer.Close();
        return false;
      }
      const CodeTexts::Item& item = codes.ItemOf(text(SDXM));
      const std::string gj = text(GJ);
      // Each free text as the ANSI code page leaves it (a protected name
      // and the dictionary texts are already).
      std::string row;
      row.reserve(1400);
      row += "<kjgrsdsbgbMx>";
      row += Elem("xh", std::to_string(xh));
      row += Elem("sfmxsb", "1");
      row += Elem("nsrxm", names_.ProtectName(name));
      row += Elem("zzlxdm", document.bureauCode);
      row += Elem("zzlxmc", document.name);
      row += Elem("zzhm", AnsiText(documentNo));
      row += Elem("nsrsbh", AnsiText(Escaped(text(NSRSBH))));
      row += Elem("djxh", "");
      row += Elem("sdxmdm", item.bureauCode);
      row += Elem("sdxmmc", item.name);
      row += Elem("sdqjq", AnsiText(text(QSRQ)));
      row += Elem("sdqjz", AnsiText(text(ZZRQ)));
      row += Elem("sre", text(SRE));
      row += Elem("mssdje", text(MSSD));
      row += Elem("ylbxje", text(YLBX));
      row += Elem("yilbxje", text(YLOBX));
      row += Elem("sybxje", text(SYBX));
      row += Elem("zfgjjje", text(ZFGJJ));
      row += Elem("ccyzje", text(CCYZ));
      row += Elem("yxkcdfye", text(YXKCSF));
      row += Elem("sqkcxmqtje", text(QT));
      row += Elem("sqkcxmjehj", text(SQKCXMHJ));
      row += Elem("jcfye", item.noDeduction ? std::string("0") : text(FYKCBZ));
      row += Elem("zykcdjze", text(ZYKCJZE));
      row += Elem("ynssde", text(YNSSDE));
      row += Elem("sl1", Shortest(RateFraction(amount(SL))));
      row += Elem("sskcs", text(SSKCS));
      row += Elem("zspmDm", item.taxableCode);
      row += Elem("ynse", text(YNSE));
      row += Elem("jmse", text(JMSE));
      row += Elem("yingkjse", Shortest15(amount(YNSE).ToDouble() - amount(JMSE).ToDouble()));
      row += Elem("ykjse", text(YSBSE));
      row += Elem("ybtse", text(SJYNSE));
      row += Elem("bz", text(BZ));
      row += Elem("gjhdqszdm", AnsiText(gj));
      row += Elem("gjhdqmc", codes.CountryOf(gj));
      row += "</kjgrsdsbgbMx>";
      writer.Add(names_.RestoreNames(row));
      ProcessMessages();
    }
    if (forward && forward->ReadFailed()) {
      (void)Recorded(lastError_.get(), StatementFailed(method, detailSql, rows->LastErrorText(), kErrDatabase, kMsgDatabase));
      writer.Close();
      return false;
    }
    rows.reset();

    writer.Add(std::string("   </kjgrsdsbgbs>") + kCrLf + "   <kjgrsdsbgbHj>" + totalsText + "   </kjgrsdsbgbHj>" +
               kCrLf + "  </body>" + kCrLf + "  <bodyAffix>text</bodyAffix> </kjgrsdsbgbBzds>" + "</taxML>");
    writer.Close();
    businessFiles_.push_back(path);
    return true;
  });
}

}  // namespace kq
