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
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"

namespace kq {

namespace {

// Bounds the text held in memory: a full batch is joined, appended to the file and dropped.
constexpr size_t kBatchLines = 1000;

// The totals elements and the columns they take, in order.
const char* const kTotals[][2] = {
    {"hjSre", "SREHJ"},          {"hjMssdje", "MSSDHJ"},       {"hjYlbxje", "YLBXHJ"},
    {"hjYilbxje", "YLOBXHJ"},    {"hjSybxje", "SYBXHJ"},       {"hjZfgjjje", "ZFGJJHJ"},
    {"hjCcyzje", "CCYZHJ"},      {"hjYxkcdfye", "YXKCSFHJ"},   {"hjSqkcxmqtje", "QTHJ"},
    {"hjSqkcxmjehj", "SQKCXMHJHJ"}, {"hjJcfye", "FYKCBZHJ"},  {"hjZykcdjze", "ZYKCJZEHJ"},
    {"hjYnssde", "YNSSDEHJ"},    {"hjYnse", "YNSEHJ"},         {"hjJmse", "JMSEHJ"},
    {"hjYingkjse", "YKJSEHJ"},   {"hjYkjse", "YSBSEHJ"},       {"hjYbtse", "SJYNSEHJ"},
};

using Col = ReportColumn;

// The dictionary texts of the rows, looked up once per code and already as
// the ANSI code page leaves them.
class CodeTexts {
 public:
  // Both texts are ready to be put into an element. They stay empty when the dictionary is
  // unavailable, and the row check in GenerateRptKJBGB then refuses the row for its missing code.
  struct Document {
    std::string bureauCode, name;
  };
  struct Item {
    std::string bureauCode, name, taxableCode;
    bool noDeduction = false;
  };
  // Only the document dictionary is tested for null before use, in DocumentOf; the item dictionary
  // is already needed here to fetch the no-deduction code.
  CodeTexts()
      : documents_(QueryRef<IZZLXCodeDict>(ZZLXDict())), items_(SDXMDict()), countries_(GJDict()),
        noDeduction_(items_->NoExpenseDeductionCode()) {}

  // Returns a reference into the cache. It stays valid while further codes are added, because an
  // unordered_map does not move its elements when it grows.
  const Document& DocumentOf(const std::string& zzlx) {
    // try_emplace inserts an empty entry and reports whether the code is new, so a single search
    // serves both the lookup and the insertion. Codes without a text are cached as well and are
    // not asked for again.
    auto [it, added] = documentOf_.try_emplace(zzlx);
    if (added && documents_)
      it->second = {AnsiText(documents_->BureauCode(zzlx)), AnsiText(Escaped(documents_->CodeToName(zzlx)))};
    return it->second;
  }
  const Item& ItemOf(const std::string& sdxm) {
    auto [it, added] = itemOf_.try_emplace(sdxm);
    // The texts are escaped before the code page conversion. The test for an empty noDeduction_
    // keeps a row with an empty item code from matching when no such code is defined.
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
  // Must stay declared after items_: members are initialised in declaration order, and this one is
  // read through items_.
  std::string noDeduction_;
  std::unordered_map<std::string, Document> documentOf_;
  std::unordered_map<std::string, Item> itemOf_;
  std::unordered_map<std::string, std::string> countryOf_;
};

// The file's lines, written out whenever a batch is full.
class LineWriter {
 public:
  // Reserves room for a full batch up front; clearing the vector keeps that room for the batches
  // that follow.
  explicit LineWriter(const std::string& path) {
    if (Status opened = Files().OpenWritable(path, false, &out_); !opened.ok())
      throw Error("无法创建文件[" + path + "]。" + opened.text());
    lines_.reserve(kBatchLines);
  }
  // The line that fills the batch triggers the write, so at most 999 lines are waiting when this
  // returns.
  void Add(std::string line) {
    lines_.push_back(std::move(line));
    if (lines_.size() >= kBatchLines) Flush();
  }
  // The waiting lines have to go out before the file is closed. The writer is not meant to take
  // lines after this.
  void Close() {
    Flush();
    if (Status closed = out_->Close(); !closed.ok()) throw Error("写入文件失败。" + closed.text());
  }

 private:
  void Flush() {
    std::string batch;
    for (const std::string& line : lines_) batch += line + kCrLf;
    // Cleared before the write is checked, so a Close after a failed write does not append the
    // same lines again.
    lines_.clear();
    if (Status written = out_->Append(batch); !written.ok()) throw Error("写入文件失败。" + written.text());
  }
  std::unique_ptr<WritableFile> out_;
  std::vector<std::string> lines_;
};

}  // namespace

// Builds the report in file order: head, one line per row, then the totals. The totals query runs
// first although its amounts come last, because the head needs the row count. Each refusal after
// the writer is opened closes it first, and the path joins businessFiles_ only when the file is
// complete.
Status TJWRYNDSBDeclareManager::GenerateRptKJBGB(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateRptKJBGB";
  return RunStep(method, [&]() -> Status {
    const std::string path = SendFilePath("TaxMLBd_BDA0610135.xml");
    // The previous report is removed before anything else, and a file that cannot be removed ends
    // the step before the store is read.
    if (!Files().Remove(path).ok()) return Refused(kErrBusiness, Format("删除文件[%s]失败。", path.c_str()));

    const std::string ns = TaxMLNamespace();
    LineWriter writer(path);
    std::string header = std::string(kXmlDeclaration) + kCrLf +
                         "<taxML xsi:type=\"kjgrsdsbgbYwbw\" xmlbh=\"String\" bbh=\"v1.1\" xmlmc=\"String\" "
                         "xsi:schemaLocation=\"" + ns + " TaxMLBDA0610135_v1.1.xsd\" xmlns=\"" + ns +
                         "\" xmlns:xsi=\"" + XsiNamespace() + "\">" + " <kjgrsdsbgbBzds>" + kCrLf + "  <head>";

    Ref<IKjywrInfo> agent = Agent();
    const SettlementMonth month = SettlementOf(info);
    Ref<IDBQuery> totals;
    KQ_RETURN_IF_ERROR(StoreOutcome(method, ReadReportTotals(month, &totals)));
    Ref<IDBFields> totalFields = totals->Fields();
    // Turned into text now and kept until the closing lines, so the query's result need not be
    // held while the rows are read.
    std::string totalsText;
    for (const auto& [element, column] : kTotals) totalsText += Elem(element, TextOf(totalFields.get(), column));
    // Used three times: as kjrs in the head, as the range of the progress view, and at the end to
    // check that every counted row got a line. An empty result counts as 0 and is refused below.
    const int32_t count = totals->Eof() ? 0 : totalFields->FieldByName("count1")->AsInteger();
    totals.reset();
    if (count <= 0) {
      writer.Close();  // what was written stays on disk
      return Refused(kErrBusiness, "未查询到申报数据！");
    }

    Ref<IBaseFuncs> base = BaseFuncs();
    // Taken once, so the date elements of the head agree even when the run passes midnight.
    const std::string today = DateText(NowDateTime());
    // Both conditions are needed. Otherwise sffbmsb is "N", and the department's code and name are
    // written as empty elements.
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
    // The head is one entry for the writer despite its inner line breaks, so the first batch
    // consists of it and 999 rows.
    writer.Add(ThroughAnsi(header, NameTable()));

    // A row at a time: only the current one is held whatever the month's size.
    SettlementRows rows = SettlementRows::ReportRows(month);
    if (Status opened = rows.Open(); !opened.ok()) {
      writer.Close();
      return StoreOutcome(method, opened);
    }
    CodeTexts codes;
    // names_ belongs to the manager and outlives this call; clearing it keeps names of an earlier
    // run out of this report.
    names_.Clear();
    // The rows are the file's long part: they step the view's range.
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), count);
    // Numbers the lines from 1 and steps once per row, so after the loop it is one more than the
    // number of rows written.
    int32_t xh = 1;
    for (; !rows.Eof(); ++xh, rows.Next()) {
      view->SetPosition(xh);
      const std::string name = Escaped(Trimmed(rows.Text(Col::XM)));
      const CodeTexts::Document& document = codes.DocumentOf(rows.Text(Col::ZZLX));
      const std::string documentNo = Escaped(Trimmed(rows.Text(Col::ZZHM)));
      // One row without a name, document code or document number refuses the whole report. The
      // name and number are tested after trimming, so blanks count as missing. Lines already
      // flushed stay on disk, but the file is not registered.
      if (name.empty() || Trimmed(document.bureauCode).empty() || documentNo.empty()) {
        LogError(Format("姓名[%s]、证照类型[%s]、证照号码[%s]为空！", name.c_str(), document.bureauCode.c_str(),
                        documentNo.c_str()));
        writer.Close();
        return Status::Error(kErrBusiness, kMsgAnomaly);
      }
      const CodeTexts::Item& item = codes.ItemOf(rows.Text(Col::SDXM));
      const std::string gj = rows.Text(Col::GJ);
      // Each free text as the ANSI code page leaves it (a protected name
      // and the dictionary texts are already).
      std::string row;
      // Room for a usual row, to spare the repeated growth of the string; a longer row still fits,
      // as the string grows by itself.
      row.reserve(1400);
      row += "<kjgrsdsbgbMx>";
      row += Elem("xh", std::to_string(xh));
      row += Elem("sfmxsb", "1");
      // ProtectName and the RestoreNames call on the finished row belong together: what is put in
      // here is turned back there, so the name must not be converted separately in between.
      row += Elem("nsrxm", names_.ProtectName(name));
      row += Elem("zzlxdm", document.bureauCode);
      row += Elem("zzlxmc", document.name);
      row += Elem("zzhm", AnsiText(documentNo));
      row += Elem("nsrsbh", AnsiText(Escaped(rows.Text(Col::NSRSBH))));
      row += Elem("djxh", "");
      row += Elem("sdxmdm", item.bureauCode);
      row += Elem("sdxmmc", item.name);
      row += Elem("sdqjq", AnsiText(rows.Text(Col::QSRQ)));
      row += Elem("sdqjz", AnsiText(rows.Text(Col::ZZRQ)));
      row += Elem("sre", rows.Text(Col::SRE));
      row += Elem("mssdje", rows.Text(Col::MSSD));
      row += Elem("ylbxje", rows.Text(Col::YLBX));
      row += Elem("yilbxje", rows.Text(Col::YLOBX));
      row += Elem("sybxje", rows.Text(Col::SYBX));
      row += Elem("zfgjjje", rows.Text(Col::ZFGJJ));
      row += Elem("ccyzje", rows.Text(Col::CCYZ));
      row += Elem("yxkcdfye", rows.Text(Col::YXKCSF));
      row += Elem("sqkcxmqtje", rows.Text(Col::QT));
      row += Elem("sqkcxmjehj", rows.Text(Col::SQKCXMHJ));
      // An item that allows no expense deduction is written as "0", whatever the row's own column
      // holds.
      row += Elem("jcfye", item.noDeduction ? std::string("0") : rows.Text(Col::FYKCBZ));
      row += Elem("zykcdjze", rows.Text(Col::ZYKCJZE));
      row += Elem("ynssde", rows.Text(Col::YNSSDE));
      row += Elem("sl1", Shortest(RateFraction(rows.Amount(Col::SL))));
      row += Elem("sskcs", rows.Text(Col::SSKCS));
      row += Elem("zspmDm", item.taxableCode);
      row += Elem("ynse", rows.Text(Col::YNSE));
      row += Elem("jmse", rows.Text(Col::JMSE));
      // Not a column but a difference: 120.5 less 20.5 gives 100. Subtracting doubles can leave a
      // binary remainder, as 0.3 - 0.1 gives 0.19999999999999998, so the formatting used here
      // matters.
      row += Elem("yingkjse", Shortest15(rows.Amount(Col::YNSE).ToDouble() - rows.Amount(Col::JMSE).ToDouble()));
      row += Elem("ykjse", rows.Text(Col::YSBSE));
      row += Elem("ybtse", rows.Text(Col::SJYNSE));
      row += Elem("bz", rows.Text(Col::BZ));
      row += Elem("gjhdqszdm", AnsiText(gj));
      row += Elem("gjhdqmc", codes.CountryOf(gj));
      row += "</kjgrsdsbgbMx>";
      // Restored on the complete row, just before it is handed over, after the other elements have
      // been converted.
      writer.Add(names_.RestoreNames(row));
      ProcessMessages();
    }
    // Asked before the count is compared, so a read that broke off is reported as the store's
    // failure and not as taxpayers missing from the register.
    if (Status read = rows.ReadThrough(); !read.ok()) {
      writer.Close();
      return StoreOutcome(method, read);
    }
    rows.Close();
    // A row whose taxpayer is not in the register has no line: the report
    // would not declare every row it counts.
    if (xh - 1 != count) {
      LogError(Format("[%s]申报明细%d条，其中%d条找不到纳税人信息。", method.c_str(), count, count - (xh - 1)));
      writer.Close();
      return Status::Error(kErrBusiness, kMsgAnomaly);
    }

    // The totals come from their own query and are not summed from the rows, which is one more
    // reason for the count check above.
    writer.Add(std::string("   </kjgrsdsbgbs>") + kCrLf + "   <kjgrsdsbgbHj>" + totalsText + "   </kjgrsdsbgbHj>" +
               kCrLf + "  </body>" + kCrLf + "  <bodyAffix>text</bodyAffix> </kjgrsdsbgbBzds>" + "</taxML>");
    writer.Close();
    // Registered after Close has succeeded, since Close throws when the last lines cannot be
    // written.
    businessFiles_.push_back(path);
    return Status::Ok();
  });
}

}  // namespace kq
