// The settlement list of 10,000 taxpayers exported and printed:
//  - ExportSummaryObjects_HZ (the template opened, 80,000 cells written
//    through the host's spreadsheet service, the workbook saved), against
//    the floor of libxlsxwriter writing the same cells into a fresh
//    workbook in one C++ loop;
//  - PrintObjects_HZ to a PDF (the data set, its pages with cairo and
//    pango), with the pages per second and the peak memory the process
//    gained, at 1,000 and 10,000 taxpayers (it must not grow with the
//    pages).
//
//   make bench && build-bench/bench_reports --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "bench/tax_year_data.h"
#include "kq/base/format.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;

fs::path Root() {
  static const fs::path root = fs::temp_directory_path() / ("kq-bench-reports-" + std::to_string(getpid()));
  return root;
}

// The host on a database of n taxpayers (made once per n), its manager and
// n settlements in memory.
struct Settled {
  Ref<TJWRYNDSBTaxManager> manager;
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
};
Settled& SettledFor(int n) {
  static int current = 0;
  static Settled settled;
  if (current == n) return settled;
  settled = {};
  fs::create_directories(Root());
  const fs::path db = Root() / Format("r%d.db", n);
  fs::remove(db);
  StartBenchHost(db.string(), (Root() / Format("work%d", n)).string());
  WriteTaxYear(n);
  settled.manager = MakeRef<TJWRYNDSBTaxManager>();
  settled.summaries = NewSettlements(*settled.manager);
  if (!settled.summaries) throw std::runtime_error("no settlements");
  current = n;
  return settled;
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void ExportHz(benchmark::State& state) {
  Settled& s = SettledFor(static_cast<int>(state.range(0)));
  const std::string out = (Root() / "hz.xlsx").string();
  for (auto _ : state)
    if (s.manager->ExportSummaryObjects_HZ(s.summaries.get(), out) != 0)
      state.SkipWithError(s.manager->LastError()->GetErrorMessage().c_str());
  state.counters["summaries"] = static_cast<double>(state.range(0));
}

// The floor: the same eight texts per summary into a fresh workbook.
void ExportHzFloor(benchmark::State& state) {
  Settled& s = SettledFor(static_cast<int>(state.range(0)));
  const std::string out = (Root() / "floor.xlsx").string();
  for (auto _ : state) {
    lxw_workbook* book = workbook_new(out.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "管理列表");
    for (int32_t i = 0; i < s.summaries->GetCount(); ++i) {
      Ref<IJWRYNDSBTaxSummaryItem> summary = s.summaries->GetSummary(i);
      const std::string texts[8] = {std::to_string(i + 1),
                                    summary->GetPropDisplayText("BBLB"),
                                    summary->GetSBND(),
                                    summary->GetPropDisplayText("XM"),
                                    summary->GetPropDisplayText("ZZLX"),
                                    summary->GetPropDisplayText("ZZHM"),
                                    summary->GetPropDisplayText("GJ"),
                                    summary->GetPropDisplayText("LHSJ")};
      for (int c = 0; c < 8; ++c) worksheet_write_string(sheet, i + 2, c, texts[c].c_str(), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR) state.SkipWithError("workbook_close");
  }
  state.counters["summaries"] = static_cast<double>(state.range(0));
}

void PrintHz(benchmark::State& state) {
  Settled& s = SettledFor(static_cast<int>(state.range(0)));
  host::UIService& ui = *BenchHost()->services().ui;
  ui.SetReportOutput((Root() / "hz.pdf").string());
  const long before = PeakKb();
  int64_t pages = 0;
  for (auto _ : state) {
    if (s.manager->PrintObjects_HZ(s.summaries.get(), nullptr) != 0)
      state.SkipWithError(s.manager->LastError()->GetErrorMessage().c_str());
    pages += ui.LastReportPages();
  }
  state.counters["pages"] = static_cast<double>(ui.LastReportPages());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["peak_gain_kb"] = static_cast<double>(PeakKb() - before);
}

BENCHMARK(ExportHz)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportHzFloor)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintHz)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kq::bench::StopBenchHost();
  std::error_code ec;
  if (!std::getenv("KQ_BENCH_KEEP")) std::filesystem::remove_all(kq::bench::Root(), ec);
  return 0;
}
