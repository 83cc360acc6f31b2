// The settlement manager's fixture with the declaration register on top:
// both services entered in the host's registry (so each reaches the other
// through its accessor, as in the module) and a declaration manager.
#pragma once

#include <string>

#include "src/declare/declare_manager.h"
#include "tests/taxmgr/tax_manager_fixture.h"

namespace kq::test {

class DeclareTest : public TaxManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Restarts the host with the current tax month (the database is kept).
  void RestartAt(const std::string& month);

  TJWRYNDSBDeclareManager& declare();
  int32_t DeclareCode() { return declare().LastError()->GetErrorCode(); }
  std::string DeclareMessage() { return declare().LastError()->GetErrorMessage(); }

  // The standard cast with the annual settlements of N001 and N002 saved
  // in the current month (201403).
  void SettleStandardMonth();
  // The declaration of the current month and category as stored.
  Ref<IJWRYNDSBDeclareInfo> Stored(const std::string& sdyf, const std::string& bblb);
  // A file's bytes: of the last send's folder, else of the working folder.
  std::string WorkFile(const std::string& name);

  Ref<TJWRYNDSBDeclareManager> declare_;
};

}  // namespace kq::test
