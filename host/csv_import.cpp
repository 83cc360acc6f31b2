#include "host/csv_import.h"

#include <map>
#include <set>

#include "host/csv_reader.h"
#include "host/data_files.h"
#include "host/db_rows.h"
#include "host/dictionaries.h"
#include "host/host_access.h"
#include "host/nsr_item.h"
#include "host/report_service.h"
#include "kq/base/format.h"
#include "kq/base/month.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

// A column of the file: the property it fills.
struct Column {
  int32_t prop;
  std::string name;  // the property's own name
};

// What a kind of file fills and how its rows are checked.
class Importer {
 public:
  Importer(ImportKind kind, const HostDictionaries& dicts, int32_t agent)
      : kind_(kind), dicts_(dicts), agent_(agent), service_(MakeRef<ReportService>(
                                                      kind == ImportKind::Bonus ? ReturnKind::Bonus : ReturnKind::Wage)) {}

  ImportResult Run(const std::string& text);

 private:
  bool Taxpayers() const { return kind_ == ImportKind::Taxpayers; }
  const PropList& Props() const { return Taxpayers() ? TNsrItem::ClassProps() : TTaxItem::ClassProps(); }
  std::vector<std::string> Required() const {
    if (Taxpayers()) return {"NSRID", "XM", "ZZLX", "ZZHM", "GJ"};
    return {"NSRID", "SDYF"};
  }
  const char* Table() const { return Taxpayers() ? "NSRJCXXZB" : service_->Table(); }
  const char* Key() const { return Taxpayers() ? "NSRID" : kReturnTableKey; }
  bool IsKeyColumn(const std::string& name) const {
    return name == "NSRID" || (!Taxpayers() && (name == "SDYF" || name == "SDXM"));
  }

  void Issue(int line, const std::string& field, const std::string& reason) {
    result_.issues.push_back({line, field, reason});
  }
  void ReadHeader(const CsvRecord& header);
  void ReadRegister();
  Ref<IBusinessObject> NewRow() const;
  // Checks a row and returns its object, or null after recording its issues.
  Ref<IBusinessObject> ReadRow(const CsvRecord& rec);
  // What is wrong with a value its property took: a code that is not in its
  // dictionary, a month that is no "yyyymm", the bonus in the wage returns.
  std::string CodeProblem(const std::string& name, const std::string& value) const;
  void Store(const std::vector<std::pair<int, Ref<IBusinessObject>>>& rows);

  ImportKind kind_;
  const HostDictionaries& dicts_;
  int32_t agent_;
  Ref<ReportService> service_;
  std::vector<Column> columns_;
  std::map<std::string, int32_t> registered_;  // NSRID -> KJYWRID
  std::map<std::string, int> seen_;            // key of a row -> its line
  ImportResult result_;
};

void Importer::ReadHeader(const CsvRecord& header) {
  std::set<std::string> given;
  for (const std::string& raw : header.fields) {
    const std::string name = Trim(raw);
    const int32_t p = Props().IndexOf(name);
    if (name.empty() || p < 0 || Props()[p].name == "KJYWRID") {  // the agent is the current one
      Issue(header.line, name, "未知的列。");
      continue;
    }
    const std::string& own = Props()[p].name;
    if (!given.insert(own).second) Issue(header.line, own, "列重复。");
    columns_.push_back({p, own});
  }
  for (const std::string& name : Required())
    if (!given.count(name)) Issue(header.line, name, "缺少必填列。");
}

void Importer::ReadRegister() {
  Ref<IDBQuery> q = OpenQuery(*HostDB(), "SELECT NSRID, KJYWRID FROM NSRJCXXZB");
  for (; !q->Eof(); q->Next())
    registered_[q->Fields()->FieldByIndex(0)->AsString()] = q->Fields()->FieldByIndex(1)->AsInteger();
}

Ref<IBusinessObject> Importer::NewRow() const {
  if (Taxpayers()) {
    Ref<TNsrItem> item = MakeRef<TNsrItem>();
    item->SetPropTextNamed("KJYWRID", std::to_string(agent_));
    return Ref<IBusinessObject>(item.get());
  }
  return Ref<IBusinessObject>(service_->MakeItem(service_->ItemCode(dicts_), dicts_, agent_).get());
}

std::string Importer::CodeProblem(const std::string& name, const std::string& value) const {
  auto check = [&](const CodeTable& table, const char* what) {
    return table.HasCode(value) ? std::string() : Format("%s不是有效的%s代码。", value.c_str(), what);
  };
  if (Taxpayers()) {
    if (name == "ZZLX") return check(dicts_.documentTypes, "证件类型");
    if (name == "GJ") return check(dicts_.countries, "国家或地区");
    return {};
  }
  if (name == "SDXM") {
    if (value != service_->ItemCode(dicts_))
      return Format("%s不是本报表的所得项目，应为%s。", value.c_str(), service_->ItemCode(dicts_).c_str());
    return {};
  }
  if (name == "SKFDFS") return check(dicts_.burdenModes, "税款负担方式");
  if (name == "YXLZJZBL") return check(dicts_.donationKinds, "捐赠扣除方式");
  if (name == "SYGS") return check(dicts_.formulaKinds, "计算公式");
  if (name == "SDYF" && !Month::Parse(value))
    return Format("%s不是yyyymm格式的月份。", value.c_str());
  return {};
}

Ref<IBusinessObject> Importer::ReadRow(const CsvRecord& rec) {
  const size_t before = result_.issues.size();
  if (rec.fields.size() != columns_.size()) {
    Issue(rec.line, "", Format("有%zu个字段，标题行有%zu列。", rec.fields.size(), columns_.size()));
    return {};
  }
  Ref<IBusinessObject> rowRef = NewRow();
  TBusinessObject* row = rowRef->GetObject();
  const std::vector<std::string> required = Required();
  for (size_t j = 0; j < columns_.size(); ++j) {
    const Column& col = columns_[j];
    const std::string value = Trim(rec.fields[j]);
    if (value.empty()) {
      for (const std::string& r : required)
        if (r == col.name) Issue(rec.line, col.name, "必填字段为空。");
      continue;
    }
    try {
      row->SetPropTextAt(col.prop, value);
    } catch (const std::exception& e) {
      Issue(rec.line, col.name, e.what());
      continue;
    }
    const std::string problem = CodeProblem(col.name, row->PropTextByName(col.name));
    if (!problem.empty()) Issue(rec.line, col.name, problem);
  }
  if (result_.issues.size() != before) return {};

  const std::string nsrid = row->PropTextByName("NSRID");
  auto known = registered_.find(nsrid);
  if (Taxpayers()) {
    if (known != registered_.end() && known->second != agent_)
      Issue(rec.line, "NSRID", Format("纳税人%s属于其他扣缴义务人。", nsrid.c_str()));
  } else if (known == registered_.end() || known->second != agent_) {
    Issue(rec.line, "NSRID", Format("当前扣缴义务人没有纳税人%s。", nsrid.c_str()));
  }
  const std::string key = Taxpayers() ? nsrid : nsrid + "_" + row->PropTextByName("SDXM") + "_" + row->PropTextByName("SDYF");
  auto [at, fresh] = seen_.emplace(key, rec.line);
  if (!fresh) Issue(rec.line, "NSRID", Format("与第%d行重复。", at->second));
  return result_.issues.size() == before ? rowRef : Ref<IBusinessObject>();
}

void Importer::Store(const std::vector<std::pair<int, Ref<IBusinessObject>>>& rows) {
  std::vector<int32_t> update;
  for (const Column& col : columns_)
    if (!IsKeyColumn(col.name)) update.push_back(col.prop);
  Ref<IDBMechanism> db = HostDB();
  if (!db->BeginTrans()) {
    Issue(0, "", "无法开始数据库事务。");
    return;
  }
  for (const auto& [line, row] : rows) {
    Ref<IDBCommand> c = db->NewCommand(false);
    if (!c || !c->ExecuteSQL(UpsertSQL(Table(), *row->GetObject(), Key(), update))) {
      const std::string error = c ? c->LastErrorText() : std::string("无法创建数据库命令。");
      db->Rollback();
      Issue(line, "", "保存失败：" + error);
      return;
    }
  }
  if (!db->Commit()) {
    db->Rollback();
    Issue(0, "", "提交数据库事务失败。");
    return;
  }
  result_.stored = static_cast<int>(rows.size());
}

ImportResult Importer::Run(const std::string& text) {
  std::vector<CsvRecord> records;
  try {
    records = ParseCsv(text);
  } catch (const CsvError& e) {
    Issue(e.line, "", e.what());
    return result_;
  }
  if (records.empty()) {
    Issue(1, "", "缺少标题行。");
    return result_;
  }
  ReadHeader(records.front());
  if (!result_.ok()) return result_;
  ReadRegister();
  std::vector<std::pair<int, Ref<IBusinessObject>>> rows;
  for (size_t r = 1; r < records.size(); ++r)
    if (Ref<IBusinessObject> row = ReadRow(records[r])) rows.emplace_back(records[r].line, row);
  if (result_.ok()) Store(rows);
  return result_;
}

}  // namespace

bool ParseImportKind(const std::string& word, ImportKind& kind) {
  if (word == "taxpayers") kind = ImportKind::Taxpayers;
  else if (word == "wages") kind = ImportKind::Wages;
  else if (word == "bonus") kind = ImportKind::Bonus;
  else return false;
  return true;
}

std::string ImportResult::Report(const std::string& file) const {
  std::string out;
  for (const ImportIssue& i : issues) {
    std::string where = file;
    if (i.line > 0) where += Format("第%d行", i.line);
    if (!i.field.empty()) where += "，" + i.field;
    out += where + "：" + i.reason + "\n";
  }
  return out;
}

ImportResult ImportCsvText(ImportKind kind, const std::string& text) {
  try {
    std::shared_ptr<const HostDictionaries> dicts = CurrentDictionaries();
    return Importer(kind, *dicts, CurrentAgentId()).Run(text);
  } catch (const std::exception& e) {  // no dictionaries, no database, no register table
    ImportResult r;
    r.issues.push_back({0, "", e.what()});
    return r;
  }
}

ImportResult ImportCsvFile(ImportKind kind, const std::string& path) {
  std::string text;
  try {
    text = ReadTextFile(path);
  } catch (const Error& e) {
    ImportResult r;
    r.issues.push_back({0, "", e.what()});
    return r;
  }
  return ImportCsvText(kind, text);
}

}  // namespace kq::host
