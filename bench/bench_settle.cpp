// A year's settlement at N taxpayers, each step beside its floor in the same
// run: what SQLite itself needs for the same reads and the same statements.
//
//   settle generate    kqhost generating every taxpayer's settlement, beside
//                      the sqlite3 command line reading the three input
//                      tables and running the module's INSERT statements in
//                      one transaction
//   SaveSummaryItems   the manager saving N new settlements in process,
//                      beside sqlite3 running the same INSERT statements
//   settle list --json kqhost listing the settlements, beside sqlite3 -json
//                      over the same summaries, taxpayers and rows, and
//                      beside a C++ program doing the list's reads with
//                      prepared statements and writing the same JSON
//                      (bench/list_floor.h; its bytes are checked against
//                      kqhost's once per N)
//
// The floors of generate and save run the module's INSERT texts alone; a
// second floor ("all") runs every statement the module's connection ran for
// the same step, as traced in process (its checks, savepoints and reads too).
// Module and floor runs alternate, and each ratio is the median of the
// ratios of the pairs (a module run and the floor run after it), with their
// spread: the floors swing by a third between runs on a shared machine.
// Both sides run on copies of one database with the same journal mode and
// synchronous setting (WAL, NORMAL: the host's); the save runs in a process
// of its own, like its floor. Peak memory is the peak resident size of the
// kqhost process (of the save's process for the save); per taxpayer it is
// taken above the same command on an empty database.
//
//   make bench && build-bench/bench_settle [--large] [--sizes 1000,10000] [--reps 3]
// --large adds 50,000 taxpayers; KQ_BENCH_KEEP=1 keeps the databases.
#include <sys/wait.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "bench/list_floor.h"
#include "bench/prepared_floor.h"
#include "bench/tax_year_data.h"
#include "src/records/settlement_store.h"
#include "src/taxmgr/tax_manager.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The floor's connection takes the host's per-connection setting; the
// journal mode is the database file's own.
constexpr const char* kFloorPragmas = "PRAGMA synchronous=NORMAL;\n";

fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kq-bench-settle-" + std::to_string(getpid()));
  return root;
}

struct Run {
  double seconds = 0;
  long peakKB = 0;  // peak resident size of the child
};

// Runs a program with stdin from inFile (or /dev/null) and stdout to outFile
// (or /dev/null); raises when it cannot start or does not exit with 0. The
// program runs under /usr/bin/time, which reports its peak resident size: a
// child forked from this process would count this process's pages too.
Run RunProgram(const std::vector<std::string>& program, const std::string& inFile = "",
               const std::string& outFile = "") {
  const fs::path peakFile = Root() / "peak.txt";
  std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", peakFile.string()};
  argv.insert(argv.end(), program.begin(), program.end());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = open(inFile.empty() ? "/dev/null" : inFile.c_str(), O_RDONLY);
    const int out = outFile.empty() ? open("/dev/null", O_WRONLY)
                                    : open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("wait failed");
  Run r;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::ifstream(peakFile) >> r.peakKB;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string cmd;
    for (const std::string& a : program) cmd += a + " ";
    throw std::runtime_error("failed (" + std::to_string(status) + "): " + cmd);
  }
  return r;
}

// A fresh copy of a database file in a folder of its own, with the folder.
fs::path CopyOf(const fs::path& db) {
  static int run = 0;
  const fs::path dir = Root() / Format("run%d", ++run);
  fs::create_directories(dir);
  fs::copy_file(db, dir / "kq.db");
  return dir;
}

std::vector<std::string> Kqhost(const fs::path& dir, std::initializer_list<const char*> command) {
  std::vector<std::string> argv = {KQ_KQHOST_PATH, "--db", (dir / "kq.db").string(), "--work",
                                   (dir / "work").string(), "--month", kBenchMonth, "--json"};
  for (const char* c : command) argv.push_back(c);
  return argv;
}

std::vector<std::string> Sqlite(const fs::path& dir, std::initializer_list<std::string> rest = {}) {
  std::vector<std::string> argv = {"sqlite3"};
  argv.insert(argv.end(), rest.begin(), rest.end());
  argv.push_back((dir / "kq.db").string());
  return argv;
}

// The databases of one N: the returns alone, and with the settlements of
// 2013 generated; the module's INSERT statements of both kinds of save.
struct Data {
  int n = 0;
  fs::path returns, settled;
  fs::path generateFloor;  // the input reads and generation's statements
  fs::path saveFloor;      // the statements of SaveSummaryItems
  fs::path listFloor;      // the list's reads
  fs::path listReads;      // the statements the module's list runs
  std::string annual;      // the annual report category
  fs::path generateAll, saveAll;  // every statement the connection ran
};

// Collects every statement the host's connection runs, values expanded.
class StatementTrace {
 public:
  StatementTrace() { sqlite3_trace_v2(BenchHost()->services().db->Handle(), SQLITE_TRACE_STMT, &Add, &text_); }
  ~StatementTrace() { sqlite3_trace_v2(BenchHost()->services().db->Handle(), 0, nullptr, nullptr); }
  const std::string& Text() const { return text_; }

 private:
  static int Add(unsigned, void* sink, void* stmt, void* sql) {
    if (static_cast<const char*>(sql)[0] == '-') return 0;  // a trigger's program
    if (char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
      *static_cast<std::string*>(sink) += std::string(expanded) + ";\n";
      sqlite3_free(expanded);
    }
    return 0;
  }
  std::string text_;
};

std::string StatementsOf(IJWRYNDSBTaxSummaryItems* summaries) {
  std::string out;
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = summaries->GetSummary(i);
    out += InsertSummarySQL(s.get()) + ";\n";
    Ref<IJWRYNDSBTaxDetailItems> rows = s->GetDetailItems();
    for (int32_t r = 0; r < rows->GetCount(); ++r) out += InsertDetailSQL(rows->GetDetail(r).get()) + ";\n";
  }
  return out;
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void Require(bool ok, TJWRYNDSBTaxManager& manager, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + manager.LastError()->GetErrorMessage());
}

// The summaries of the current month with their taxpayers, and the rows of
// the tax years the month can settle: what the list reads.
const char* kListFloorSQL =
    "SELECT A.*, B.XM FROM JWRYNDSBHZB A, NSRJCXXZB B WHERE A.KJYWRID = 1 AND A.KJYWRID = B.KJYWRID AND "
    "A.NSRID = B.NSRID AND A.SDYF >= '201403' AND A.SDYF <= '201403';\n"
    "SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = 1 AND MXSDYF >= '201301' AND MXSDYF <= '201412';";

Data Prepare(int n) {
  Data d;
  d.n = n;
  const fs::path dir = Root() / Format("n%d", n);
  fs::create_directories(dir);
  d.returns = dir / "returns.db";
  d.settled = dir / "settled.db";
  d.generateFloor = dir / "generate.sql";
  d.saveFloor = dir / "save.sql";
  d.listFloor = dir / "list.sql";
  d.listReads = dir / "list-reads.sql";
  d.generateAll = dir / "generate-all.sql";
  d.saveAll = dir / "save-all.sql";
  WriteFile(d.listFloor, kListFloorSQL);

  StartBenchHost(d.returns.string(), (dir / "work").string());
  WriteTaxYear(n);
  StopBenchHost();

  // Generation's statements, from the module generating on a copy.
  const fs::path gen = CopyOf(d.returns);
  StartBenchHost((gen / "kq.db").string(), (gen / "work").string());
  {
    StatementTrace trace;
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> loaded, generated;
    Ref<INsrItems> taxpayers;
    Require(manager->LoadSummaryObjects(loaded, nullptr, nullptr) == 0, *manager, "load");
    Require(manager->LoadNoRecordNsrItems(taxpayers, kBenchMonth, nullptr) == 0, *manager, "candidates");
    Require(manager->GenerateTaxItemsByNsrNew(taxpayers.get(), generated, nullptr) == 0, *manager, "generate");
    if (generated->GetCount() != n) throw std::runtime_error("generation made too few settlements");
    WriteFile(d.generateFloor,
              std::string(kFloorPragmas) +
                  "BEGIN;\nSELECT * FROM NSRJCXXZB WHERE KJYWRID = 1;\nSELECT * FROM GZXJSBB WHERE KJYWRID = 1;\n"
                  "SELECT * FROM QNYCXJJSBB WHERE KJYWRID = 1;\n" +
                  StatementsOf(generated.get()) + "COMMIT;\n");
    WriteFile(d.generateAll, kFloorPragmas + trace.Text());
  }
  StopBenchHost();
  fs::copy_file(gen / "kq.db", d.settled);

  // The list's reads, from the module loading the month on a copy; the
  // host's own reads of the agent and its taxpayers come first.
  const fs::path list = CopyOf(d.settled);
  StartBenchHost((list / "kq.db").string(), (list / "work").string());
  {
    d.annual = BBLBDict()->AnnualCode();
    StatementTrace trace;
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> loaded;
    Require(manager->LoadSummaryObjects(loaded, nullptr, nullptr) == 0, *manager, "list");
    WriteFile(d.listReads, std::string(kFloorPragmas) +
                               "SELECT * FROM KJYWRXX ORDER BY KJYWRID LIMIT 1;\n"
                               "SELECT * FROM NSRJCXXZB WHERE KJYWRID = 1 ORDER BY rowid;\n" +
                               trace.Text());
  }
  StopBenchHost();

  const fs::path save = CopyOf(d.returns);
  StartBenchHost((save / "kq.db").string(), (save / "work").string());
  {
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries = NewSettlements(*manager);
    WriteFile(d.saveFloor, std::string(kFloorPragmas) + "BEGIN;\n" + StatementsOf(summaries.get()) + "COMMIT;\n");
    if (n > 0) {  // a batch of nothing is refused
      StatementTrace trace;
      Require(manager->SaveSummaryItems(summaries.get(), kSaveInsert, nullptr) == 0, *manager, "save");
      WriteFile(d.saveAll, kFloorPragmas + trace.Text());
    }
  }
  StopBenchHost();
  return d;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The module's time against a floor's, run by run.
struct Ratios {
  std::vector<double> of;  // one per pair of runs
  double median() const { return Median(of); }
  double min() const { return *std::min_element(of.begin(), of.end()); }
  double max() const { return *std::max_element(of.begin(), of.end()); }
};

struct Pair {
  Run module, floor, all, strong;  // median times; seconds 0: no such floor
  Ratios ratio, allRatio, strongRatio;  // module / each floor, pair by pair
};

// Runs the module and its floors reps times, interleaved (module, floor,
// all, module, floor, ...): the floors swing with the load of the machine,
// and a module run and the floor run beside it see about the same load, so
// each pair gives a ratio and the median of those is the figure. The median
// time of each and the module's largest peak.
Pair Measure(int reps, const std::function<Run()>& module, const std::function<Run()>& floor,
             const std::function<Run()>& all = {}, const std::function<Run()>& strong = {}) {
  std::vector<double> a, b, c, d;
  Pair p;
  for (int i = 0; i < reps; ++i) {
    const Run m = module();
    a.push_back(m.seconds);
    p.module.peakKB = std::max(p.module.peakKB, m.peakKB);
    b.push_back(floor().seconds);
    p.ratio.of.push_back(m.seconds / b.back());
    if (all) {
      c.push_back(all().seconds);
      p.allRatio.of.push_back(m.seconds / c.back());
    }
    if (strong) {
      d.push_back(strong().seconds);
      p.strongRatio.of.push_back(m.seconds / d.back());
    }
  }
  p.module.seconds = Median(a);
  p.floor.seconds = Median(b);
  if (all) p.all.seconds = Median(c);
  if (strong) p.strong.seconds = Median(d);
  return p;
}

// A program run on a fresh copy of db (the copy's folder is passed to make
// its command line), with stdin from inFile.
template <class Argv>
Run OnCopy(const fs::path& db, Argv argv, const fs::path& inFile = {}) {
  const fs::path dir = CopyOf(db);
  Run r = RunProgram(argv(dir), inFile.string());
  fs::remove_all(dir);
  return r;
}

Run Generate(const Data& d) {
  return OnCopy(d.returns, [](const fs::path& dir) { return Kqhost(dir, {"settle", "generate"}); });
}
Run GenerateFloor(const Data& d) {
  return OnCopy(d.returns, [](const fs::path& dir) { return Sqlite(dir); }, d.generateFloor);
}
Run SaveFloor(const Data& d) {
  return OnCopy(d.returns, [](const fs::path& dir) { return Sqlite(dir); }, d.saveFloor);
}
Run List(const Data& d) {
  return OnCopy(d.settled, [](const fs::path& dir) { return Kqhost(dir, {"settle", "list"}); });
}
Run ListFloor(const Data& d) {
  return OnCopy(d.settled, [](const fs::path& dir) { return Sqlite(dir, {"-json"}); }, d.listFloor);
}

// The strong floor of the list: this program with --list-floor, its whole
// run timed like kqhost's; out: where its JSON goes (none: nowhere).
Run ListStrong(const Data& d, const fs::path& out = {}) {
  const fs::path dir = CopyOf(d.settled);
  Run r = RunProgram({fs::read_symlink("/proc/self/exe").string(), "--list-floor", (dir / "kq.db").string(),
                      d.listReads.string(), d.annual},
                     "", out.string());
  fs::remove_all(dir);
  return r;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The floor writes what kqhost writes, byte for byte.
void CheckListFloor(const Data& d) {
  const fs::path dir = CopyOf(d.settled);
  const fs::path module = Root() / "list-module.json", floor = Root() / "list-floor.json";
  RunProgram(Kqhost(dir, {"settle", "list"}), "", module.string());
  fs::remove_all(dir);
  ListStrong(d, floor);
  if (ReadFile(module) != ReadFile(floor))
    throw std::runtime_error("the list's floor writes other JSON than kqhost: compare " + module.string() + " and " +
                             floor.string() + " (KQ_BENCH_KEEP=1 keeps them)");
  fs::remove(module);
  fs::remove(floor);
}

Run GenerateAll(const Data& d) {
  return OnCopy(d.returns, [](const fs::path& dir) { return Sqlite(dir); }, d.generateAll);
}
Run SaveAll(const Data& d) {
  return OnCopy(d.returns, [](const fs::path& dir) { return Sqlite(dir); }, d.saveAll);
}

// The strong floor: the statements of sqlFile run with prepared statements
// by a process of its own (this program with --prepared), which times the
// database's work alone.
Run Prepared(const fs::path& db, const fs::path& sqlFile) {
  const fs::path dir = CopyOf(db);
  const fs::path out = dir / "seconds.txt";
  Run r = RunProgram({fs::read_symlink("/proc/self/exe").string(), "--prepared", (dir / "kq.db").string(),
                      sqlFile.string()},
                     "", out.string());
  r.seconds = 0;
  std::ifstream(out) >> r.seconds;
  fs::remove_all(dir);
  if (r.seconds <= 0) throw std::runtime_error("the prepared floor reported no time");
  return r;
}

// The save of N new settlements, timed in a process of its own (this
// program with --save-child), like its floor.
// At 0 taxpayers the child saves nothing (a batch of nothing is refused):
// its peak is the memory that does not grow with them.
Run Save(const Data& d) {
  const fs::path dir = CopyOf(d.returns);
  const fs::path out = dir / "seconds.txt";
  Run r = RunProgram({fs::read_symlink("/proc/self/exe").string(), "--save-child", dir.string()}, "", out.string());
  r.seconds = 0;
  std::ifstream(out) >> r.seconds;
  fs::remove_all(dir);
  if (r.seconds <= 0 && d.n > 0) throw std::runtime_error("the save reported no time");
  return r;
}

int SaveChild(const fs::path& dir) {
  StartBenchHost((dir / "kq.db").string(), (dir / "work").string());
  double seconds = 0;
  {
    Ref<TJWRYNDSBTaxManager> manager = MakeRef<TJWRYNDSBTaxManager>();
    Ref<IJWRYNDSBTaxSummaryItems> summaries = NewSettlements(*manager);
    const auto start = Clock::now();
    if (summaries->GetCount() > 0)
      Require(manager->SaveSummaryItems(summaries.get(), kSaveInsert, nullptr) == 0, *manager, "save");
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  StopBenchHost();
  std::printf("%.6f\n", seconds);
  return 0;
}

struct Result {
  int n = 0;
  Pair generate, save, list;
};

// "1.21-1.48x": the smallest and largest ratio of the pairs.
std::string Spread(const Ratios& r) { return Format("%.2f-%.2fx", r.min(), r.max()); }

void PrintRatio(const char* step, const Pair& p, double goal, int n) {
  const double ratio = p.ratio.median();
  std::printf("  %-20s %9.3f s %9.3f s %7.2fx %12s   <= %.1fx %s", step, p.module.seconds, p.floor.seconds, ratio,
              Spread(p.ratio).c_str(), goal, ratio <= goal ? "met " : "MISS");
  if (p.all.seconds > 0)
    std::printf("  %8.3f s %6.2fx %12s", p.all.seconds, p.allRatio.median(), Spread(p.allRatio).c_str());
  else std::printf("  %30s", "");
  if (p.strong.seconds > 0)
    std::printf("  %8.3f s %6.2fx %12s", p.strong.seconds, p.strongRatio.median(), Spread(p.strongRatio).c_str());
  else std::printf("  %30s", "");
  std::printf("  %7.1f us/taxpayer\n", 1e6 * p.module.seconds / n);
}

// goal 0: none.
void PrintMemory(const char* step, long peakKB, long emptyKB, double goal, int n) {
  const double per = static_cast<double>(peakKB - emptyKB) / n;
  std::printf("  %-20s %9.1f MB peak, %6.1f MB empty: %6.2f KB/taxpayer", step, peakKB / 1024.0, emptyKB / 1024.0,
              per);
  if (goal > 0) std::printf("   <= %.0f KB %s", goal, per <= goal ? "met" : "MISS");
  std::printf("\n");
}

int Main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--save-child") return SaveChild(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--prepared") {
    std::printf("%.6f\n", RunPrepared(argv[2], argv[3]));
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--list-floor") {
    RunListFloor(argv[2], argv[3], argv[4], stdout);
    return 0;
  }
  std::vector<int> sizes = {1000, 10000};
  int reps = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--large") {
      sizes.push_back(50000);
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string s; std::getline(list, s, ',');) sizes.push_back(std::atoi(s.c_str()));
    } else if (a == "--reps" && i + 1 < argc) {
      reps = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: bench_settle [--large] [--sizes N,N,...] [--reps R]\n");
      return 2;
    }
  }
  fs::create_directories(Root());

  // The same commands on an empty database: the memory that does not grow
  // with the taxpayers.
  const Data empty = Prepare(0);
  const long emptyGenerateKB = Generate(empty).peakKB;
  const long emptyListKB = List(empty).peakKB;
  const long emptySaveKB = Save(empty).peakKB;

  std::vector<Result> results;
  for (int n : sizes) {
    const Data d = Prepare(n);
    Result r;
    r.n = n;
    const int times = n > 10000 ? 1 : reps;
    r.generate = Measure(
        times, [&] { return Generate(d); }, [&] { return GenerateFloor(d); }, [&] { return GenerateAll(d); },
        [&] { return Prepared(d.returns, d.generateAll); });
    r.save = Measure(
        times, [&] { return Save(d); }, [&] { return SaveFloor(d); }, [&] { return SaveAll(d); },
        [&] { return Prepared(d.returns, d.saveAll); });
    CheckListFloor(d);
    r.list = Measure(
        times, [&] { return List(d); }, [&] { return ListFloor(d); }, {}, [&] { return ListStrong(d); });
    results.push_back(r);

    std::printf("%d taxpayers (%d interleaved %s)\n", n, times, times == 1 ? "pair" : "pairs");
    std::printf("  %-20s %11s %11s %8s %12s   %-12s  %10s %7s %12s  %10s %7s %12s  %s\n", "medians", "module",
                "floor", "ratio", "spread", "goal", "floor(all)", "ratio", "spread", "prepared", "ratio", "spread",
                "module time");
    PrintRatio("settle generate", r.generate, 1.5, n);
    PrintRatio("SaveSummaryItems", r.save, 1.1, n);
    PrintRatio("settle list --json", r.list, 1.5, n);
    PrintMemory("memory generate", r.generate.module.peakKB, emptyGenerateKB, 8, n);
    PrintMemory("memory list", r.list.module.peakKB, emptyListKB, 8, n);
    // The save's process holds the N new settlements it saves.
    PrintMemory("memory save", r.save.module.peakKB, emptySaveKB, 0, n);
    std::printf("\n");
    std::fflush(stdout);
  }
  if (results.size() > 1) {
    std::printf("growth per taxpayer against %d taxpayers (1.00 = linear)\n", results[0].n);
    for (size_t i = 1; i < results.size(); ++i) {
      const Result& a = results[0];
      const Result& b = results[i];
      const auto growth = [&](const Pair& x, const Pair& y) {
        return (y.module.seconds / b.n) / (x.module.seconds / a.n);
      };
      std::printf("  %6d: generate %.2f, save %.2f, list %.2f\n", b.n, growth(a.generate, b.generate),
                  growth(a.save, b.save), growth(a.list, b.list));
    }
  }
  return 0;
}

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  int status = 0;
  try {
    status = kq::bench::Main(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_settle: %s\n", e.what());
    status = 1;
  }
  if (!std::getenv("KQ_BENCH_KEEP")) std::filesystem::remove_all(kq::bench::Root());
  return status;
}
