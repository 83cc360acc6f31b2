/*
 * Runs the payment manager against a bureau simulator started afresh for each test. SetUp starts
 * the simulator, points the network service at its address, then settles and generates the
 * declarations of 201403. From there a test usually calls DeclareAccepted, downloads the batches
 * with Owed and pays them. Prepared answers go to the same simulator, so they must be set before
 * the call they are meant for.
 */
#include "tests/payment/pay_fixture.h"

#include <fstream>

#include "host/net_service.h"
#include "src/frame/services.h"
#include "src/payment/pay_values.h"

namespace kq::test {

void PayTest::SetUp() {
  DeclareTest::SetUp();
  RegisterServiceClass(IJWRYNDSBTaxPayManager::IID, &kJWRYNDSBTaxPayManagerClass);
  bureau::BureauConfig config;
  config.dbPath = dir_ / "bureau.db";
  config.silentHoldMs = 3000;
  std::string error;
  bureau_ = bureau::Bureau::Start(config, &error);
  ASSERT_TRUE(bureau_) << error;
  // Needs the running simulator, whose address is known only after Start.
  parts().net = MakeRef<host::NetService>(bureau_->Url(), dir_ / "work", 10000);
  SettleStandardMonth();
  ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
}

// The manager is released before the base fixture takes down what it works with, and the simulator
// goes last.
void PayTest::TearDown() {
  pay_.reset();
  DeclareTest::TearDown();
  bureau_.reset();
}

// Made on first use and kept for the test, so PayCode and PayMessage read the error of the same
// manager that ran the last call.
TJWRYNDSBTaxPayManager& PayTest::pay() {
  if (!pay_) pay_ = MakeRef<TJWRYNDSBTaxPayManager>();
  return *pay_;
}

// Declares all categories in one call, then looks each up again to take its serial. The serials
// come back in the order of the categories, so {"1"} gives a single serial at index 0.
std::vector<std::string> PayTest::DeclareAccepted(const std::vector<std::string>& categories) {
  Ref<IJWRYNDSBDeclareInfos> infos = declare().NewDeclareInfos();
  for (const std::string& bblb : categories) infos->Add(Stored("201403", bblb).get());
  EXPECT_EQ(declare().Declare(infos.get(), nullptr), 0) << DeclareMessage();
  std::vector<std::string> serials;
  for (const std::string& bblb : categories) {
    Ref<IJWRYNDSBDeclareInfo> info = Stored("201403", bblb);
    serials.push_back(info->GetWYSBH());
    Sql("UPDATE JWRYNDSBSBB SET SBFKBZ = 3, ZFBZ = -2 WHERE WYSBH = '" + info->GetWYSBH() + "'");
  }
  // The UPDATE above goes straight to the table, past the declaration manager. Its loaded list is
  // dropped so that later reads see the accepted state.
  declare().ClearDeclareInfos();
  return serials;
}

Ref<ITaxPayG3Condition> PayTest::Months(const std::string& from, const std::string& to) {
  Ref<ITaxPayG3Condition> condition = pay().CreateServiceObject1();
  pay::SetText(condition.get(), "SDYF_Q", from);
  pay::SetText(condition.get(), "SDYF_Z", to);
  return condition;
}

// DownLoadMX creates the list through the reference. It answers 1 when nothing is owed, which
// fails the check here, so call this only for months with something to pay.
Ref<ITaxPayG3PCItems> PayTest::Owed(const std::string& from, const std::string& to) {
  Ref<ITaxPayG3PCItems> items;
  EXPECT_EQ(pay().DownLoadMX(items, Months(from, to).get(), nullptr), 0) << PayMessage();
  return items;
}

Ref<ITaxPayG3Payer> PayTest::Payer() { return pay().CreateServiceObject2(); }

// A failed ASSERT leaves only this helper; the test that called it runs on with the failure
// recorded.
void PayTest::SetPaymentAnswer(const std::string& code, const std::string& form, const std::string& returnCode,
                               const std::string& message) {
  std::string error;
  ASSERT_TRUE(bureau::SetPaymentAnswer(bureau_->Url(), code, {form, returnCode, message}, &error)) << error;
}

void PayTest::SetAnswer(const std::string& code, int32_t result, const std::string& message) {
  std::string error;
  ASSERT_TRUE(bureau::SetNextAnswer(bureau_->Url(), code, {result, message, false}, &error)) << error;
}

std::vector<bureau::VoucherDeduction> PayTest::Deductions() {
  std::vector<bureau::VoucherDeduction> list;
  std::string error;
  EXPECT_TRUE(bureau::FetchDeductions(bureau_->Url(), list, &error)) << error;
  return list;
}

TableContents PayTest::Tables() { return DumpTables(*parts().db); }

std::string PayTest::WriteWorkFile(const std::string& name, const std::string& bytes) {
  const std::string path = dir_ / ("work/" + name);
  // Binary mode keeps the bytes exactly as given, and the temporary stream closes at the end of
  // the statement, so the file is complete before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

}  // namespace kq::test
