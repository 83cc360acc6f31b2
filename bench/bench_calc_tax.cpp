// CalcTax over a mixed set of detail rows: the four wage modes under the five
// apportioning formulas and both bonus modes with a companion wage item,
// against the reference host on the project's data.
//
//   bench_calc_tax                         Google Benchmark: rows per second
//   bench_calc_tax --rows=N --kind=wage    N rows and nothing else, for
//                                          valgrind --tool=callgrind
//                                          --toggle-collect='*CalcTax*'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "src/frame/services.h"
#include "src/records/tax_detail_item.h"

namespace {

using namespace kq;

// Holds the reference to the wage item, since CalcTax is given only a bare pointer to it.
struct BenchRow {
  Ref<TJWRYNDSBTaxDetailItem> row;
  Ref<ITaxItem> wage;  // bonus rows only
};

// The benchmark program's running host.
std::optional<host::RunningHost> g_host;

// The process id in the folder's name keeps runs side by side apart; the database itself lives in
// memory. This must come before any rows are built, as the bonus rows ask the host's report
// manager for their wage items.
void StartBenchHost() {
  const auto work = std::filesystem::temp_directory_path() / ("kq-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  host::HostConfig config;
  config.dbPath = ":memory:";
  config.workDir = work.string();
  config.dataDir = KQ_SOURCE_DATA_DIR;
  config.currentMonth = "201912";
  g_host.emplace(config);
  RebindHost();
}

// The three income parts add up to income: 18000 gives 13500, 2250 and 2250, and the twentieth
// passed to SetSJJZE is 900. The other amounts are the same for every row.
Ref<TJWRYNDSBTaxDetailItem> NewRow(const char* sdxm, int mode, int formula, const char* month, int income) {
  Ref<TJWRYNDSBTaxDetailItem> r = MakeRef<TJWRYNDSBTaxDetailItem>();
  r->SDXM = sdxm;
  r->SKFDFS = mode;
  r->JSGS = formula;
  r->MXSDYF = month;
  r->SetJNSDJNZF(Currency::FromInt(income * 3 / 4));
  r->SetJNSDJWZF(Currency::FromInt(income / 8));
  r->SetJWSDJWZF(Currency::FromInt(income / 8));
  r->SetJNJZTS(Currency::FromInt(20));
  r->SetZFBT(Currency::FromInt(1500));
  r->SetSJJZE(Currency::FromInt(income / 20));
  r->SetGZFDSE(Currency::FromInt(800));
  r->SetGZFDBL(Currency::FromRaw(5000));  // 0.5
  return r;
}

// Wage rows: every mode under every formula, over the three tables, at a few
// income levels.
std::vector<BenchRow> WageRows() {
  // 4 modes, 5 formulas, 4 months and 3 incomes make 240 rows.
  std::vector<BenchRow> rows;
  const char* months[] = {"201106", "201506", "201906", "201902"};
  const int incomes[] = {6000, 18000, 45000};
  for (int mode = 0; mode < 4; ++mode)
    for (int formula = 0; formula < 5; ++formula)
      for (const char* month : months)
        for (int income : incomes) rows.push_back({NewRow("0101", mode, formula, month, income), nullptr});
  return rows;
}

// 2 modes, 3 bonuses and 3 wages make 18 rows; formula and month stay fixed. A wage of 0 still
// gets an item, so CalcTax is never without one here.
std::vector<BenchRow> BonusRows() {
  std::vector<BenchRow> rows;
  const int bonuses[] = {20000, 60000, 240000};
  const int wages[] = {0, 3000, 20000};
  for (int mode = 0; mode < 2; ++mode)
    for (int bonus : bonuses)
      for (int wageIncome : wages) {
        Ref<ITaxItem> wage = ReportManager()->WageReport()->NewItem(SDXMDict()->WageCode());
        wage->SetPropTextByName("SRE", std::to_string(wageIncome));
        wage->SetPropTextByName("FYKCBZ", "5000");
        wage->SetPropTextByName("SQKCXMHJ", "500");
        rows.push_back({NewRow("0103", mode, 3, "201912", bonus), wage});
      }
  return rows;
}

std::vector<BenchRow> RowsOfKind(const std::string& kind) {
  if (kind == "wage") return WageRows();
  if (kind == "bonus") return BonusRows();
  // Any other kind, not only "mixed", gives both sets: 240 wage rows and then 18 bonus rows, so
  // about 7% of a full round is bonus work.
  std::vector<BenchRow> rows = WageRows();
  std::vector<BenchRow> bonus = BonusRows();
  rows.insert(rows.end(), bonus.begin(), bonus.end());
  return rows;
}

// The rows are built before the timed loop, so only CalcTax and the step to the next row are
// measured. One iteration computes one row, and the same rows are computed again each round.
void RunRows(benchmark::State& state, const std::string& kind) {
  std::vector<BenchRow> rows = RowsOfKind(kind);
  size_t i = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    BenchRow& r = rows[i];
    failed += r.row->CalcTax(0, r.wage.get()) != 0;
    // Wrapping by comparison spares the timed loop a division.
    if (++i == rows.size()) i = 0;
  }
  // An iteration is one row, so the iteration count divided by the time is the row rate.
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Reported after the loop: a single nonzero result marks the whole run as failed.
  if (failed) state.SkipWithError("a row was not computed");
}

void BM_CalcTaxWage(benchmark::State& state) { RunRows(state, "wage"); }
void BM_CalcTaxBonus(benchmark::State& state) { RunRows(state, "bonus"); }
void BM_CalcTaxMixed(benchmark::State& state) { RunRows(state, "mixed"); }
BENCHMARK(BM_CalcTaxWage);
BENCHMARK(BM_CalcTaxBonus);
BENCHMARK(BM_CalcTaxMixed);

// N rows of one kind, for counting instructions under callgrind.
int CountRows(long n, const std::string& kind) {
  // The rows are reused in turn: for 1000 wage rows the 240 are gone through four times, then the
  // first 40 once more.
  std::vector<BenchRow> rows = RowsOfKind(kind);
  long failed = 0;
  for (long k = 0; k < n; ++k) {
    BenchRow& r = rows[static_cast<size_t>(k) % rows.size()];
    failed += r.row->CalcTax(0, r.wage.get()) != 0;
  }
  std::printf("%ld %s rows computed, %ld not computed\n", n, kind.c_str(), failed);
  return failed ? 1 : 0;
}

}  // namespace

// The host is started first and reset last; the rows are locals of the functions called in
// between, so they are released while it still runs.
int main(int argc, char** argv) {
  StartBenchHost();
  long rows = 0;
  std::string kind = "mixed";
  for (int i = 1; i < argc; ++i) {
    // Text that is not a number gives 0, which selects the Google Benchmark run below.
    if (std::strncmp(argv[i], "--rows=", 7) == 0) rows = std::atol(argv[i] + 7);
    if (std::strncmp(argv[i], "--kind=", 7) == 0) kind = argv[i] + 7;
  }
  int status = 0;
  if (rows > 0) {
    status = CountRows(rows, kind);
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  g_host.reset();
  return status;
}
