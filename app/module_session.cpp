/*
 * Holds what one command needs of the host and the service module. Start checks the paths and
 * opens the host; it must succeed before the accessors are used, since they dereference host_
 * without a test. The module is loaded when a manager is first asked for, and the managers are
 * cached until the session ends. Failures met once the host exists are mostly logged, shown and
 * kept in status_ by Failed or ListFailed, so a null manager means that the status is already set.
 * CommandTransaction reports through the same session and must not outlive it.
 */
#include "app/module_session.h"

#include <filesystem>
#include <string_view>

#include "app/output.h"
#include "app/progress_bar.h"
#include "host/host.h"
#include "host/schema.h"
#include "host/text_encoding.h"
#include "kq/base/file_system.h"
#include "kq/base/month.h"
#include "platform/codepage.h"

#ifndef KQ_MODULE_PATH
// Taken when the build defines no path: a bare file name, without a folder.
#define KQ_MODULE_PATH "libkqJWRYNDSBMgr.so"
#endif

namespace kq::app {

namespace {

host::HostConfig HostConfigFor(const GlobalOptions& options) {
  host::HostConfig config;
  config.dbPath = options.db;
  config.workDir = options.work;
  config.currentMonth = options.month;
  config.logEnabled = options.log;
  // An empty KQ_DATA is ignored, which leaves the data folder that HostConfig starts with.
  if (const char* data = std::getenv("KQ_DATA"); data && *data) config.dataDir = data;
  return config;
}

}  // namespace

ModuleSession::ModuleSession(GlobalOptions options, std::string command, DatabaseUse use)
    : options_(std::move(options)), command_(std::move(command)), use_(use) {
  // Replaces whatever --db said, so a command of this kind leaves a named database file alone.
  if (use_ == DatabaseUse::Memory) options_.db = ":memory:";
}

// The order matters: the managers' code lies in the module, so their references must be released
// before it is unloaded, and the host the module was loaded with goes last.
ModuleSession::~ModuleSession() {
  taxManager_ = {};
  declareManager_ = {};
  payManager_ = {};
  module_.Unload();
  host_.reset();
}

// Returns kExitOk or the exit status of a failure already reported. The path checks come before
// the host is made, so a wrong path stops the command before anything is opened.
int ModuleSession::Start() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (use_ != DatabaseUse::Memory) {
    // Names that cannot be what they are given as: nothing is made of them.
    if (fs::is_directory(options_.db, ec))
      return status_ = UsageError(command_, "--db " + options_.db + " is a folder, not a database file");
    if (fs::exists(options_.work, ec) && !fs::is_directory(options_.work, ec))
      return status_ = UsageError(command_, "--work " + options_.work + " is a file, not a folder");
  }
  if (use_ == DatabaseUse::Existing && options_.db != ":memory:") {
    if (!fs::exists(options_.db, ec))
      return status_ = Failure(options_, "no database at " + options_.db + "; run kqhost init");
    // SQLite takes a zero-byte file for a valid database without tables, so without this test the
    // command would start on it and fail later on a missing table.
    if (fs::is_regular_file(options_.db, ec) && fs::file_size(options_.db, ec) == 0 && !ec)
      return status_ = Failure(options_, options_.db + " is an empty file, not a database; run kqhost init --db " +
                                             options_.db + " to make one there");
  }
  host_.emplace(HostConfigFor(options_));
  const host::HostServices& services = host_->services();
  // A host is constructed even when its database did not open; the null pointer is the sign, and
  // dbError has the reason.
  if (!services.db) return HostFailure("cannot open the database " + options_.db, services.dbError);
  services.net->SetTimeoutMs(options_.netTimeout * 1000L);
  // The lambda holds this, so the session must stay at the same address while the host lives.
  services.net->SetBureauStarter(
      [this](std::string& url, std::string& error) { return bureau_.Url(url, error); });
  // An existing database is taken with the tables it has; the other uses may start from nothing
  // and need them made.
  if (use_ != DatabaseUse::Existing) {
    std::string error;
    if (!host::ApplySchema(*host_, &error)) return HostFailure("cannot create the tables of " + options_.db, error);
  }
  return kExitOk;
}

host::SqliteDB& ModuleSession::Database() { return *host_->services().db; }

std::string ModuleSession::CurrentMonth() { return host_->services().period->CurrentTaxMonth(); }

int32_t ModuleSession::AgentId() { return host_->services().agent->KJYWRID(); }

std::string ModuleSession::AgentName() { return host_->services().agent->Name(); }

// Reads the month kept with the agent, while CurrentMonth asks the period service of a host
// configured with --month, so the two can differ within a run.
std::string ModuleSession::StoredMonth() { return host_->services().agent->Attribute("DQSSYF"); }

bool ModuleSession::StoreCurrentMonth(const std::string& month, std::string& error) {
  return host_->services().agent->SetCurrentMonth(month, &error);
}

Ref<IUnknown> ModuleSession::CreateService(const Guid& iid, std::string& error) {
  Ref<host::ServiceFactory> factory = host_->services().factory;
  void* out = nullptr;
  if (!factory->CreateService(GuidToString(iid), iid, &out) || !out) {
    error = "the host's factory made no service " + GuidToString(iid);
    return {};
  }
  // The factory hands out a reference that already belongs to the caller, as COM does for out
  // parameters; Adopt takes it over instead of counting another.
  return Ref<IUnknown>::Adopt(static_cast<IUnknown*>(out));
}

// Prefers an instance that is already running to a new one. A failure shows only as a null result:
// the error text is dropped and status_ is not changed.
Ref<ITaxNsrManager> ModuleSession::TaxpayerRegister() {
  std::string error;
  if (Ref<IUnknown> running = host_->services().factory->FindService(ITaxNsrManager::IID))
    return QueryRef<ITaxNsrManager>(running);
  return QueryRef<ITaxNsrManager>(CreateService(ITaxNsrManager::IID, error));
}

Ref<IProgressView> ModuleSession::Progress() { return MakeRef<ProgressBar>(stderr); }

// Can be called repeatedly: a loaded module is kept, and after a failure, which sets status_, the
// next call tries again.
bool ModuleSession::LoadModule() {
  if (module_.Loaded()) return true;
  modulePath_ = host::ModulePath(options_.module, KQ_MODULE_PATH);
  std::string error;
  if (module_.Load(*host_, modulePath_, error)) return true;
  status_ = HostFailure("cannot load the service module " + modulePath_, error);
  return false;
}

// Returns a pointer that the session owns through cache; callers must not release it or use it
// after the session ends. Null means that status_ holds the reported failure.
template <typename I>
I* ModuleSession::Manager(Ref<I>& cache, const char* what) {
  if (cache) return cache.get();
  if (!LoadModule()) return nullptr;
  std::string error;
  cache = QueryRef<I>(CreateService(I::IID, error));
  // error stays empty when a service was made but does not offer the interface I; then the
  // sentence alone tells what failed.
  if (!cache) status_ = HostFailure(std::string("the module made no ") + what, error);
  return cache.get();
}

IJWRYNDSBTaxManager* ModuleSession::TaxManager() { return Manager(taxManager_, "settlement data manager"); }

IJWRYNDSBDeclareManager* ModuleSession::DeclareManager() { return Manager(declareManager_, "declaration manager"); }

IJWRYNDSBTaxPayManager* ModuleSession::PayManager() { return Manager(payManager_, "payment manager"); }

// Accepts a null error, which counts as code 0 with no message. For a database error the cause is
// the connection's last error text, so call this before another statement runs on that connection.
int ModuleSession::ModuleFailure(const std::string& sentence, IErrorInfo* error) {
  const int code = error ? error->GetErrorCode() : 0;
  const std::string message = error ? error->GetErrorMessage() : "";
  const std::string cause = code == kErrDatabase && host_ && host_->services().db ? Database().LastErrorText() : "";
  return Failed(sentence, code, message, cause);
}

int ModuleSession::HostFailure(const std::string& sentence, const std::string& reason) {
  return Failed(sentence, 0, reason);
}

// Logs message and cause as one detail, "m | c" for message "m" and cause "c", then shows the
// failure. The status is both stored and returned, so a command can return this call directly.
int ModuleSession::Failed(const std::string& sentence, int code, const std::string& message,
                          const std::string& cause) {
  LogError(sentence, message + (cause.empty() ? "" : " | " + cause));
  return status_ = Failure(options_, sentence, code, message, cause);
}

int ModuleSession::ListFailed(const std::string& sentence, const std::vector<std::string>& items,
                              const std::string& listKey) {
  LogError(sentence, OneLine(ShownItems(items)));
  return status_ = ListFailure(sentence, items, listKey);
}

void ModuleSession::LogError(const std::string& sentence, const std::string& detail) {
  // Before Start has made the host there is no log to write to, so the entry is skipped; the
  // caller's own output does not depend on it.
  if (host_) host_->services().debugger->ErrorA("kqhost " + command_ + ": " + sentence, detail, 0);
}

// With this one error code the error's message is the path of a report file, not a text to show;
// other errors give an empty string.
std::string ModuleSession::TakeReport(IErrorInfo* error) {
  if (!error || error->GetErrorCode() != kErrReportFile) return "";
  return TakeReportFile(error->GetErrorMessage());
}

// Reads the report and then removes it, so a file can be taken once. An unreadable file gives an
// empty string; one that cannot be removed is logged and its text still returned.
std::string ModuleSession::TakeReportFile(const std::string& file) {
  std::string bytes;
  if (!Files().ReadFile(file, &bytes).ok()) return "";
  // A report in UTF-8 keeps every name (a byte order mark before it is not
  // text); one in the ANSI code page (GBK), as older modules wrote, is
  // converted.
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  if (std::string_view(bytes).substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.erase(0, kUtf8Bom.size());
  // Decided for the file as a whole: unless every byte belongs to valid UTF-8, all of it is
  // converted from GBK.
  std::string text = SafeText(host::ValidUtf8Length(bytes) == bytes.size() ? bytes : platform::GbkToUtf8(bytes));
  if (!Files().Remove(file).ok()) LogError("cannot remove the report " + file, "");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Lists the report files directly in the working folder, not in its subfolders. A folder that
// cannot be read gives an empty set, and an error on the way ends the list with what was found so
// far.
ReportFiles ModuleSession::ReportFilesNow() {
  ReportFiles files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(options_.work, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".~tmp" && it->is_regular_file(ec)) files.insert(it->path().string());
  return files;
}

// before must be taken with ReportFilesNow ahead of the work that may leave reports. With "a" in
// before and "a" and "b" there now, "b" is removed and "a" stays.
void ModuleSession::RemoveReportsSince(const ReportFiles& before) {
  for (const std::string& file : ReportFilesNow())
    if (!before.count(file) && !Files().Remove(file).ok())
      host_->services().debugger->ErrorA("kqhost " + command_ + ": cannot remove the report " + file, "", 0);
}

// Gives a hint when the tax year has no returns, else an empty string. For the current month
// 202403 the tax year is 2023 and the months searched run from 202301 to 202312.
std::string ModuleSession::MonthNote() {
  const std::string month = CurrentMonth();
  const int taxYear = Month::Of(month).year() - 1;
  const std::string year = std::to_string(taxYear);
  // The host's own return tables; one row of either is enough.
  host::DBResult found;
  // A failed query also ends without a note, since it does not show that returns are lacking.
  if (!Database().Select("SELECT 1 FROM GZXJSBB WHERE KJYWRID = ?1 AND SDYF BETWEEN ?2 AND ?3 UNION ALL "
                         "SELECT 1 FROM QNYCXJJSBB WHERE KJYWRID = ?1 AND SDYF BETWEEN ?2 AND ?3 LIMIT 1",
                         {static_cast<int64_t>(AgentId()), Month(taxYear, 1).Text(), Month(taxYear, 12).Text()},
                         found) ||
      !found.rows.empty())
    return "";
  return "Note: there are no wage or bonus returns for " + year + ", the tax year of the current month " + month +
         " (set it with --month yyyymm or kqhost init --month yyyymm).";
}

// Rolls back whatever was begun and not committed, so a command can leave early by a plain return.
CommandTransaction::~CommandTransaction() {
  if (open_ && !session_.Database().Rollback())
    session_.HostFailure("cannot roll back the transaction", session_.Database().LastErrorText());
}

bool CommandTransaction::Begin() {
  open_ = session_.Database().BeginTrans();
  if (!open_) session_.HostFailure("cannot begin a transaction", session_.Database().LastErrorText());
  return open_;
}

bool CommandTransaction::Commit() {
  // Reached without an open transaction, this adds no report: a failed Begin has already made one.
  if (!open_) return false;
  if (session_.Database().Commit()) {
    open_ = false;
    return true;
  }
  // open_ stays true here, so the destructor still rolls the transaction back.
  session_.HostFailure("cannot commit the changes, nothing was stored", session_.Database().LastErrorText());
  return false;
}

}  // namespace kq::app
