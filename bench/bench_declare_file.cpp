// The declaration's withholding report (file 1) at N taxpayers (13 rows
// each), beside its floor in the same run: the sqlite3 command line
// exporting the same detail query to a file. Then a whole Declare of that
// month, bureau included, step by step.
//
//   file 1     GenerateRptKJBGB in process; its peak memory is the resident
//              high-water mark above the resident size before it
//   floor      sqlite3 -list "<detail query>" > file on the same database
//   declare    each step of Declare timed alone (files 1-4, the envelope,
//              the send to the in-process bureau, which reads and checks
//              everything), then Declare itself
//
//   pairs      with --pairs N, N alternating pairs of the module's send
//              (the envelope and the send to a fresh in-process bureau)
//              and the send's strong floor (send_floor.h) over the same
//              four files, each pair's ratio, their median and spread
//
//   make bench && build-bench/bench_declare_file [--sizes 1000,10000] [--no-send] [--pairs 5]
// KQ_BENCH_KEEP=1 keeps the database and the working folder.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "bench/measure.h"
#include "bench/send_floor.h"
#include "bench/tax_year_data.h"
#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "host/net_service.h"
#include "kq/base/format_sql.h"
#include "src/declare/declare_manager.h"

namespace kq::bench {
namespace {

namespace fs = std::filesystem;

const char* kDetailSql =
    "SELECT n.xm, n.ZZLX, n.ZZHM, SDXM, QSRQ, ZZRQ, SRE, MSSD, 0 AS YLBX, 0 AS YLOBX, 0 AS SYBX, 0 AS ZFGJJ, 0 AS "
    "CCYZ, 0 AS YXKCSF, 0 AS QT, SQKCXMHJ, FYKCBZ, (ZYKCJZE + WDKJZE) AS ZYKCJZE, YNSSDE,  SL, SSKCS, YNSE, 0 AS "
    "JMSE, 0 AS YSBSE, YBTSE AS SJYNSE, n.nsrsbh, t2.nsrid, n.GJ, '' AS BZ FROM JWRYNDSBMXB AS t1 JOIN JWRYNDSBHZB "
    "t2  JOIN nsrjcxxzb as n on t1.HZID = t2.WYID AND t2.nsrid = n.nsrid WHERE t1.kjywrid=1 and t2.sdyf='201403' "
    "and t1.bblb='1' ORDER BY t2.sdyf DESC";


struct Figures {
  int n = 0;
  double file1 = 0, floor = 0;
  long peakKB = 0;
  long fileBytes = 0;
};

Figures MeasureFile1(int n, const fs::path& dir) {
  Figures f;
  f.n = n;
  const std::string db = (dir / "kq.db").string(), work = (dir / "work").string();
  StartBenchHost(db, work);
  WriteSettledMonth(n);
  RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass);
  RegisterServiceClass(IJWRYNDSBDeclareManager::IID, &kJWRYNDSBDeclareManagerClass);
  Ref<TJWRYNDSBDeclareManager> manager = MakeRef<TJWRYNDSBDeclareManager>();
  if (manager->GenerateDeclareInfo(kBenchMonth, nullptr) != 0)
    throw std::runtime_error(manager->LastError()->GetErrorMessage());
  Ref<IJWRYNDSBDeclareInfo> info = manager->GetDeclareInfos()->FindBySDYFBBLB(kBenchMonth, "1");

  const long before = StatusKB("VmRSS:");
  ResetPeak();
  Status written;
  f.file1 = Seconds([&] { written = manager->GenerateRptKJBGB(info.get(), nullptr); });
  f.peakKB = StatusKB("VmHWM:") - before;
  if (!written.ok()) throw std::runtime_error(written.text());
  f.fileBytes = static_cast<long>(fs::file_size(work + "/TaxMLBd_BDA0610135.xml"));

  const std::string floorOut = (dir / "floor.txt").string();
  const std::string command = "sqlite3 -list " + db + " \"" + kDetailSql + "\" > " + floorOut;
  f.floor = Seconds([&] {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("sqlite3 failed");
  });
  StopBenchHost();
  return f;
}

// An in-process bureau over a database of its own, which the link sends to.
std::unique_ptr<bureau::Bureau> StartBureau(const fs::path& db, const std::string& work) {
  fs::remove(db);
  bureau::BureauConfig config;
  config.dbPath = db.string();
  std::string error;
  std::unique_ptr<bureau::Bureau> bureau = bureau::Bureau::Start(config, &error);
  if (!bureau) throw std::runtime_error(error);
  BenchHost()->services().net = MakeRef<host::NetService>(bureau->Url(), work, 600000);
  return bureau;
}

// The client posts the envelope; the bureau decodes it, validates the five
// documents against its schemas, runs its checks and stores the
// declaration with its rows.
Status SendEnvelope(TJWRYNDSBDeclareManager& m, IJWRYNDSBDeclareInfo* info, const std::string& technic) {
  Ref<INetService> net = NetService();
  Ref<INetRequest> request = net->NewRequest("6012");
  request->Head()->SetSerial(info->GetWYSBH());
  request->Head()->SetFileName(info->GetWYSBH() + ".zip");
  std::string params;
  KQ_RETURN_IF_ERROR(m.RequestParams(info, &params));
  request->Head()->SetParams(params);
  Ref<INetAttachItem> item = request->Attachments()->NewItem();
  item->SetName("technic_file_KJSDSBGB.xml");
  item->SetPath(technic);
  request->Attachments()->Add(item.get());
  const int32_t code = net->Send(request.get());
  if (code == 0) return Status::Ok();
  return Status::Error(code, "the send answered " + std::to_string(code) + ": " + net->ErrorInfo()->GetErrorMessage());
}

// The bureau holds the serial accepted with all its rows; outside the
// timing, so that a refused declaration is never measured as a send.
void RequireAccepted(const bureau::Bureau& bureau, const std::string& serial, int64_t rows) {
  std::vector<bureau::HeldDeclaration> held;
  std::string json, error;
  if (!bureau::FetchDeclarations(bureau.Url(), held, &json, &error)) throw std::runtime_error(error);
  for (const bureau::HeldDeclaration& h : held) {
    if (h.WYSBH != serial) continue;
    for (const bureau::CheckOutcome& c : h.checks)
      if (!c.ok) throw std::runtime_error("the bureau refused " + serial + ": " + c.name + ": " + c.message);
    if (!h.accepted || h.rows != rows)
      throw std::runtime_error("the bureau holds " + serial + (h.accepted ? " accepted" : " refused") + " with " +
                               std::to_string(h.rows) + " rows, not " + std::to_string(rows));
    return;
  }
  throw std::runtime_error("the bureau holds no declaration " + serial);
}

// Alternating pairs (the module first in odd pairs, the floor in even).
// The business files are in the envelope's folder.
void MeasurePairs(int pairs, TJWRYNDSBDeclareManager& m, IJWRYNDSBDeclareInfo* info, const fs::path& dir,
                  const fs::path& envelope, int64_t rows) {
  const std::string work = (dir / "work").string();
  const fs::path files = envelope.parent_path();
  std::vector<double> ratios, cpuRatios;
  std::printf("  the send against its strong floor, %d alternating pairs:\n", pairs);
  for (int r = 0; r < pairs; ++r) {
    double module = 0, moduleCpu = 0;
    floor::Times f;
    auto runModule = [&] {
      std::unique_ptr<bureau::Bureau> bureau = StartBureau(dir / "pair-bureau.db", work);
      std::string technic;
      Status done;
      const double cpu = floor::CpuSeconds();
      module = Seconds([&] {
        done = m.GenerateTechnicFile(kq::TechnicKind::Declaration, info, technic);
        if (done.ok()) done = SendEnvelope(m, info, technic);
      });
      moduleCpu = floor::CpuSeconds() - cpu;
      if (!done.ok()) throw std::runtime_error(done.text());
      RequireAccepted(*bureau, info->GetWYSBH(), rows);
    };
    auto runFloor = [&] { f = floor::Run(files, dir / "floor"); };
    if (r % 2 == 0) {
      runModule();
      runFloor();
    } else {
      runFloor();
      runModule();
    }
    ratios.push_back(module / f.total());
    cpuRatios.push_back(moduleCpu / f.cpu);
    std::printf(
        "    pair %d: module %.2f s, floor %.2f s (zip %.2f, Base64 %.2f, read %.2f), ratio %.2f; "
        "processor time %.2f s / %.2f s = %.2f\n",
        r + 1, module, f.total(), f.zip, f.base64, f.read, ratios.back(), moduleCpu, f.cpu, cpuRatios.back());
    std::fflush(stdout);
  }
  fs::remove(dir / "pair-bureau.db");
  for (std::vector<double>* v : {&ratios, &cpuRatios}) {
    std::sort(v->begin(), v->end());
    std::printf("    %s ratio median %.2f (%.2f-%.2f)\n", v == &ratios ? "wall" : "processor time", (*v)[v->size() / 2],
                v->front(), v->back());
  }
}

void MeasureDeclare(int n, const fs::path& dir, int pairs) {
  const std::string db = (dir / "kq.db").string(), work = (dir / "work").string();
  StartBenchHost(db, work);
  RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass);
  RegisterServiceClass(IJWRYNDSBDeclareManager::IID, &kJWRYNDSBDeclareManagerClass);
  std::unique_ptr<bureau::Bureau> bureau = StartBureau(dir / "bureau.db", work);

  Ref<TJWRYNDSBDeclareManager> m = MakeRef<TJWRYNDSBDeclareManager>();
  Ref<IJWRYNDSBDeclareInfo> info = m->GetDeclareInfos()->FindBySDYFBBLB(kBenchMonth, "1");
  auto step = [&](const char* name, auto&& f) {
    Status done;
    const double s = Seconds([&] { done = f(); });
    if (!done.ok()) throw std::runtime_error(std::string(name) + ": " + done.text());
    std::printf("    %-34s %8.2f s\n", name, s);
  };
  std::printf("  Declare of %d taxpayers, step by step:\n", n);
  step("file 1 (withholding report)", [&] { return m->GenerateRptKJBGB(info.get(), nullptr); });
  step("file 2 (personnel basic data)", [&] { return m->GenerateRptJSWJRFJXX(info.get()); });
  step("file 3 (settlement details)", [&] { return m->GenerateRptJSWJRNDSBXX(info.get(), nullptr); });
  step("file 4 (certificate)", [&] { return m->GenerateCertificateFile(info.get()); });
  std::string technic;
  step("envelope (zip, Base64)", [&] { return m->GenerateTechnicFile(kq::TechnicKind::Declaration, info.get(), technic); });
  step("send (client and bureau)", [&] { return SendEnvelope(*m, info.get(), technic); });
  RequireAccepted(*bureau, info->GetWYSBH(), 13 * int64_t{n});
  if (pairs > 0) {
    MeasurePairs(pairs, *m, info.get(), dir, technic, 13 * int64_t{n});
    BenchHost()->services().net = MakeRef<host::NetService>(bureau->Url(), work, 600000);
  }
  const double total = Seconds([&] {
    Ref<IJWRYNDSBDeclareInfos> infos = m->NewDeclareInfos();
    infos->Add(info.get());
    if (m->Declare(infos.get(), nullptr) != 0) throw std::runtime_error(m->LastError()->GetErrorMessage());
  });
  std::printf("    %-34s %8.2f s\n", "Declare (all of it, bureau included)", total);
  std::printf("    envelope %ld bytes\n", static_cast<long>(fs::file_size(technic)));
  bureau.reset();
  StopBenchHost();
}

}  // namespace
}  // namespace kq::bench

int main(int argc, char** argv) {
  using namespace kq::bench;
  std::vector<int> sizes = {1000, 10000};
  bool send = true;
  int pairs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      std::stringstream list(argv[++i]);
      for (std::string s; std::getline(list, s, ',');) sizes.push_back(std::atoi(s.c_str()));
    } else if (a == "--no-send") {
      send = false;
    } else if (a == "--pairs" && i + 1 < argc) {
      pairs = std::atoi(argv[++i]);
    }
  }
  const fs::path root = fs::temp_directory_path() / ("kq-bench-declare-" + std::to_string(getpid()));
  try {
    std::printf("%10s %8s %10s %10s %8s %12s %12s\n", "taxpayers", "rows", "file 1 s", "floor s", "ratio",
                "peak MB", "file MB");
    for (int n : sizes) {
      const fs::path dir = root / std::to_string(n);
      fs::create_directories(dir);
      Figures f = MeasureFile1(n, dir);
      std::printf("%10d %8d %10.2f %10.2f %8.2f %12.1f %12.1f\n", n, 13 * n, f.file1, f.floor, f.file1 / f.floor,
                  f.peakKB / 1024.0, f.fileBytes / 1048576.0);
      std::fflush(stdout);
    }
    if (send) MeasureDeclare(sizes.back(), root / std::to_string(sizes.back()), pairs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_declare_file: %s\n", e.what());
    return 1;
  }
  if (!std::getenv("KQ_BENCH_KEEP")) fs::remove_all(root);
  return 0;
}
