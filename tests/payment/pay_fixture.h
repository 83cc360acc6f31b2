// The payment manager over the declaration register's fixture, with the
// bureau simulator on loopback: the standard month settled, declared to the
// bureau and marked accepted as its feedback would mark it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "src/payment/tax_pay_manager.h"
#include "tests/declare/declare_fixture.h"
#include "tests/declare/table_dump.h"

namespace kq::test {

class PayTest : public DeclareTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  TJWRYNDSBTaxPayManager& pay();
  int32_t PayCode() { return pay().LastError()->GetErrorCode(); }
  std::string PayMessage() { return pay().LastError()->GetErrorMessage(); }

  // Declares the month's categories to the bureau and marks them accepted
  // (SBFKBZ 3) in the register; answers their serials.
  std::vector<std::string> DeclareAccepted(const std::vector<std::string>& categories);
  // A condition of the months (empty: no bound).
  Ref<ITaxPayG3Condition> Months(const std::string& from, const std::string& to);
  // The owed batches of the months (DownLoadMX must succeed).
  Ref<ITaxPayG3PCItems> Owed(const std::string& from, const std::string& to);
  // The payer of the agent's settings.
  Ref<ITaxPayG3Payer> Payer();

  void SetPaymentAnswer(const std::string& code, const std::string& form, const std::string& returnCode = "",
                        const std::string& message = "");
  void SetAnswer(const std::string& code, int32_t result, const std::string& message);
  std::vector<bureau::VoucherDeduction> Deductions();
  // Every table of the agent's database.
  TableContents Tables();
  // Writes a working-folder file and answers its path.
  std::string WriteWorkFile(const std::string& name, const std::string& bytes);

  std::unique_ptr<bureau::Bureau> bureau_;
  Ref<TJWRYNDSBTaxPayManager> pay_;
};

}  // namespace kq::test
