// IKjywrInfo: the withholding agent, the one row of table KJYWRXX.
#pragma once

#include <string>

#include "host/sqlite_db.h"
#include "kq/host/agent.h"

namespace kq::host {

class Agent : public RefCounted<IKjywrInfo> {
 public:
  explicit Agent(Ref<SqliteDB> db) : db_(std::move(db)) {}

  std::string IndustryCode() override { return Attribute("HYDM"); }
  std::string RegistrationType() override { return Attribute("DJZCLXDM"); }
  int32_t KJYWRID() override { return Integer("KJYWRID"); }
  std::string LegalRepresentative() override { return Attribute("FDDBRXM"); }
  std::string HandlingPerson() override { return Attribute("JBRXM"); }
  std::string TaxOfficeCode() override { return Attribute("ZGSWJGDM"); }
  std::string RegistrationSeq() override { return Attribute("DJXH"); }
  std::string TaxOfficeName() override { return Attribute("ZGSWJGMC"); }
  std::string NSRSBH() override { return Attribute("NSRSBH"); }
  std::string SWDJZH() override { return Attribute("SWDJZH"); }
  bool IndustryFlag() override { return Integer("SSHYBZ") != 0; }
  std::string TaxAdministrator() override { return Attribute("SSGLYDM"); }
  std::string Name() override { return Attribute("KJYWRMC"); }
  std::string TaxSubOffice() override { return Attribute("ZGSWSKFJDM"); }
  std::string Affiliation() override { return Attribute("DWLSGXDM"); }
  std::string BureauUnitNo() override { return Attribute("BTFDWBH"); }
  std::string FilingAccount() override { return Attribute("DZBSZHH"); }
  int32_t DeclareMode() override { return Integer("BMSBMS"); }
  bool DepartmentChosen() override { return !Attribute("BMBH").empty(); }
  std::string DepartmentCode() override { return Attribute("BMBH"); }
  std::string DepartmentName() override { return Attribute("BMMC"); }

  // A column of the agent row by name; empty when there is no row or column.
  std::string Attribute(const std::string& column);
  // An integer column; 0 when there is no row or column.
  int32_t Integer(const std::string& column);
  // Makes month ("yyyymm") the agent's current tax month (column DQSSYF);
  // false with SQLite's text in *error.
  [[nodiscard]] bool SetCurrentMonth(const std::string& month, std::string* error);
  // Reads the row again at the next use.
  void Reload() { loaded_ = false; }

 private:
  // Reads the row until there is one (init may write it after start-up).
  const DBResult& Row();
  const DBCell* Cell(const std::string& column);

  Ref<SqliteDB> db_;
  bool loaded_ = false;
  DBResult row_;
};

}  // namespace kq::host
