// The benchmarks' data: a database of N foreign taxpayers of the agent, each
// with the twelve monthly wage returns of 2013 and an annual-bonus return,
// written straight into the host's tables. The current tax month is 201403.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/schema.h"
#include "kq/base/format.h"
#include "src/frame/services.h"
#include "src/taxmgr/month_rows.h"
#include "src/taxmgr/tax_manager.h"

namespace kq::bench {

inline constexpr const char* kBenchMonth = "201403";

// Starts the host on the database file with its own working folder.
// The benchmark program's running host.
inline std::optional<host::RunningHost>& BenchHost() {
  static std::optional<host::RunningHost> running;
  return running;
}

inline void StopBenchHost() { BenchHost().reset(); }

inline void StartBenchHost(const std::string& db, const std::string& work) {
  std::filesystem::create_directories(work);
  host::HostConfig config;
  config.dbPath = db;
  config.workDir = work;
  config.dataDir = KQ_SOURCE_DATA_DIR;
  config.currentMonth = kBenchMonth;
  StopBenchHost();
  BenchHost().emplace(config);
  RebindHost();
}

// A step of the set-up that must succeed.
inline void Must(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what);
}

// One of the host's own statements of the set-up, which must succeed.
inline void MustExec(host::SqliteDB& db, const std::string& sql, const std::vector<DBValue>& args = {}) {
  std::string error;
  Must(db.Exec(sql, args, &error), sql + ": " + error);
}

// Writes the schema, N taxpayers and their returns into the running host's
// database, in one transaction.
inline void WriteTaxYear(int n) {
  std::string error;
  if (!host::ApplySchema(*BenchHost(), &error)) throw std::runtime_error(error);
  host::SqliteDB& db = *BenchHost()->services().db;
  MustExec(db, "BEGIN");
  for (int i = 0; i < n; ++i) {
    const std::string nsrid = Format("B%06d", i);
    MustExec(db, "INSERT INTO NSRJCXXZB (NSRID, KJYWRID, XM, ZZLX, ZZHM, GJ) VALUES (?, 1, ?, '2', ?, '840')",
            {nsrid, Format("Employee %06d", n - i), Format("P%08d", i)});
    const int64_t income = 20000 + (i % 50) * 1000;
    for (int m = 1; m <= 12; ++m)
      MustExec(db, "INSERT INTO GZXJSBB (KJYWRID, NSRID, SDYF, SDXM, SRE, JNJZTS, JNSDJNZF, ZFBT, SKFDFS, FYKCBZ, YNSE, "
              "SJYNSE) VALUES (1, ?, ?, '0101', ?, 20, ?, 1000, ?, 4800, 0, 0)",
              {nsrid, Format("2013%02d", m), income, income, static_cast<int64_t>(i % 4)});
    MustExec(db, "INSERT INTO QNYCXJJSBB (KJYWRID, NSRID, SDYF, SDXM, SRE, JNSDJNZF, SKFDFS) "
            "VALUES (1, ?, '201312', '0103', 60000, 60000, ?)",
            {nsrid, static_cast<int64_t>(i % 2)});
  }
  MustExec(db, "COMMIT");
}

// The rate in percent and the quick deduction of a monthly taxable amount
// by the wage table of 2013 (data/tax_tables.csv from 201109 on).
struct Bracket {
  double percent, quickDeduction;
};
inline Bracket BracketOf2013(double taxable) {
  static constexpr double kBounds[][3] = {{1500, 3, 0},      {4500, 10, 105},   {9000, 20, 555},
                                          {35000, 25, 1005}, {55000, 30, 2755}, {80000, 35, 5505}};
  for (const auto& b : kBounds)
    if (taxable <= b[0]) return {b[1], b[2]};
  return {45, 13505};
}

// N taxpayers with their annual settlements of 2013 stored (13 rows each),
// written straight into the tables in one transaction. Each row's rate
// follows its bracket (the bonus's a twelfth of it), so that the bureau
// accepts the month's declaration.
inline void WriteSettledMonth(int n) {
  WriteTaxYear(n);
  host::SqliteDB& db = *BenchHost()->services().db;
  MustExec(db, "BEGIN");
  for (int i = 0; i < n; ++i) {
    const std::string nsrid = Format("B%06d", i), wyid = Format("W%08d", i);
    MustExec(db, "INSERT INTO JWRYNDSBHZB (KJYWRID, WYID, BBLB, SDYF, QSRQ, ZZRQ, NSRID, ZHNS) VALUES (1, ?, '1', "
            "'201403', '2013-01-01', '2013-12-31', ?, 3)",
            {wyid, nsrid});
    const double income = 20000 + (i % 50) * 1000;
    for (int m = 1; m <= 13; ++m) {
      const bool bonus = m == 13;
      const double sre = bonus ? 60000 : income, taxable = bonus ? 60000 : income - 4800;
      const Bracket b = BracketOf2013(bonus ? taxable / 12 : taxable);
      const double tax = taxable * b.percent / 100 - b.quickDeduction;
      MustExec(db, "INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SRE, SRE_CJ, JNJZTS, FYKCBZ, YNSSDE, SL, "
              "SSKCS, YNSE, YBTSE, JSGS, SDYF) VALUES (1, ?, ?, ?, '1', ?, ?, 20, ?, ?, ?, ?, ?, ?, 0, '201403')",
              {wyid, bonus ? std::string("201312") : Format("2013%02d", m), bonus ? "0103" : "0101", sre, sre,
               bonus ? 0.0 : 4800.0, taxable, b.percent, b.quickDeduction, tax, tax});
    }
  }
  MustExec(db, "COMMIT");
}

// N new annual settlements of 2013 with their rows, one per taxpayer of the
// agent, built from a default load (the batch the save benchmarks save).
inline Ref<IJWRYNDSBTaxSummaryItems> NewSettlements(TJWRYNDSBTaxManager& manager) {
  Ref<IJWRYNDSBTaxSummaryItems> loaded;
  if (manager.LoadSummaryObjects(loaded, nullptr, nullptr) != 0)
    throw std::runtime_error(manager.LastError()->GetErrorMessage());
  Ref<INsrItems> taxpayers = TaxNsrManager()->AgentTaxpayers();
  Ref<IJWRYNDSBTaxSummaryItems> summaries = manager.NewSummaryItems();
  for (int32_t i = 0; i < taxpayers->GetCount(); ++i) {
    Ref<IJWRYNDSBTaxSummaryItem> s = manager.NewSummaryItem();
    s->SetKJYWRID(1);
    s->SetTaxpayer(taxpayers->GetNsrItem(i).get());
    s->SetBBLB("1");
    s->SetWYID(Format("W%08d", i));
    s->SetSDYF(kBenchMonth);
    s->SetSBND("2013");
    if (!BuildMonthRows(&NewDetailRecord, manager.Current().PriorWage().get(), manager.Current().PriorBonus().get(),
                                manager.Current().Details().get(), s.get())
             .ok())
      return {};
    summaries->Add(s.get());
  }
  return summaries;
}

}  // namespace kq::bench
