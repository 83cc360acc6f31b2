// Feedback and amendment at N taxpayers (13 rows each), beside their floor
// in the same run: the sqlite3 command line copying the month's rows into
// the backup tables (what an amendment start must do at least).
//
//   amend      StartAmendDeclare of the accepted month: both backup copies and
//              the amendment row in one transaction
//   feedback   Feedback of the month's declaration from the in-process bureau:
//              the request, one package (declaration result, summary, an
//              identification update of every taxpayer) applied
//   floor      sqlite3 "BEGIN; INSERT INTO ...BG SELECT ...; ...; COMMIT" on
//              the same database
//   MB         the resident high-water mark above the resident size before
//              (freed memory returned to the system first); the bureau
//              runs in a process of its own
//   heap MB    the heap's high-water mark above the heap before (sampled)
//
//   make bench && build-bench/bench_feedback [--sizes 1000,10000]
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/measure.h"
#include "bench/tax_year_data.h"
#include "bureau/bureau.h"
#include "bureau/feedback_control.h"
#include "host/net_service.h"
#include "src/declare/declare_manager.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;


// The column list of a table, joined with ", ".
std::string Columns(const std::string& table) {
  host::DBResult r;
  std::string error;
  Must(BenchHost()->services().db->Select("SELECT name FROM pragma_table_info(?)", {table}, r, &error), error);
  std::string list;
  for (const auto& row : r.rows) list += (list.empty() ? "" : ", ") + row[0].text;
  return list;
}

struct Figures {
  double amend = 0, feedback = 0, floor = 0;
  long amendKB = 0, feedbackKB = 0, amendHeapKB = 0, feedbackHeapKB = 0;
};

// The heap in use now (every arena, and the blocks mapped on their own).
long HeapKB() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

template <class F>
double Measured(long& peakKB, long& heapKB, F&& f) {
  malloc_trim(0);  // what earlier steps freed is not counted as resident
  const long before = StatusKB("VmRSS:"), heapBefore = HeapKB();
  ResetPeak();
  // The heap's high-water mark, sampled every 100 microseconds meanwhile.
  std::atomic<bool> running{true};
  std::atomic<long> heapPeak{heapBefore};
  std::thread sampler([&] {
    while (running) {
      heapPeak = std::max(heapPeak.load(), HeapKB());
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  double s = 0;
  try {
    s = Seconds(std::forward<F>(f));
  } catch (...) {
    running = false;
    sampler.join();
    throw;
  }
  running = false;
  sampler.join();
  peakKB = StatusKB("VmHWM:") - before;
  heapKB = heapPeak - heapBefore;
  return s;
}

// The bureau in a process of its own (forked before the host starts, while
// this one has no other thread), so what it holds to build its answer does
// not count in the host's memory. It serves until this object goes.
class BureauProcess {
 public:
  explicit BureauProcess(const std::string& dbPath) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) throw std::runtime_error("no pipe for the bureau");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("cannot fork the bureau");
    if (pid_ == 0) {
      close(up[0]);
      close(down[1]);
      bureau::BureauConfig config;
      config.dbPath = dbPath;
      std::string error;
      std::unique_ptr<bureau::Bureau> b = bureau::Bureau::Start(config, &error);
      const std::string url = b ? b->Url() : "";
      const bool told = write(up[1], url.data(), url.size()) == static_cast<ssize_t>(url.size());
      close(up[1]);
      char c;
      while (told && read(down[0], &c, 1) > 0) {
      }
      b.reset();
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    toChild_ = down[1];
    char buf[256];
    const ssize_t got = read(up[0], buf, sizeof buf);
    close(up[0]);
    if (got <= 0) throw std::runtime_error("the bureau did not start");
    url_.assign(buf, static_cast<size_t>(got));
  }
  ~BureauProcess() {
    close(toChild_);
    waitpid(pid_, nullptr, 0);
  }
  BureauProcess(const BureauProcess&) = delete;
  BureauProcess& operator=(const BureauProcess&) = delete;
  const std::string& Url() const { return url_; }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  std::string url_;
};

Figures Measure(int n, const fs::path& dir) {
  Figures f;
  const std::string db = (dir / "kq.db").string(), work = (dir / "work").string();
  auto bureau = std::make_unique<BureauProcess>((dir / "bureau.db").string());
  StartBenchHost(db, work);
  WriteSettledMonth(n);
  RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass);
  RegisterServiceClass(IJWRYNDSBDeclareManager::IID, &kJWRYNDSBDeclareManagerClass);
  std::string error;
  BenchHost()->services().net = MakeRef<host::NetService>(bureau->Url(), work, 600000);

  Ref<TJWRYNDSBDeclareManager> m = MakeRef<TJWRYNDSBDeclareManager>();
  auto must = [&](int32_t result, const char* what) {
    if (result != 0) throw std::runtime_error(std::string(what) + ": " + m->LastError()->GetErrorMessage());
  };
  must(m->GenerateDeclareInfo(kBenchMonth, nullptr), "generate");
  Ref<IJWRYNDSBDeclareInfos> infos = m->NewDeclareInfos();
  infos->Add(m->GetDeclareInfos()->FindBySDYFBBLB(kBenchMonth, "1").get());
  must(m->Declare(infos.get(), nullptr), "declare");
  // Every taxpayer gets an identification number in the package.
  for (int i = 0; i < n; ++i)
    Must(bureau::AddAssignment(bureau->Url(), {"208", Format("P%08d", i), Format("F%08d", i)}, &error), error);

  infos = m->NewDeclareInfos();
  infos->Add(m->GetDeclareInfos()->FindBySDYFBBLB(kBenchMonth, "1").get());
  // The bench's rows are not all in their rate's bracket: accepted as set.
  Must(bureau::SetVerdict(bureau->Url(), infos->GetInfo(0)->GetWYSBH(), 1, "申报成功", &error), error);
  f.feedback = Measured(f.feedbackKB, f.feedbackHeapKB, [&] {
    if (m->Feedback(infos.get(), nullptr) != 0) throw std::runtime_error("feedback: " + m->LastError()->GetErrorMessage());
  });
  Ref<IJWRYNDSBDeclareInfo> declared = m->GetDeclareInfos()->FindBySDYFBBLB(kBenchMonth, "1");
  if (declared->GetSBFKBZ() != 3)
    throw std::runtime_error("the feedback did not accept the month: " + declared->GetSBFKXX());
  f.amend = Measured(f.amendKB, f.amendHeapKB, [&] { must(m->StartAmendDeclare(declared.get(), nullptr), "amend"); });

  const std::string hz = Columns("JWRYNDSBHZB"), mx = Columns("JWRYNDSBMXB");
  const std::string copy =
      "BEGIN; INSERT INTO JWRYNDSBHZBBG(" + hz + ", XZCS) SELECT " + hz +
      ", 9 FROM JWRYNDSBHZB WHERE KJYWRID=1 AND SDYF='201403' AND BBLB='1'; INSERT INTO JWRYNDSBMXBBG(" + mx +
      ", XZCS) SELECT " + mx + ", 9 FROM JWRYNDSBMXB WHERE KJYWRID=1 AND SDYF='201403' AND BBLB='1'; COMMIT;";
  const std::string command = "sqlite3 " + db + " \"" + copy + "\"";
  f.floor = Seconds([&] {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed");
  });
  bureau.reset();
  StopBenchHost();
  return f;
}

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  using namespace kq::bench;
  std::vector<int> sizes = {1000, 10000};
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string s; std::getline(list, s, ',');) sizes.push_back(std::atoi(s.c_str()));
    }
  const fs::path root = fs::temp_directory_path() / ("kq-bench-feedback-" + std::to_string(getpid()));
  try {
    std::printf("%10s %8s %9s %9s %8s %8s %8s %10s %8s %11s %11s\n", "taxpayers", "rows", "amend s", "floor s", "ratio",
                "amend MB", "heap MB", "feedback s", "ratio", "feedback MB", "heap MB");
    for (int n : sizes) {
      const fs::path dir = root / std::to_string(n);
      fs::create_directories(dir);
      const Figures f = Measure(n, dir);
      std::printf("%10d %8d %9.3f %9.3f %8.2f %8.1f %8.1f %10.3f %8.2f %11.1f %11.1f\n", n, 13 * n, f.amend, f.floor,
                  f.amend / f.floor, f.amendKB / 1024.0, f.amendHeapKB / 1024.0, f.feedback, f.feedback / f.floor,
                  f.feedbackKB / 1024.0, f.feedbackHeapKB / 1024.0);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_feedback: %s\n", e.what());
    return 1;
  }
  if (!std::getenv("KQ_BENCH_KEEP")) fs::remove_all(root);
  return 0;
}
