// The settlement data manager at N = 1,000 and 10,000 taxpayers with a year
// of returns: both loaders, generation (older form, saving included), the
// save of N new summaries and a delete batch of N; and the floor of the
// save, the sqlite3 command line running the same INSERT statements in one
// transaction on the same schema.
//
//   make bench && build-bench/bench_tax_manager --benchmark_counters_tabular=true
// (KQ_BENCH_KEEP=1 keeps the databases it made under the temporary folder)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>

#include "bench/tax_year_data.h"
#include "src/records/settlement_store.h"
#include "src/taxmgr/tax_manager.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;

// The path is worked out once and holds the process id, so two runs at the same time don't share
// files. Nothing is created here: Template() makes the folder, and main() removes it.
fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kq-bench-taxmgr-" + std::to_string(getpid()));
  return root;
}

// The template databases, made once per N: the returns alone, and the
// returns with every taxpayer's settlement of 2013 generated.
const std::string& Template(int n, bool settled) {
  // Keyed by size and kind: (1000, false) is t1000.db and (1000, true) is t1000s.db. An entry is
  // added only once its database is complete. References into a std::map survive later insertions,
  // so the returned string stays valid.
  static std::map<std::pair<int, bool>, std::string> made;
  auto key = std::make_pair(n, settled);
  if (auto it = made.find(key); it != made.end()) return it->second;
  const fs::path db = Root() / Format("t%d%s.db", n, settled ? "s" : "");
  fs::create_directories(Root());
  if (settled) {
    // The settled template starts from the returns-only one, which the inner call builds if
    // needed. That call has stopped its own host by the time it returns, so one host runs at a
    // time and the file copied is no longer in use.
    fs::copy_file(Template(n, false), db, fs::copy_options::overwrite_existing);
    StartBenchHost(db.string(), (Root() / "work-template").string());
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    // The current summaries are loaded before generation, and the || skips generation when the
    // load returns non-zero. The Refs of this branch are released at its closing brace, before the
    // host is stopped below.
    if (manager->LoadSummaryObjects(summaries, nullptr, nullptr) != 0 ||
        manager->GenerateTaxItemsByNsrNew(TaxNsrManager()->AgentTaxpayers().get(), summaries, nullptr) != 0)
      throw std::runtime_error(manager->LastError()->GetErrorMessage());
  } else {
    // Removing a file that isn't there is no error; either way the host starts without an earlier
    // database at this path.
    fs::remove(db);
    StartBenchHost(db.string(), (Root() / "work-template").string());
    WriteTaxYear(n);
  }
  StopBenchHost();
  return made[key] = db.string();
}

// A fresh copy of a template with its own working folder, and the host on it.
std::string FreshCopy(int n, bool settled) {
  static int run = 0;
  const fs::path dir = Root() / Format("run%d", ++run);
  fs::create_directories(dir);
  const fs::path db = dir / "kq.db";
  // Template() may start and stop a host of its own while it builds, so it has to run before the
  // host of this copy starts. copy_file without options throws if the target exists, which the run
  // counter prevents.
  fs::copy_file(Template(n, settled), db);
  StartBenchHost(db.string(), (dir / "work").string());
  return db.string();
}

// The host is stopped before its files go. Only names beginning with "run" are deleted, so the
// templates, the insertsN.sql files and floor.db stay for later benchmarks.
void Cleanup() {
  StopBenchHost();
  for (const auto& entry : fs::directory_iterator(Root()))
    if (entry.path().filename().string().rfind("run", 0) == 0) fs::remove_all(entry.path());
}

void BM_LoadSummaryObjects(benchmark::State& state, bool newer) {
  const int n = static_cast<int>(state.range(0));
  // One copy serves every iteration, as each one loads through a new manager.
  FreshCopy(n, true);
  for (auto _ : state) {
    state.PauseTiming();
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    state.ResumeTiming();
    const int32_t r = newer ? manager->LoadSummaryObjectsNew(summaries, nullptr, nullptr)
                            : manager->LoadSummaryObjects(summaries, nullptr, nullptr);
    // The count is read only after a successful load. The message prints -1 when no list came
    // back.
    if (r != 0 || summaries->GetCount() != n) {
      state.SkipWithError(Format("load failed: %d summaries, %s", summaries ? summaries->GetCount() : -1,
                                 manager->LastError()->GetErrorMessage().c_str()).c_str());
      break;
    }
  }
  // The library multiplies n by the iterations and divides by the measured time: 5 loads of 1,000
  // summaries in 0.5 s give 10,000 per second.
  state.counters["summaries/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
  Cleanup();
}

void BM_GenerateTaxItemsByNsr(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // Generation stores what it makes, so each iteration needs a copy without settlements. The
    // copy, the load and the taxpayer list are prepared with the timer paused.
    FreshCopy(n, false);
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries;
    Must(manager->LoadSummaryObjects(summaries, nullptr, nullptr) == 0, "LoadSummaryObjects");
    Ref<INsrItems> taxpayers = TaxNsrManager()->AgentTaxpayers();
    state.ResumeTiming();
    if (manager->GenerateTaxItemsByNsr(taxpayers.get(), summaries, nullptr) != 0 || summaries->GetCount() != n) {
      state.SkipWithError(manager->LastError()->GetErrorMessage().c_str());
      break;
    }
    state.PauseTiming();
    // The manager is released while the host it worked on is still running; Cleanup() then stops
    // that host.
    manager.reset();
    Cleanup();
    // The timer must be running again when the body ends, because the next iteration begins by
    // pausing it.
    state.ResumeTiming();
  }
  state.counters["summaries/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SaveSummaryItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy(n, false);
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    // The new settlements are built with the timer paused, so the figure covers the save call and
    // not their making.
    Ref<IJWRYNDSBTaxSummaryItems> summaries = NewSettlements(*manager);
    state.ResumeTiming();
    if (manager->SaveSummaryItems(summaries.get(), kSaveInsert, nullptr) != 0) {
      state.SkipWithError(manager->LastError()->GetErrorMessage().c_str());
      break;
    }
    state.PauseTiming();
    manager.reset();
    Cleanup();
    state.ResumeTiming();
  }
  state.counters["summaries/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// A delete batch of all N stored settlements after a default load, in
// reverse list order: each delete's summary is the last of the current
// summaries, the far end for a walk from the front.
void BM_DeleteSummaryItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy(n, true);
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> loaded;
    Must(manager->LoadSummaryObjects(loaded, nullptr, nullptr) == 0, "LoadSummaryObjects");
    Ref<IJWRYNDSBTaxSummaryItems> doomed = manager->NewSummaryItems();
    // With n = 1,000 the batch begins with summary 999, then 998, down to 0. It is a separate list
    // from the loaded one.
    for (int32_t i = loaded->GetCount() - 1; i >= 0; --i) doomed->Add(loaded->GetSummary(i).get());
    state.ResumeTiming();
    // A zero return isn't enough: the manager's current summaries must be empty too, which shows
    // the deletes reached the list in memory.
    if (manager->SaveSummaryItems(doomed.get(), kSaveDelete, nullptr) != 0 ||
        manager->Current().Summaries()->GetCount() != 0) {
      state.SkipWithError(manager->LastError()->GetErrorMessage().c_str());
      break;
    }
    state.PauseTiming();
    manager.reset();
    Cleanup();
    state.ResumeTiming();
  }
  state.counters["summaries/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// The same INSERT statements through the sqlite3 command line, in one
// transaction, on a copy of the same database.
void BM_SqliteFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path sql = Root() / Format("inserts%d.sql", n);
  {
    FreshCopy(n, false);
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries = NewSettlements(*manager);
    // The stream opens after FreshCopy(), which ensures that Root() exists. It is flushed and
    // closed at the end of this block, before sqlite3 reads the file.
    std::ofstream out(sql);
    out << "BEGIN;\n";
    for (int32_t i = 0; i < summaries->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
      out << InsertSummarySQL(s.get()) << ";\n";
      Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
      for (int32_t r = 0; r < rows->GetCount(); ++r) out << InsertDetailSQL(rows->GetDetail(r).get()) << ";\n";
    }
    out << "COMMIT;\n";
    manager.reset();
    Cleanup();
  }
  for (auto _ : state) {
    const fs::path db = Root() / "floor.db";
    // Each iteration overwrites floor.db with the returns-only template; otherwise the second
    // would insert the same settlements again.
    fs::copy_file(Template(n, false), db, fs::copy_options::overwrite_existing);
    const std::string cmd = "sqlite3 '" + db.string() + "' < '" + sql.string() + "'";
    // The clock starts after the copy, and so covers the shell, the start of sqlite3 and the
    // statements.
    const auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("sqlite3 failed");
      break;
    }
    // The work happens in a child process, whose CPU time isn't this process's own, so the wall
    // time is handed over by hand. It counts because the registration asks for UseManualTime().
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["summaries/s"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate);
}

// The same statements through the host's database, one after the other.
void BM_HostFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // The SQL texts are made once and kept in memory, so the timed part only executes them.
  std::vector<std::string> statements;
  {
    FreshCopy(n, false);
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries = NewSettlements(*manager);
    for (int32_t i = 0; i < summaries->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
      statements.push_back(InsertSummarySQL(s.get()));
      Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
      for (int32_t r = 0; r < rows->GetCount(); ++r) statements.push_back(InsertDetailSQL(rows->GetDetail(r).get()));
    }
    manager.reset();
    Cleanup();
  }
  for (auto _ : state) {
    state.PauseTiming();
    FreshCopy(n, false);
    // The database is fetched anew for each copy, after its host has started, and released again
    // before Cleanup() stops that host.
    Ref<IDBMechanism> db = DB();
    state.ResumeTiming();
    // One transaction spans the whole batch; without it SQLite would commit after each statement.
    Must(db->BeginTrans(), "BEGIN");
    for (const std::string& sql : statements) Must(db->NewCommand(false)->ExecuteSQL(sql), sql);
    Must(db->Commit(), "COMMIT");
    state.PauseTiming();
    db.reset();
    Cleanup();
    state.ResumeTiming();
  }
}
// The iteration count is fixed, so the library doesn't repeat the body until enough time is
// measured, with an untimed database copy for each repeat.
BENCHMARK(BM_HostFloor)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The last argument becomes the parameter newer, and the word before it goes into the reported
// name, as in BM_LoadSummaryObjects/older/1000.
BENCHMARK_CAPTURE(BM_LoadSummaryObjects, older, false)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_LoadSummaryObjects, newer, true)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenerateTaxItemsByNsr)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveSummaryItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteSummaryItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  // Initialize() takes the library's own flags out of argv, and has to come before the run for
  // filters and output options to apply.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // This also works when no benchmark ran and the folder was never made, since remove_all accepts
  // a missing path.
  if (!std::getenv("KQ_BENCH_KEEP")) std::filesystem::remove_all(kq::bench::Root());
  return 0;
}
