// One run of kqhost against the module: the host started for the global
// options, the module loaded once the way the host application loads it
// (dlopen, the five entry points), and the services created the one way
// the host's forms create them (through the host's service factory).
// Commands call manager operations and host services through it and judge
// the results by their codes and LastError.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "app/bureau_link.h"
#include "app/cli.h"
#include "host/host.h"
#include "host/module_loader.h"
#include "host/sqlite_db.h"
#include "kq/host/report_manager.h"
#include "kq/host/taxpayer.h"
#include "kq/managers.h"
#include "kq/progress_view.h"

namespace kq::app {

using ReportFiles = std::set<std::string>;

enum class DatabaseUse {
  Existing,  // the database must exist (every command but init)
  Create,    // init: made when absent, every table and index applied
  Memory,    // a fresh database in memory with every table (calc)
};

class ModuleSession {
 public:
  ModuleSession(GlobalOptions options, std::string command, DatabaseUse use);
  ~ModuleSession();
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // Starts the host (and the schema for Create and Memory); kExitOk, or the
  // status of the failure it printed. Nothing is made on disk when an
  // existing database is needed and absent.
  int Start();

  const GlobalOptions& options() const { return options_; }
  const std::string& command() const { return command_; }

  // The running host (after Start), owned by the session; its services.
  host::RunningHost& Host() { return *host_; }
  host::SqliteDB& Database();
  std::string CurrentMonth();
  int32_t AgentId();
  std::string AgentName();
  // The agent's stored current tax month (empty when it has none).
  std::string StoredMonth();
  // Makes month the agent's current tax month; false with the reason.
  bool StoreCurrentMonth(const std::string& month, std::string& error);
  Ref<ITaxNsrManager> TaxpayerRegister();
  // A progress bar on standard error (quiet unless it is a terminal).
  Ref<IProgressView> Progress();

  // The module's settlement data manager, made once (the module is loaded
  // at the first call); null after printing why (status then says the exit).
  IJWRYNDSBTaxManager* TaxManager();
  // The module's declaration manager, made once in the same way.
  IJWRYNDSBDeclareManager* DeclareManager();
  // The module's payment manager, made once in the same way.
  IJWRYNDSBTaxPayManager* PayManager();
  // A service through the host's factory, the module's or the host's own;
  // null with the reason.
  Ref<IUnknown> CreateService(const Guid& iid, std::string& error);
  host::ModuleLoader& Module() { return module_; }
  // The bureau of this run (the network service sends there too).
  BureauLink& Bureau() { return bureau_; }
  const std::string& ModulePath() const { return modulePath_; }

  // Prints a failed operation: the plain sentence first, then the code and
  // message of error; for a failed database statement (1000002) also the
  // database's own cause. Exit 1.
  int ModuleFailure(const std::string& sentence, IErrorInfo* error);
  // A failure of kqhost or the host: the sentence and the reason. Exit 1.
  int HostFailure(const std::string& sentence, const std::string& reason = "");
  // Any failure: printed (see Failure in app/output.h) and, as every error,
  // written to the host's log. Exit 1.
  int Failed(const std::string& sentence, int code, const std::string& message, const std::string& cause = "");
  // A failure over many items (see ListFailure in app/output.h), written to
  // the host's log with the same bounded text. Exit 1.
  int ListFailed(const std::string& sentence, const std::vector<std::string>& items, const std::string& listKey);
  // Writes "kqhost COMMAND: sentence" with detail to the host's log (as an
  // error), nothing else.
  void LogError(const std::string& sentence, const std::string& detail);

  // The text of the result report that error names (code 2, a ".~tmp" file
  // in UTF-8; one in the ANSI code page, as older modules wrote, is
  // converted); the file is removed, as the
  // host removes a report once it was shown. Empty when error names none.
  std::string TakeReport(IErrorInfo* error);
  // The same for a report file by its name; empty when there is none.
  std::string TakeReportFile(const std::string& file);
  // The module's report files (".~tmp") in the working folder now; and the
  // removal of those made since then (the reports of a batch's parts, which
  // the batch's own report counts), as the host removes reports once shown.
  ReportFiles ReportFilesNow();
  void RemoveReportsSince(const ReportFiles& before);
  // A note when the current month's tax year has no wage or bonus returns
  // (a wrong --month or none imported yet); empty otherwise.
  std::string MonthNote();

  int status() const { return status_; }

 private:
  bool LoadModule();
  // A manager of the module, made once into cache; null after printing
  // "the module made no " + what.
  template <typename I>
  I* Manager(Ref<I>& cache, const char* what);

  GlobalOptions options_;
  std::string command_;
  DatabaseUse use_;
  std::optional<host::RunningHost> host_;
  std::string modulePath_;
  host::ModuleLoader module_;
  Ref<IJWRYNDSBTaxManager> taxManager_;
  Ref<IJWRYNDSBDeclareManager> declareManager_;
  Ref<IJWRYNDSBTaxPayManager> payManager_;
  BureauLink bureau_{options_};
  int status_ = kExitOk;
};

// The outermost transaction of a command that reads, changes and saves: it
// begins before the read and commits after the save, through the host's
// database service, so that a second clerk's command waits for this one
// (the database's write lock) and then reads its result. The module's own
// begins inside it nest as savepoints. Rolled back unless committed.
class CommandTransaction {
 public:
  explicit CommandTransaction(ModuleSession& session) : session_(session) {}
  ~CommandTransaction();
  CommandTransaction(const CommandTransaction&) = delete;
  CommandTransaction& operator=(const CommandTransaction&) = delete;

  // false after printing the database's reason (the session's status).
  [[nodiscard]] bool Begin();
  [[nodiscard]] bool Commit();

 private:
  ModuleSession& session_;
  bool open_ = false;
};

}  // namespace kq::app
