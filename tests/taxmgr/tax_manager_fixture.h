// A started host over a database file in a fresh folder, with the register
// and return tables, the project's dictionaries, a current tax month, and
// the settlement data manager on top.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/csv_import.h"
#include "host/host.h"
#include "src/taxmgr/tax_manager.h"
#include "tests/host/temp_dir.h"

namespace kq::test {

class TaxManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { StartAt("201403"); }
  void TearDown() override;

  // (Re)starts the host with the current tax month; the database is kept.
  // The manager is made anew on the next use.
  void StartAt(const std::string& month);

  // The manager; made on first use (it takes the agent's taxpayers then).
  TJWRYNDSBTaxManager& manager();
  // A new manager, as a new run of the host would make it.
  void NewManager() { manager_.reset(); }

  // Imports CSV text of taxpayers, wages or bonus returns (must succeed).
  void Import(host::ImportKind kind, const std::string& csv);
  // The standard cast: Alice O'Brien (N001, wages of 2013 and a bonus in
  // 201302), 김민준 (N002, wages of March 2013 only), Zoe (N003, status 1,
  // does not qualify), Émile (N004, no returns).
  void ImportStandardCast();

  // The stored summaries and detail rows.
  int64_t Summaries() { return Count("SELECT COUNT(*) FROM JWRYNDSBHZB"); }
  int64_t DetailRows() { return Count("SELECT COUNT(*) FROM JWRYNDSBMXB"); }
  // One integer of a statement; all the rows of another.
  int64_t Count(const std::string& sql);
  host::DBResult Rows(const std::string& sql);
  void Sql(const std::string& sql);

  // A register record of the agent's list.
  Ref<INsrItem> Taxpayer(const std::string& nsrid);
  // A list of register records.
  Ref<INsrItems> Taxpayers(const std::vector<std::string>& nsrids);

  // The text of the report file that LastError names (code 2).
  std::string ReportText();
  int32_t ErrorCode() { return manager().LastError()->GetErrorCode(); }
  std::string ErrorMessage() { return manager().LastError()->GetErrorMessage(); }

  // Loads the current month with the default condition.
  Ref<IJWRYNDSBTaxSummaryItems> LoadDefault();
  // Generates (newer form) and saves the annual settlements of the taxpayers.
  Ref<IJWRYNDSBTaxSummaryItems> Generate(const std::vector<std::string>& nsrids);

  host::RunningHost& host() { return *host_; }
  host::HostServices& parts() { return host_->services(); }

  TempDir dir_;
  std::optional<host::RunningHost> host_;
  Ref<TJWRYNDSBTaxManager> manager_;
};

// A wages CSV: one row per month "yyyymm" of months, the same amounts.
std::string WageCsv(const std::string& nsrid, const std::vector<std::string>& months, const std::string& income,
                    int skfdfs = 0);

}  // namespace kq::test
