// The built module loaded with dlopen and driven in the order the host
// application drives it.
#include <gtest/gtest.h>

#include <optional>

#include "tests/host/temp_dir.h"
#include "host/host.h"
#include "host/list_service.h"
#include "host/module_loader.h"
#include "kq/managers.h"
#include "platform/application.h"

namespace kq::host {
namespace {

// Pairs an interface's IID with the class name the module must report for it. The table serves
// twice: each key must be found after loading and be gone from the registry after unloading.
struct ServiceKey {
  Guid iid;
  const char* className;
};
const ServiceKey kServices[] = {
    {IJWRYNDSBTaxManager::IID, "TJWRYNDSBTaxManager"},
    {IJWRYNDSBDeclareManager::IID, "TJWRYNDSBDeclareManager"},
    {IJWRYNDSBTaxPayManager::IID, "TJWRYNDSBTaxPayManager"},
};

// The last error of a new instance of service I, made through the factory.
template <class I>
void ExpectCleanLastError(IServiceFactory& factory) {
  void* out = nullptr;
  // ASSERT_TRUE leaves only this helper, so the calling test still goes on to the next service.
  ASSERT_TRUE(factory.CreateService(GuidToString(I::IID), I::IID, &out)) << GuidToString(I::IID);
  Ref<I> service = Ref<I>::Adopt(static_cast<I*>(out));
  Ref<IErrorInfo> lastError = service->LastError();
  ASSERT_TRUE(lastError);
  EXPECT_EQ(lastError->GetErrorCode(), 0);
  EXPECT_EQ(lastError->GetErrorMessage(), "");
}

// A test's ModuleLoader is a local variable, so it is gone before TearDown ends the host it was
// loaded into. dir_ is declared before host_ and outlives it.
class ModuleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostConfig config;
    config.dbPath = dir_ / "kq.db";
    config.workDir = dir_ / "work";
    host_.emplace(config);
  }
  void TearDown() override { host_.reset(); }

  test::TempDir dir_;
  std::optional<RunningHost> host_;
};

TEST_F(ModuleLoadTest, CallingOrderOfTheHost) {
  // 7 marks the handle from before the load: loading replaces it with kHostWindowHandle, and
  // unloading must bring back 7, not 0.
  platform::SetAppHandle(7);
  ModuleLoader module;
  std::string error;
  // SERVICEDLL stands between two other entries, so loading has to cope with neighbours on both
  // sides.
  ASSERT_TRUE(module.Load(*host_, KQ_MODULE_PATH, error, std::string("FIRST=1;SERVICEDLL=") + KQ_MODULE_PATH + ";LAST=2;"))
      << error;
  EXPECT_EQ(platform::GetAppHandle(), ModuleLoader::kHostWindowHandle);
  module.SetServiceFactory(reinterpret_cast<void*>(0x1234));  // changes nothing

  for (const ServiceKey& s : kServices) {
    // The text set beforehand shows that a successful lookup empties the message and does not
    // merely leave it alone.
    std::string errMsg = "stale";
    const ServiceClass* cls = module.GetServiceClass(GuidToString(s.iid), errMsg);
    ASSERT_TRUE(cls) << errMsg;
    EXPECT_STREQ(cls->className, s.className);
    EXPECT_EQ(errMsg, "");
    EXPECT_GE(ServiceRegistry().IndexOf(GuidToString(s.iid)), 0);
  }
  // One key was never registered; the other is registered but written in lower case. Both must
  // fail, so keys are matched by their exact text.
  std::string unknown = "{00000000-1111-2222-3333-444444444444}";
  std::string lower = GuidToString(IJWRYNDSBDeclareManager::IID);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& key : {unknown, lower}) {
    std::string errMsg;
    EXPECT_FALSE(module.GetServiceClass(key, errMsg)) << key;
    EXPECT_EQ(errMsg, key + "服务不存在或尚未注册！");
  }

  IServiceFactory& factory = *host_->services().factory;
  ExpectCleanLastError<IJWRYNDSBTaxManager>(factory);
  ExpectCleanLastError<IJWRYNDSBDeclareManager>(factory);
  ExpectCleanLastError<IJWRYNDSBTaxPayManager>(factory);

  module.Unload();  // ServicesFinal, then dlclose
  EXPECT_FALSE(module.Loaded());
  for (const ServiceKey& s : kServices) EXPECT_LT(ServiceRegistry().IndexOf(GuidToString(s.iid)), 0);
  EXPECT_EQ(platform::GetAppHandle(), 7u);  // the module gave the handle back
  // The handle belongs to the process, not to the fixture, so it is set back for the tests that
  // follow.
  platform::SetAppHandle(0);
}

TEST_F(ModuleLoadTest, LoadsAgainAfterUnload) {
  // No Unload is called here: the loader's destructor at the end of the first round must leave the
  // host fit to load the same library again.
  for (int round = 0; round < 2; ++round) {
    ModuleLoader module;
    std::string error;
    ASSERT_TRUE(module.Load(*host_, KQ_MODULE_PATH, error)) << error;
    std::string errMsg;
    EXPECT_TRUE(module.GetServiceClass(GuidToString(IJWRYNDSBTaxManager::IID), errMsg)) << errMsg;
  }
}

TEST_F(ModuleLoadTest, RefusesAMissingLibrary) {
  ModuleLoader module;
  std::string error;
  EXPECT_FALSE(module.Load(*host_, dir_ / "no-such-module.so", error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(module.Loaded());
}

}  // namespace
}  // namespace kq::host
