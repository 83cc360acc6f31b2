// The settlement list of 10,000 taxpayers exported and printed:
//  - ExportSummaryObjects_HZ (the template opened, 80,000 cells written
//    through the host's spreadsheet service, the workbook saved), against
//    the floor of libxlsxwriter writing the same cells into a fresh
//    workbook in one C++ loop;
//  - PrintObjects_HZ to a PDF (the data set, its pages with cairo and
//    pango), with the pages per second and the peak memory the process
//    gained, at 1,000 and 10,000 taxpayers;
//  - the report service alone over that print's data set: the peak memory
//    the pages add, which must not grow with their count (the data set,
//    one row a taxpayer, is the only part that grows).
//
//   make bench && build-bench/bench_reports --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include "bench/measure.h"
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

// The resident size once the heap has handed its free pages back, with the
// high-water mark reset to it: the base a step's peak is measured from.
long PeakBase() {
  malloc_trim(0);
  ResetPeak();
  return StatusKB("VmRSS:");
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
  // What the prints add on top of the settlements already in memory.
  const long before = PeakBase();
  int64_t pages = 0;
  for (auto _ : state) {
    if (s.manager->PrintObjects_HZ(s.summaries.get(), nullptr) != 0)
      state.SkipWithError(s.manager->LastError()->GetErrorMessage().c_str());
    pages += ui.LastReportPages();
  }
  state.counters["pages"] = static_cast<double>(ui.LastReportPages());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["peak_gain_kb"] = static_cast<double>(StatusKB("VmHWM:") - before);
}

// The report service alone, over the data set and parameters of one print
// of the list: what rendering the pages adds to memory beside the data set.
void RenderHz(benchmark::State& state) {
  Settled& s = SettledFor(static_cast<int>(state.range(0)));
  const host::HostServices& services = BenchHost()->services();
  host::UIService& ui = *services.ui;
  ui.SetReportOutput((Root() / "render.pdf").string());
  if (s.manager->PrintObjects_HZ(s.summaries.get(), nullptr) != 0) {
    state.SkipWithError(s.manager->LastError()->GetErrorMessage().c_str());
    return;
  }
  const Ref<IPrintDataSet> data = ui.LastReportData();
  const Ref<INameValueList> params = ui.LastReportParams();
  const std::string dir = services.environment->ReportTemplateDir();
  const long before = PeakBase();
  int64_t pages = 0;
  for (auto _ : state) {
    std::string error;
    if (!ui.PrintReport(dir + "rpt_JWRYNDSBHZDY.rav", dir + "rpt_JWRYNDSBHZDY.xml", dir + "PrinterSet.xml", 1, 1, 0,
                        data.get(), params.get(), error, nullptr))
      state.SkipWithError(error.c_str());
    pages += ui.LastReportPages();
  }
  state.counters["pages"] = static_cast<double>(ui.LastReportPages());
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["peak_gain_kb"] = static_cast<double>(StatusKB("VmHWM:") - before);
}

BENCHMARK(ExportHz)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportHzFloor)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintHz)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderHz)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
