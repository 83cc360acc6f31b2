/*
 * Runs each test against a real host over a database file in the test's own folder. StartAt builds
 * the host for a chosen month, the imports fill its tables from CSV text, and the manager then
 * loads and settles what they hold. Helpers that return a value check with EXPECT and carry on
 * after a failure, because ASSERT works only in void functions.
 */
#include "tests/taxmgr/tax_manager_fixture.h"

#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/schema.h"
#include "src/frame/services.h"

namespace kq::test {

void TaxManagerTest::TearDown() {
  // The manager goes before the host it was made under, here and in StartAt.
  manager_.reset();
  host_.reset();
}

void TaxManagerTest::StartAt(const std::string& month) {
  manager_.reset();
  host::HostConfig config;
  config.dbPath = dir_ / "kq.db";
  config.workDir = dir_ / "work";
  config.dataDir = KQ_SOURCE_DATA_DIR;
  config.currentMonth = month;
  host_.reset();
  host_.emplace(config);
  RebindHost();
  std::string error;
  // This also runs over a database kept from an earlier start, so ApplySchema has to accept tables
  // that already exist.
  ASSERT_TRUE(host::ApplySchema(host(), &error)) << error;
}

TJWRYNDSBTaxManager& TaxManagerTest::manager() {
  if (!manager_) manager_ = MakeRef<TJWRYNDSBTaxManager>();
  return *manager_;
}

void TaxManagerTest::Import(host::ImportKind kind, const std::string& csv) {
  host::ImportResult r = host::ImportCsvText(kind, csv);
  ASSERT_TRUE(r.ok()) << r.Report("csv");
}

// The income fills both SRE and JNSDJNZF: N002, 201303 and 20000 give
// "N002,201303,20000,20,20000,1000,0,4800,0,0". With no months only the header is returned.
std::string WageCsv(const std::string& nsrid, const std::vector<std::string>& months, const std::string& income,
                    int skfdfs) {
  std::string csv = "NSRID,SDYF,SRE,JNJZTS,JNSDJNZF,ZFBT,SKFDFS,FYKCBZ,YNSE,SJYNSE\n";
  for (const std::string& m : months)
    csv += nsrid + "," + m + "," + income + ",20," + income + ",1000," + std::to_string(skfdfs) + ",4800,0,0\n";
  return csv;
}

void TaxManagerTest::ImportStandardCast() {
  Import(host::ImportKind::Taxpayers,
         "NSRID,XM,ZZLX,ZZHM,GJ,ZTBH\n"
         "N001,Alice O'Brien,2,P001,840,0\n"
         "N002,김민준,2,P002,410,0\n"
         "N003,Zoe Zhang,2,P003,826,1\n"
         "N004,Émile Durand,2,P004,250,0\n");
  std::vector<std::string> year;
  // Pads the month to two digits: 9 gives "201309", 10 gives "201310".
  for (int m = 1; m <= 12; ++m) year.push_back("2013" + std::string(m < 10 ? "0" : "") + std::to_string(m));
  Import(host::ImportKind::Wages, WageCsv("N001", year, "30000"));
  Import(host::ImportKind::Wages, WageCsv("N002", {"201303"}, "20000"));
  Import(host::ImportKind::Bonus, "NSRID,SDYF,SRE,JNSDJNZF,SKFDFS\nN001,201302,60000,60000,0\n");
}

int64_t TaxManagerTest::Count(const std::string& sql) {
  host::DBResult r = Rows(sql);
  // -1 tells a result without rows from a real count of 0.
  return r.rows.empty() ? -1 : r.rows[0][0].integer;
}

host::DBResult TaxManagerTest::Rows(const std::string& sql) {
  host::DBResult r;
  std::string error;
  EXPECT_TRUE(parts().db->Select(sql, {}, r, &error)) << sql << ": " << error;
  return r;
}

void TaxManagerTest::Sql(const std::string& sql) {
  std::string error;
  ASSERT_TRUE(parts().db->Exec(sql, {}, &error)) << sql << ": " << error;
}

Ref<INsrItem> TaxManagerTest::Taxpayer(const std::string& nsrid) {
  Ref<INsrItems> all = TaxNsrManager()->AllTaxpayers();
  const int32_t at = all->IndexOfNSRID(nsrid);
  // An unknown number gives an empty Ref, and Taxpayers passes that on to AddNsrItem unchecked.
  return at >= 0 ? all->GetNsrItem(at) : Ref<INsrItem>();
}

Ref<INsrItems> TaxManagerTest::Taxpayers(const std::vector<std::string>& nsrids) {
  Ref<INsrItems> list = TaxNsrManager()->NewList();
  for (const std::string& id : nsrids) list->AddNsrItem(Taxpayer(id).get());
  return list;
}

std::string TaxManagerTest::ReportText() {
  // The error message is itself the path of the report, so read it before another manager call can
  // replace the last error.
  EXPECT_EQ(ErrorCode(), kErrReportFile) << ErrorMessage();
  std::ifstream in(ErrorMessage(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();  // UTF-8 without a byte order mark, as written
}

Ref<IJWRYNDSBTaxSummaryItems> TaxManagerTest::LoadDefault() {
  Ref<IJWRYNDSBTaxSummaryItems> summaries;
  EXPECT_EQ(manager().LoadSummaryObjects(summaries, nullptr, nullptr), 0) << ErrorMessage();
  return summaries;
}

Ref<IJWRYNDSBTaxSummaryItems> TaxManagerTest::Generate(const std::vector<std::string>& nsrids) {
  // The returned list is dropped; the call is there so that generation runs on a manager that has
  // already loaded the month.
  LoadDefault();
  Ref<IJWRYNDSBTaxSummaryItems> generated;
  EXPECT_EQ(manager().GenerateTaxItemsByNsrNew(Taxpayers(nsrids).get(), generated, nullptr), 0) << ErrorMessage();
  return generated;
}

}  // namespace kq::test
