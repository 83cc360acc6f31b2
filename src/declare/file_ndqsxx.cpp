// File 3, the settlement details "TaxMLBd_WJRYNDQSXX_v1.0.xml": every
// summary of the month and category with its thirteen rows, as stored.
//
// The rows are read forward in one pass, each with its summary and taxpayer
// (summaries in the order of their WYID, wages rows by month, the bonus row
// last),
// and each summary's text goes to the file as soon as its rows are read, so
// memory does not grow with the month. Only free texts with characters
// outside ASCII pass through the ANSI code page; a taxpayer's name is
// written as it is (a protected name comes back unchanged either way).
#include <memory>
#include <unordered_map>

#include "kq/base/date_parse.h"
#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "src/declare/declare_manager.h"
#include "src/declare/declare_step.h"
#include "src/declare/taxml_text.h"
#include "src/frame/log.h"
#include "src/frame/operation.h"
#include "src/frame/progress.h"
#include "src/frame/services.h"

namespace kq {

namespace {

using enum DetailColumn::Index;

// The pieces of the files that come from dictionaries, looked up once per
// code and already as the ANSI code page leaves them.
class Codes {
 public:
  Codes()
      : documents_(QueryRef<IZZLXCodeDict>(ZZLXDict())), items_(SDXMDict()), modes_(FDFSDict()),
        donations_(DonationDict()), noDeduction_(items_->NoExpenseDeductionCode()) {}

  const std::string& Document(const std::string& zzlx) {
    return Once(documentOf_, zzlx, [&] { return documents_ ? documents_->BureauCode(zzlx) : std::string(); });
  }
  const std::string& Item(const std::string& sdxm) {
    return Once(itemOf_, sdxm, [&] { return items_->BureauCode(sdxm); });
  }
  bool NoDeduction(const std::string& sdxm) const { return !noDeduction_.empty() && sdxm == noDeduction_; }
  // The burden mode's bureau code and name, as elements.
  const std::string& Mode(const std::string& skfdfs) {
    return Once(modeOf_, skfdfs, [&] {
      return Elem("skfdfsDm", Escaped(modes_->BureauCode(skfdfs))) +
             Elem("skfdfsmc", Escaped(modes_->CodeToName(skfdfs)));
    });
  }
  const std::string& Donation(const std::string& jzbl) {
    return Once(donationOf_, jzbl, [&] { return Escaped(donations_->BureauCode(jzbl)); });
  }

 private:
  using Texts = std::unordered_map<std::string, std::string>;
  template <class Make>
  static const std::string& Once(Texts& texts, const std::string& code, Make make) {
    auto [it, added] = texts.try_emplace(code);
    if (added) it->second = AnsiText(make());
    return it->second;
  }

  Ref<IZZLXCodeDict> documents_;
  Ref<ISDXMCodeDict> items_;
  Ref<IFDFSCodeDict> modes_;
  Ref<IYXLZJZECodeDict> donations_;
  std::string noDeduction_;
  Texts documentOf_, itemOf_, modeOf_, donationOf_;
};

// The texts of the current row's cells as the file writes them.
class Cells {
 public:
  explicit Cells(SettlementRows& rows) : rows_(rows) {}
  std::string Text(int32_t c) { return rows_.Text(c); }
  // Free text as XML character data, as the ANSI code page leaves it.
  std::string Free(int32_t c) { return AnsiText(Escaped(Text(c))); }
  Currency Amount(int32_t c) { return rows_.Amount(c); }
  std::string Money(int32_t c) { return FormatAmount(Amount(c)); }
  std::string Days(int32_t c) { return OneDecimal(Amount(c)); }
  std::string Integer(int32_t c) { return std::to_string(rows_.Integer(c)); }

 private:
  SettlementRows& rows_;
};

// The head of a summary: its person and the three work places.
std::string SummaryHead(Cells& c, Codes& codes) {
  auto place = [&](int32_t unit, int32_t position, int32_t where) {
    return "<jwqkmx>" + Elem("jnwfwdw", c.Free(unit)) + Elem("jnwfwzw", c.Free(position)) +
           Elem("jnwfwdd", c.Free(where)) + "</jwqkmx>";
  };
  return "<wjryndqsFjxxlb>  <wjryxx>" + Elem("sfzjlxDm", codes.Document(c.Text(ZZLX))) +
         Elem("sfzjhm", c.Free(ZZHM)) + Elem("xm", Escaped(c.Text(XM))) + Elem("gjhdqszDm", AnsiText(c.Text(GJ))) +
         Elem("nsrId", c.Free(NSRID)) + Elem("sfgg", c.Integer(SFGG)) + Elem("zhns", c.Integer(ZHNS)) +
         "</wjryxx>" + kCrLf + "<jnwqklb>" + kCrLf + " " + place(JNWFWDW1, JNWFWZW1, JNWFWDD1) + kCrLf + " " +
         place(JNWFWDW2, JNWFWZW2, JNWFWDD2) + kCrLf + " " + place(JNWFWDW3, JNWFWZW3, JNWFWDD3) + "</jnwqklb>" +
         kCrLf;
}

std::string DetailLine(Cells& c, Codes& codes, const std::string& qsrq, const std::string& zzrq) {
  const std::string sdxm = c.Text(SDXM);
  std::string line;
  line.reserve(1600);
  line += "<wjryndqsMx>";
  line += Elem("kjywrId", c.Integer(KJYWRID));
  line += Elem("sbId", c.Free(WYID));
  line += Elem("sdyf", AnsiText(c.Text(SDYF)));
  line += Elem("mxsdyf", AnsiText(c.Text(MXSDYF)));
  line += Elem("qsrq", qsrq);
  line += Elem("zzrq", zzrq);
  line += Elem("sdxm", codes.Item(sdxm));
  line += Elem("bblb", AnsiText(c.Text(BBLB)));
  for (auto [name, col] : {std::pair{"jnjzts", JNJZTS}, {"jwgxts", JWGXTS}, {"jwgrxjts", JWGRXJTS},
                           {"jwpxts", JWPXTS}, {"qtts", QTTS}, {"jngzts", JNGZTS}, {"jwgzts", JWGZTS}})
    line += Elem(name, c.Days(col));
  for (auto [name, col] : {std::pair{"zfbt", ZFBT}, {"hsbt", HSBT}, {"xyf", XYF}, {"bqf", BQF}, {"ccbt", CCBT},
                           {"tqf", TQF}, {"yypxf", YYPXF}, {"znjyfbt", ZNJYFBT}, {"qtfy", QTFY},
                           {"jnsdjnzf", JNSDJNZF}, {"jnsdjwzf", JNSDJWZF}, {"jwsdjnzf", JWSDJNZF},
                           {"jwsdjwzf", JWSDJWZF}, {"jnsd", JNSD}, {"jwsd", JWSD}, {"sre", SRE_CJ},
                           {"dyhssre", SRE}, {"mssdje", MSSD}})
    line += Elem(name, c.Money(col));
  line += codes.Mode(c.Integer(SKFDFS));
  line += Elem("gzfdse", c.Money(GZFDSE));
  line += Elem("gzfdbl", c.Money(GZFDBL));
  line += Elem("sqkcxmhj", c.Money(SQKCXMHJ));
  line += Elem("jcfy", codes.NoDeduction(sdxm) ? std::string("0.00") : c.Money(FYKCBZ));
  line += Elem("sjjze", c.Money(SJJZE));
  line += Elem("jzbl", codes.Donation(c.Text(JZBL)));
  line += Elem("zykcdjze", c.Money(ZYKCJZE));
  line += Elem("wdkjze", c.Money(WDKJZE));
  line += Elem("ynssde", c.Money(YNSSDE));
  line += Elem("sl", FormatAmount(RateFraction(c.Amount(SL))));
  for (auto [name, col] : {std::pair{"sskcs", SSKCS}, {"msxmhj", MSXMHJ}, {"ynse", YNSE}, {"ykjse", YKJSE},
                           {"yzjse", YZJSE}, {"ybtse", YBTSE}})
    line += Elem(name, c.Money(col));
  line += Elem("jsgs", c.Integer(JSGS));
  line += "</wjryndqsMx>";
  return line;
}

// A stored date "yyyy-mm-dd" (or another form the host reads as a date) as
// the file writes it.
std::string StoredDate(const std::string& text) { return DateText(ParseDateTime(text)); }

}  // namespace

Status TJWRYNDSBDeclareManager::GenerateRptJSWJRNDSBXX(IJWRYNDSBDeclareInfo* info, IProgressView* progress) {
  const std::string method = "TJWRYNDSBDeclareManager.GenerateRptJSWJRNDSBXX";
  return RunStep(method, [&]() -> Status {
    const std::string path = SendFilePath("TaxMLBd_WJRYNDQSXX_v1.0.xml");
    std::unique_ptr<WritableFile> file;
    KQ_RETURN_IF_ERROR(Files().OpenWritable(path, false, &file));

    const std::string ns = TaxMLNamespace();
    const std::string head = Format("<kjywrId>%d</kjywrId><wyId>%s</wyId><bblb>%s</bblb><sdyf>%s</sdyf>",
                                    info->GetKJYWRID(), "", info->GetBBLB().c_str(), info->GetSDYF().c_str());
    std::string text = std::string(kXmlDeclaration) +
                       " <taxML xsi:type=\"kjbgbWjryndqsRequest\" xmlbh=\"String\" bbh=\"String\" "
                       "xmlmc=\"String\" xsi:schemaLocation=\"" + ns + " TaxMLBd_WJRYNDQSXX_v1.0.xsd\" xmlns=\"" +
                       ns + "\" xmlns:xsi=\"" + XsiNamespace() + "\"><kjbgbWjryndqsFjxx><head>" + head +
                       "</head><body>";

    const SettlementMonth month = SettlementOf(info);
    SettlementRows rows = SettlementRows::DetailRows(month);
    KQ_RETURN_IF_ERROR(StoreOutcome(method, rows.Open()));
    Codes codes;
    Cells cells(rows);
    const std::string bonusCode = SDXMDict()->BonusCode();
    // The summary being written: its wages rows go out as they are read,
    // its bonus row last.
    std::string summary, qsrq, zzrq, bonusLine;
    bool firstLine = true;
    // The summaries are the file's long part: they step the view's range.
    Ref<IProgressView> view = ProgressOrDefault(progress);
    StartSteps(view.get(), info->GetNSRC());
    int32_t summaries = 0;
    auto endSummary = [&] {
      if (summary.empty()) return;
      if (!bonusLine.empty()) text += (firstLine ? "" : kCrLf) + bonusLine;
      text += "</wjryndqsFjxxlb>";
    };
    for (; !rows.Eof(); rows.Next()) {
      const std::string wyid = cells.Text(WYID);
      if (wyid != summary) {
        endSummary();
        KQ_RETURN_IF_ERROR(file->Append(text));
        text = SummaryHead(cells, codes);
        summary = wyid;
        view->SetPosition(++summaries);
        qsrq = StoredDate(cells.Text(QSRQ));
        zzrq = StoredDate(cells.Text(ZZRQ));
        bonusLine.clear();
        firstLine = true;
      }
      std::string line = DetailLine(cells, codes, qsrq, zzrq);
      if (cells.Text(SDXM) == bonusCode && bonusLine.empty()) {
        bonusLine = std::move(line);
        continue;
      }
      if (!firstLine) text += kCrLf;
      text += line;
      firstLine = false;
      ProcessMessages();
    }
    KQ_RETURN_IF_ERROR(StoreOutcome(method, rows.ReadThrough()));
    rows.Close();
    // A summary whose taxpayer is not in the register has no entry: the
    // file would not declare every settlement of the month.
    MonthTotals stored;
    KQ_RETURN_IF_ERROR(StoreOutcome(method, ReadMonthTotals(month, &stored)));
    if (summaries != stored.summaries) {
      LogError(Format("[%s]年度清算数据%d条，其中%d条找不到纳税人信息。", method.c_str(), stored.summaries,
                      stored.summaries - summaries));
      return Status::Error(kErrBusiness, kMsgAnomaly);
    }
    endSummary();
    text += "</body></kjbgbWjryndqsFjxx></taxML>";
    KQ_RETURN_IF_ERROR(file->Append(text));
    KQ_RETURN_IF_ERROR(file->Close());
    businessFiles_.push_back(path);
    return Status::Ok();
  });
}

}  // namespace kq
