#include "host/csv_import.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>

#include "host/csv_reader.h"
#include "host/db_rows.h"
#include "host/dictionaries.h"
#include "host/file_stream.h"
#include "host/host_access.h"
#include "host/import_columns.h"
#include "host/import_keys.h"
#include "host/sqlite_db.h"
#include "kq/base/format.h"
#include "kq/base/format_sql.h"
#include "kq/base/prop_value.h"
#include "kq/errors.h"

namespace kq::host {
namespace {

constexpr const char* kTaxpayerAgent = "SELECT KJYWRID FROM NSRJCXXZB WHERE NSRID = ?1";

// A column of the file: the property it fills.
struct Column {
  int32_t prop;
  std::string name;  // the property's own name
  PropKind kind;
  bool required;
  bool checked;        // its values are checked codes or months
  PropValue fallback;  // what an empty field takes: a new row's value
  std::string passed;  // the text of a checked column that passed last (most rows repeat it)
};

// Blanks, tabs and line breaks: what a field is trimmed of.
struct BlankTable {
  bool blank[256] = {};
  constexpr BlankTable() { blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true; }
  bool operator()(char c) const { return blank[static_cast<unsigned char>(c)]; }
};
constexpr BlankTable kBlank;

// Without blanks at both ends; most fields have none.
[[gnu::always_inline]] inline std::string_view Trimmed(std::string_view s) {
  if (s.empty() || (!kBlank(s.front()) && !kBlank(s.back()))) [[likely]]
    return s;
  while (!s.empty() && kBlank(s.back())) s.remove_suffix(1);
  while (!s.empty() && kBlank(s.front())) s.remove_prefix(1);
  return s;
}

// v becomes the text, in the string it holds where it holds one.
void AssignText(PropValue& v, std::string_view text) {
  if (auto* s = std::get_if<std::string>(&v)) s->assign(text);
  else v = std::string(text);
}

// A number without sign, exponent or separators and with at most `scale`
// decimals ("4800", "5500.25"), as raw units of 10^-scale. Such a text means
// the same to every numeric property, so it skips the general conversion.
bool PlainNumber(std::string_view s, int scale, int64_t& out) {
  static constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000};
  const size_t maxWhole = scale ? 14 : 9;
  const char* p = s.data();
  const char* const end = p + s.size();
  uint64_t v = 0;
  unsigned d;
  while (p < end && (d = static_cast<unsigned char>(*p) - '0') <= 9) v = v * 10 + d, ++p;
  const size_t whole = static_cast<size_t>(p - s.data());
  if (whole == 0 || whole > maxWhole) return false;
  int decimals = 0;
  if (p < end && *p == '.' && scale > 0) {
    for (++p; p < end && decimals < scale && (d = static_cast<unsigned char>(*p) - '0') <= 9; ++p, ++decimals)
      v = v * 10 + d;
  }
  if (p != end) return false;
  out = static_cast<int64_t>(v) * kPow10[scale - decimals];
  return true;
}

// A date written "yyyy-mm-dd" from 1900 on, as it is stored.
bool CanonicalDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  int v[3] = {0, 0, 0};
  for (size_t i = 0, part = 0; i < s.size(); ++i) {
    if (s[i] == '-') {
      ++part;
    } else if (s[i] >= '0' && s[i] <= '9') {
      v[part] = v[part] * 10 + (s[i] - '0');
    } else {
      return false;
    }
  }
  return v[0] >= 1900 && v[1] >= 1 && v[1] <= 12 && v[2] >= 1 && v[2] <= DaysInMonth(v[0], v[1]);
}

// The host's database as the SQLite connection it is.
SqliteDB& HostSqlite() {
  auto* db = dynamic_cast<SqliteDB*>(HostDB().get());
  if (!db) throw Error("主机数据库不是SQLite数据库。");
  return *db;
}

// Reads a file row by row: each row is checked and a good one stored at
// once, inside one transaction that is committed when no row had an issue
// and rolled back otherwise.
class Importer {
 public:
  Importer(ImportKind kind, const HostDictionaries& dicts, int32_t agent, SqliteDB& db)
      : columns_(kind, dicts, agent), agent_(agent), db_(db), keys_(db, columns_.Table(), KeyColumns()),
        rowRef_(columns_.NewRow()), row_(*rowRef_->GetObject()), nsrid_(Props().IndexOf("NSRID")) {
    for (int32_t p = 0; p < Props().Count(); ++p) {
      values_.push_back(Stored(p));
      kinds_.push_back(Props()[p].kind);
    }
    bound_.assign(values_.size(), 0);
    boundBits_.assign(values_.size(), 0);
    for (const std::string& name : KeyColumns()) key_.push_back(&std::get<std::string>(values_[Props().IndexOf(name)]));
  }

  ImportResult Run(CsvReader& reader);

 private:
  const PropList& Props() const { return columns_.Props(); }
  // The columns of the table's key, all of them texts.
  std::vector<std::string> KeyColumns() const {
    std::vector<std::string> names;
    for (int32_t p = 0; p < Props().Count(); ++p)
      if (columns_.Identifies(Props()[p].name)) names.push_back(Props()[p].name);
    return names;
  }
  bool IsDate(int32_t prop) const {
    const PropKind k = Props()[prop].kind;
    return k == PropKind::Date || k == PropKind::DateTime || k == PropKind::Time;
  }
  // row_'s value of a property as values_ keeps it: dates as their stored text.
  PropValue Stored(int32_t prop) const { return IsDate(prop) ? StoredText(row_, prop) : row_.GetPropValue(prop); }
  void Issue(int line, const std::string& field, const std::string& reason) {
    result_.issues.push_back({line, field, reason});
  }
  // A statement failed: the import stops with the database's reason.
  void Failed(int line, const std::string& error) {
    Issue(line, "", "保存失败：" + error);
    failed_ = true;
  }
  void Failed(int line) { Failed(line, sqlite3_errmsg(db_.Handle())); }
  sqlite3_stmt* Statement(const std::string& sql, int line);

  void ReadHeader(const CsvFields& header);
  std::string UpsertSQL() const;
  bool Begin();
  void ReadRow(const CsvFields& rec);
  bool CheckValues(const CsvFields& rec);
  void Convert(const Column& col, std::string_view text);
  bool SumIncome(int line);
  void CheckTaxpayer(int line, const std::string& nsrid);
  bool Bind(int32_t prop);
  bool Store(int line, bool& changed);
  bool Count(int64_t& n);
  void Finish();

  ImportColumns columns_;
  int32_t agent_;
  SqliteDB& db_;
  ImportKeys keys_;
  // The statements run for every row, from the connection's cache.
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* lookUp_ = nullptr;
  Ref<IBusinessObject> rowRef_;
  TBusinessObject& row_;           // converts what PlainNumber does not take
  std::vector<PropValue> values_;  // the row being read, by property (a date as its stored text)
  std::vector<PropKind> kinds_;    // of the properties
  // The numbers bound to the upsert, by property: bound_ says which.
  std::vector<uint8_t> bound_;
  std::vector<uint64_t> boundBits_;
  int32_t nsrid_;                  // its property
  std::vector<const std::string*> key_;  // the row's values of the key columns, in values_
  std::vector<Column> fileColumns_;
  std::vector<int32_t> rowProps_;       // the properties bound anew for every row
  std::vector<int32_t> incomeParts_;    // of a return
  int32_t sre_ = -1;                    // SRE's property, of a return
  int32_t sreColumn_ = -1;              // SRE's column in the file, -1 none
  bool sreGiven_ = false;               // the current row gives SRE
  std::string upsert_;
  std::string lastNsrid_;               // the taxpayer looked up last, and its agent
  int64_t lastAgent_ = -1;              // -1: not in the register
  bool looked_ = false;
  bool inTransaction_ = false;
  bool failed_ = false;
  int64_t countBefore_ = 0;
  int stored_ = 0;
  ImportResult result_;
};

void Importer::ReadHeader(const CsvFields& header) {
  std::set<std::string> given;
  for (std::string_view field : header.fields) {
    const std::string name(Trimmed(field));
    const int32_t p = columns_.ColumnOf(name);
    if (p < 0) {
      Issue(header.line, name, "未知的列。");
      continue;
    }
    const std::string& own = Props()[p].name;
    if (!given.insert(own).second) Issue(header.line, own, "列重复。");
    fileColumns_.push_back({p, own, Props()[p].kind, columns_.Required(own), columns_.Checked(own), values_[p], {}});
  }
  for (int32_t p = 0; p < Props().Count(); ++p)
    if (columns_.Required(Props()[p].name) && !given.count(Props()[p].name))
      Issue(header.line, Props()[p].name, "缺少必填列。");
  if (!result_.ok()) return;

  for (size_t j = 0; j < fileColumns_.size(); ++j) rowProps_.push_back(fileColumns_[j].prop);
  if (!columns_.Taxpayers()) {
    sre_ = Props().IndexOf("SRE");
    for (const char* part : kIncomeParts) incomeParts_.push_back(Props().IndexOf(part));
    for (size_t j = 0; j < fileColumns_.size(); ++j)
      if (fileColumns_[j].prop == sre_) sreColumn_ = static_cast<int32_t>(j);
    if (sreColumn_ < 0) rowProps_.push_back(sre_);  // the sum, row by row
  }
  upsert_ = UpsertSQL();
}

// "INSERT INTO table (every column) VALUES (?1, ...) ON CONFLICT(key) DO
// UPDATE SET" the file's columns but the key. The income of a return that
// does not give it is the sum of its parts as they are stored after the
// import: the file's where it gives them, the stored ones elsewhere.
std::string Importer::UpsertSQL() const {
  std::string columns, values;
  for (int32_t i = 0; i < Props().Count(); ++i) {
    columns += FormatSQL(i ? ", %s" : "%s", {Props()[i].name});
    values += FormatSQL(i ? ", ?%d" : "?%d", {i + 1});
  }
  std::vector<std::string> update;
  bool partGiven = false;
  std::string sum;
  if (!columns_.Taxpayers()) {
    for (int32_t part : incomeParts_) {
      bool inFile = false;
      for (const Column& c : fileColumns_) inFile = inFile || c.prop == part;
      partGiven = partGiven || inFile;
      sum += FormatSQL(sum.empty() ? "%s%s" : " + %s%s", {inFile ? "excluded." : "", Props()[part].name});
    }
  }
  for (const Column& c : fileColumns_) {
    if (columns_.Identifies(c.name)) continue;
    if (c.prop == sre_)
      update.push_back(FormatSQL("SRE = CASE WHEN ?%d THEN %s ELSE excluded.SRE END", {Props().Count() + 1, sum}));
    else
      update.push_back(FormatSQL("%s = excluded.%s", {c.name, c.name}));
  }
  if (sreColumn_ < 0 && partGiven) update.push_back("SRE = " + sum);
  std::string action = "NOTHING";
  for (size_t k = 0; k < update.size(); ++k) action = (k ? action + ", " : "UPDATE SET ") + update[k];
  if (columns_.Taxpayers() && !update.empty()) action += " WHERE KJYWRID = excluded.KJYWRID";
  return FormatSQL("INSERT INTO %s (%s) VALUES (%s) ON CONFLICT(%s) DO %s",
                   {columns_.Table(), columns, values, columns_.Key(), action});
}

sqlite3_stmt* Importer::Statement(const std::string& sql, int line) {
  std::string error;
  sqlite3_stmt* stmt = db_.Statements().Prepare(sql, error);
  if (!stmt) {
    Issue(line, "", "保存失败：" + error);
    failed_ = true;
  }
  return stmt;
}

bool Importer::Count(int64_t& n) {
  sqlite3_stmt* stmt = Statement(FormatSQL("SELECT COUNT(*) FROM %s", {columns_.Table()}), 0);
  if (!stmt) return false;
  const bool ok = sqlite3_step(stmt) == SQLITE_ROW;
  if (ok) n = sqlite3_column_int64(stmt, 0);
  else Failed(0);
  sqlite3_reset(stmt);
  return ok;
}

bool Importer::Begin() {
  if (!db_.BeginTrans()) {
    Issue(0, "", "无法开始数据库事务：" + std::string(sqlite3_errmsg(db_.Handle())));
    return false;
  }
  inTransaction_ = true;
  if (std::string error; !keys_.Begin(error)) {
    Failed(0, error);
    return false;
  }
  upsertStmt_ = Statement(upsert_, 0);
  if (!columns_.Taxpayers()) lookUp_ = Statement(kTaxpayerAgent, 0);
  if (!upsertStmt_ || (!columns_.Taxpayers() && !lookUp_) || !Count(countBefore_)) return false;
  // The columns the file does not give hold a new row's values in every row.
  std::vector<bool> perRow(static_cast<size_t>(Props().Count()), false);
  for (int32_t p : rowProps_) perRow[static_cast<size_t>(p)] = true;
  for (int32_t p = 0; p < Props().Count(); ++p)
    if (!perRow[static_cast<size_t>(p)] && !Bind(p)) return false;
  return true;
}

bool Importer::CheckValues(const CsvFields& rec) {
  if (rec.fields.size() != fileColumns_.size()) {
    Issue(rec.line, "", Format("有%zu个字段，标题行有%zu列。", rec.fields.size(), fileColumns_.size()));
    return false;
  }
  bool ok = true;
  sreGiven_ = false;
  const std::string_view* field = rec.fields.data();
  for (Column& col : fileColumns_) {
    const std::string_view value = Trimmed(*field++);
    if (value.empty()) {
      if (col.required) {
        Issue(rec.line, col.name, "必填字段为空。");
        ok = false;
      }
      values_[col.prop] = col.fallback;
      continue;
    }
    try {
      Convert(col, value);
    } catch (const std::exception& e) {
      Issue(rec.line, col.name, e.what());
      ok = false;
      continue;
    }
    // The same text takes the same value, which passes again.
    if (col.checked && value != col.passed) {
      const std::string problem = columns_.Problem(col.name, PropValueText(values_[col.prop]));
      if (problem.empty()) {
        col.passed = value;
      } else {
        Issue(rec.line, col.name, problem);
        ok = false;
      }
    }
    if (col.prop == sre_) sreGiven_ = true;
  }
  if (ok && sre_ >= 0 && !sreGiven_) ok = SumIncome(rec.line);
  return ok;
}

void Importer::Convert(const Column& col, std::string_view text) {
  PropValue& v = values_[col.prop];
  int64_t n;
  switch (col.kind) {
    case PropKind::Text:
      return AssignText(v, text);
    case PropKind::Currency:
      if (PlainNumber(text, 4, n)) return void(v = Currency::FromRaw(n));
      break;
    case PropKind::Integer:
    case PropKind::Int64:
      if (PlainNumber(text, 0, n)) return void(v = n);
      break;
    case PropKind::Boolean:
      if (text == "0" || text == "1") return void(v = int64_t{text[0] - '0'});
      break;
    case PropKind::Date:
      if (CanonicalDate(text)) return AssignText(v, text);
      break;
    default:
      break;
  }
  row_.SetPropTextAt(col.prop, std::string(text));  // raises with the property's message
  v = Stored(col.prop);
}

bool Importer::SumIncome(int line) {
  int64_t sum = 0;
  for (int32_t part : incomeParts_) {
    if (__builtin_add_overflow(sum, std::get<Currency>(values_[part]).raw, &sum)) {
      Issue(line, "SRE", "各项收入之和超出金额的范围。");
      return false;
    }
  }
  values_[sre_] = Currency::FromRaw(sum);
  return true;
}

void Importer::CheckTaxpayer(int line, const std::string& nsrid) {
  if (!looked_ || nsrid != lastNsrid_) {
    looked_ = false;
    int rc = sqlite3_bind_text(lookUp_, 1, nsrid.data(), static_cast<int>(nsrid.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = sqlite3_step(lookUp_);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
      lastAgent_ = rc == SQLITE_ROW ? sqlite3_column_int64(lookUp_, 0) : -1;
      lastNsrid_ = nsrid;
      looked_ = true;
    }
    sqlite3_reset(lookUp_);
    if (!looked_) return Failed(line);
  }
  if (lastAgent_ != agent_) Issue(line, "NSRID", Format("当前扣缴义务人没有纳税人%s。", nsrid.c_str()));
}

// Binds the row's value of a property to the upsert as the column stores
// it. A number the statement holds from the row before is left bound (a
// binding lasts until it is replaced). Texts stay where they are until the
// statement has run: values_ changes only when the next row is read.
bool Importer::Bind(int32_t prop) {
  const PropValue& v = values_[prop];
  const size_t at = static_cast<size_t>(prop);
  const int index = prop + 1;
  uint64_t bits = 0;
  int rc;
  switch (kinds_[at]) {
    case PropKind::Currency:
      bits = static_cast<uint64_t>(std::get<Currency>(v).raw);
      if (bound_[at] && boundBits_[at] == bits) return true;
      rc = sqlite3_bind_double(upsertStmt_, index, std::get<Currency>(v).ToDouble());
      break;
    case PropKind::Float:
      std::memcpy(&bits, &std::get<double>(v), sizeof bits);
      if (bound_[at] && boundBits_[at] == bits) return true;
      rc = sqlite3_bind_double(upsertStmt_, index, std::get<double>(v));
      break;
    case PropKind::Integer:
    case PropKind::Int64:
    case PropKind::Boolean:
    case PropKind::Tristate:
    case PropKind::Enum:
      bits = static_cast<uint64_t>(std::get<int64_t>(v));
      if (bound_[at] && boundBits_[at] == bits) return true;
      rc = sqlite3_bind_int64(upsertStmt_, index, std::get<int64_t>(v));
      break;
    case PropKind::Text:
    default: {  // and dates as their stored text
      const std::string& s = std::get<std::string>(v);
      bound_[at] = false;
      if (sqlite3_bind_text(upsertStmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_STATIC) == SQLITE_OK)
        return true;
      Failed(0);
      return false;
    }
  }
  bound_[at] = rc == SQLITE_OK;
  boundBits_[at] = bits;
  if (rc != SQLITE_OK) Failed(0);
  return rc == SQLITE_OK;
}

// Runs the upsert of the row; changed: it added or replaced a row (a
// register row is replaced only when it is the agent's own).
bool Importer::Store(int line, bool& changed) {
  for (int32_t p : rowProps_)
    if (!Bind(p)) return false;
  if (sreColumn_ >= 0 && sqlite3_bind_int(upsertStmt_, Props().Count() + 1, sreGiven_ ? 0 : 1) != SQLITE_OK) {
    Failed(line);
    return false;
  }
  keys_.BeforeStore();
  const bool done = sqlite3_step(upsertStmt_) == SQLITE_DONE;
  if (!done) Failed(line);  // the database's text, before the reset
  changed = done && sqlite3_changes(db_.Handle()) > 0;
  sqlite3_reset(upsertStmt_);
  return done;
}

void Importer::ReadRow(const CsvFields& rec) {
  if (!CheckValues(rec)) return;
  const size_t before = result_.issues.size();
  const std::string& nsrid = std::get<std::string>(values_[nsrid_]);
  // Another agent's taxpayer in a register file shows when it is stored.
  if (!columns_.Taxpayers()) CheckTaxpayer(rec.line, nsrid);
  if (failed_) return;
  // Stored also after an earlier row's issue (the file is rolled back
  // then), so the rest of the file is checked as it would be stored. A row
  // given twice shows once it is stored: its issue rolls the file back.
  std::string error;
  bool changed = false;
  int first;
  if (result_.issues.size() != before) {
    first = keys_.NotStored(rec.line, key_, error);
  } else {
    if (!Store(rec.line, changed)) return;
    first = keys_.Stored(rec.line, key_, changed, error);
  }
  if (first < 0) return Failed(rec.line, error);
  if (first > 0) return Issue(rec.line, "NSRID", Format("与第%d行重复。", first));
  if (result_.issues.size() != before) return;
  if (columns_.Taxpayers() && !changed)
    return Issue(rec.line, "NSRID", Format("纳税人%s属于其他扣缴义务人。", nsrid.c_str()));
  ++stored_;
}

void Importer::Finish() {
  if (!inTransaction_) return;
  int64_t countAfter = 0;
  bool ok = result_.ok() && Count(countAfter);
  // The cached statements outlive the import: none may point into values_.
  if (upsertStmt_) sqlite3_clear_bindings(upsertStmt_);
  if (lookUp_) sqlite3_clear_bindings(lookUp_);
  keys_.Release();
  std::string error;
  if (ok && !keys_.End(error)) {
    Issue(0, "", "保存失败：" + error);
    ok = false;
  }
  if (ok && db_.Commit()) {
    result_.stored = stored_;
    result_.added = static_cast<int>(countAfter - countBefore_);
    result_.replaced = stored_ - result_.added;
    return;
  }
  if (ok) Issue(0, "", "提交数据库事务失败：" + std::string(sqlite3_errmsg(db_.Handle())));
  if (!db_.Rollback()) Issue(0, "", "回滚数据库事务失败：" + std::string(sqlite3_errmsg(db_.Handle())));
}

ImportResult Importer::Run(CsvReader& reader) {
  CsvFields rec;
  try {
    if (!reader.Next(rec)) {
      Issue(1, "", "缺少标题行。");
      return result_;
    }
    ReadHeader(rec);
    if (result_.ok() && Begin())
      while (!failed_ && reader.Next(rec)) ReadRow(rec);
  } catch (const CsvError& e) {
    Issue(e.line, "", e.what());
  }
  Finish();
  return result_;
}

ImportResult Refused(const std::string& reason) {
  ImportResult r;
  r.issues.push_back({0, "", reason});
  return r;
}

ImportResult Import(ImportKind kind, std::istream& in, const ImportOptions& options) {
  try {
    std::shared_ptr<const HostDictionaries> dicts = CurrentDictionaries();
    CsvReader reader(in, CsvOptions{.encoding = options.encoding});
    SqliteDB& db = HostSqlite();
    const auto use = db.Use();  // the import steps its statements itself
    return Importer(kind, *dicts, CurrentAgentId(), db).Run(reader);
  } catch (const std::exception& e) {  // no dictionaries, no database
    return Refused(e.what());
  }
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

ImportResult ImportCsvText(ImportKind kind, const std::string& text, const ImportOptions& options) {
  std::istringstream in(text);
  return Import(kind, in, options);
}

ImportResult ImportCsvFile(ImportKind kind, const std::string& path, const ImportOptions& options) {
  std::unique_ptr<FileStreamBuf> buf;
  if (const Status opened = FileStreamBuf::Open(path, &buf); !opened.ok())
    return Refused(Format("无法读取文件%s：%s", path.c_str(), opened.text().c_str()));
  std::istream in(buf.get());
  ImportResult result = Import(kind, in, options);
  // A read that failed stopped the import before anything was stored (the
  // rows read so far are rolled back with the rest); say why in place of
  // where the text broke off.
  if (!buf->Failure().ok() && !result.ok())
    return Refused(Format("读取文件%s时出错：%s", path.c_str(), buf->Failure().text().c_str()));
  return result;
}

std::string ImportColumnsHelp(ImportKind kind) {
  try {
    return ImportColumns(kind, *CurrentDictionaries(), 0).Help();
  } catch (const std::exception& e) {
    return std::string("The columns cannot be listed: ") + e.what() + "\n";
  }
}

}  // namespace kq::host
