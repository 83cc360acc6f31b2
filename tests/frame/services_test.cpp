// Service access when no host published its entry table. Access through a
// running host is covered by the host's and the end-to-end tests.
#include "src/frame/services.h"

#include <gtest/gtest.h>

#include "kq/errors.h"
#include "platform/window_class.h"
#include "src/declare/declare_manager.h"
#include "src/frame/log.h"
#include "src/frame/service_class.h"
#include "src/module/module_entry.h"
#include "src/payment/tax_pay_manager.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {
namespace {

// Checks what callers get from the service layer while no host has published its table: which
// accessors raise and which answer null, and that registration, logging and the module's start and
// end calls raise nothing. The fixture brings each of its tests into that state and unloads the
// module afterwards. The texts of the service GUIDs need no such state, so they are checked
// without the fixture.
class NoHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::UnregisterWindowClass(kHostWindowClass);
    RebindHost();
  }
  void TearDown() override { ModuleUnload(); }
};

// Takes a plain function pointer, which a lambda converts to only while it captures nothing. An
// empty answer means that f returned normally; an exception not derived from Error passes through
// and fails the test.
std::string ErrorOf(void (*f)()) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

TEST_F(NoHostTest, NothingIsReachable) {
  EXPECT_FALSE(HostTablePresent());
  EXPECT_FALSE(ServiceFactory());
  EXPECT_EQ(ServiceRegistry(), nullptr);
  EXPECT_NO_THROW(RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass));
  EXPECT_NO_THROW(UnregisterServiceClass(IJWRYNDSBTaxManager::IID));
  EXPECT_THROW(NewErrorInfo(), Error);
}

TEST_F(NoHostTest, RaisingAccessorsRaiseTheirMessageLoggingOnesAnswerNull) {
  EXPECT_EQ(ErrorOf([] { GlobalAccess(); }), "创建全局访问接口失败！");
  // DB() raises the text of GlobalAccess(), and TaxTables() below that of CodeDictService(), so
  // the message alone does not tell which of the two was called.
  EXPECT_EQ(ErrorOf([] { DB(); }), "创建全局访问接口失败！");
  EXPECT_EQ(ErrorOf([] { ReportManager(); }), "创建报表管理服务接口失败！");
  EXPECT_EQ(ErrorOf([] { CodeDictService(); }), "创建编码字典访问接口失败！");
  EXPECT_EQ(ErrorOf([] { TaxTables(); }), "创建编码字典访问接口失败！");

  EXPECT_EQ(TaxNsrManager(), nullptr);
  EXPECT_EQ(TaxManager(), nullptr);
  EXPECT_EQ(CZYManager(), nullptr);
  EXPECT_EQ(DeclareManager(), nullptr);
  EXPECT_EQ(FillModeManager(), nullptr);
  EXPECT_EQ(TaxPayG3Manager(), nullptr);
}

TEST_F(NoHostTest, EntryPointsAndLogsStayQuiet) {
  std::string err;
  EXPECT_EQ(ModuleGetServiceClass(GuidToString(IJWRYNDSBTaxManager::IID), err), nullptr);
  // The null answer comes with a text that contains the GUID asked for.
  EXPECT_NE(err.find("{820A925B-3AAE-4FAB-812A-EED4A8555738}"), std::string::npos) << err;

  RegisterTaxManagerService();
  RegisterDeclareManagerService();
  RegisterTaxPayManagerService();
  EXPECT_NO_THROW(ModuleServicesInit("SERVICEDLL=/x/y.so"));
  EXPECT_NO_THROW(ModuleServicesFinal());

  EXPECT_NO_THROW(LogEnter("T.M"));
  EXPECT_NO_THROW(LogLeave("T.M"));
  EXPECT_NO_THROW(LogFailure("failure"));
  EXPECT_NO_THROW(LogError("[T.M]error"));

  // A service needs its error information from the host: without one its
  // class creates nothing.
  EXPECT_EQ(kJWRYNDSBTaxManagerClass.Create(), nullptr);
  EXPECT_STREQ(kJWRYNDSBDeclareManagerClass.className, "TJWRYNDSBDeclareManager");
  EXPECT_STREQ(kJWRYNDSBTaxPayManagerClass.className, "TJWRYNDSBTaxPayManager");
}

TEST(GuidTextTest, RegistryKeysOfTheThreeServices) {
  EXPECT_EQ(GuidToString(IJWRYNDSBTaxManager::IID), "{820A925B-3AAE-4FAB-812A-EED4A8555738}");
  EXPECT_EQ(GuidToString(IJWRYNDSBDeclareManager::IID), "{FC918F78-7B69-4E2F-B82F-77524041BA28}");
  EXPECT_EQ(GuidToString(IJWRYNDSBTaxPayManager::IID), "{A941A769-D29B-407E-8DA9-8090B7B97671}");
}

}  // namespace
}  // namespace kq
