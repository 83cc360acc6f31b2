/*
 * Checks how the module is started, stopped and unloaded: the service library path is read from a
 * parameter string, registered procedures run in order at init and in reverse at the end, and
 * unloading puts back the application handle. The lists, the path and the handle are global to the
 * process, so the fixture unloads before and after each test. The procedures log to g_calls, whose
 * contents show what ran and in which order.
 */
#include "src/module/module_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/application.h"

namespace kq {
namespace {

std::vector<std::string> g_calls;
void ProcA() { g_calls.push_back("A"); }
void ProcB() { g_calls.push_back("B"); }
void ProcC() { g_calls.push_back("C"); }
// Logs before it throws, so the log shows both that it ran and that the procedures after it still
// did.
void Raises() {
  g_calls.push_back("raise");
  throw std::runtime_error("boom");
}

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleUnload();
    g_calls.clear();
  }
  void TearDown() override { ModuleUnload(); }
};

TEST(GetParamValueTest, ReadsTheTextBetweenKeyAndSemicolon) {
  struct Case {
    const char* params;
    const char* key;
    const char* value;
  } cases[] = {
      {"A=1;SERVICEDLL=C:\\kq\\svc.dll;B=2", "SERVICEDLL", "C:\\kq\\svc.dll"},
      {"A=1;SERVICEDLL=/opt/kq/svc.so", "SERVICEDLL", "/opt/kq/svc.so"},
      {"SERVICEDLL=;B=2", "SERVICEDLL", ""},
      {"A=1;B=2", "SERVICEDLL", ""},
      {"servicedll=x", "SERVICEDLL", ""},  // case-sensitive
      {"A=x=y;B=2", "A", "x=y"},
      {"A=1", "", ""},
      {"XA=1;A=2", "A", "1"},  // the first occurrence of "A=", wherever it is
  };
  for (const Case& c : cases) EXPECT_EQ(GetParamValue(c.params, c.key), c.value) << c.params;
}

TEST_F(ModuleEntryTest, InitStoresThePathAndRunsTheListInOrder) {
  RegisterInitProc(ProcA);
  RegisterInitProc(ProcB);
  RegisterInitProc(ProcA);  // already there
  RegisterInitProc(nullptr);
  RegisterInitProc(Raises);
  RegisterInitProc(ProcC);

  ModuleServicesInit("X=1;SERVICEDLL=C:\\Program Files\\kq\\svc.dll;Y=2");
  EXPECT_EQ(ServiceLibraryPath(), "C:\\Program Files\\kq\\svc.dll");
  EXPECT_EQ(ModuleDirectory(), "C:\\Program Files\\kq\\");
  // Six registrations give four calls: the second ProcA and the null pointer are dropped, and the
  // exception from Raises doesn't stop ProcC.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "B", "raise", "C"}));

  // Each init replaces the stored path. The directory keeps its last separator, of either kind,
  // and is empty for a bare file name.
  ModuleServicesInit("SERVICEDLL=/usr/lib/kq/libsvc.so");
  EXPECT_EQ(ModuleDirectory(), "/usr/lib/kq/");
  ModuleServicesInit("SERVICEDLL=libsvc.so");
  EXPECT_EQ(ModuleDirectory(), "");

  // Every init so far has run the list again, so the log is emptied before counting a single run.
  g_calls.clear();
  ModuleServicesInit("OTHER=1");
  EXPECT_EQ(ServiceLibraryPath(), "");
  EXPECT_EQ(ModuleDirectory(), "");
  EXPECT_EQ(g_calls.size(), 4u) << "the init procedures run without the key too";
}

TEST_F(ModuleEntryTest, FinalRunsTheListInReverse) {
  RegisterFinalProc(ProcA);
  RegisterFinalProc(Raises);
  RegisterFinalProc(ProcB);
  RegisterFinalProc(ProcB);
  RegisterFinalProc(ProcC);
  ModuleServicesFinal();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C", "B", "raise", "A"}));
}

TEST_F(ModuleEntryTest, UnloadRestoresTheHandleAndEmptiesTheLists) {
  platform::SetAppHandle(7);
  // Keeps the handle in place, 7, for ModuleUnload to put back.
  ModuleSetAppHandle(42);
  EXPECT_EQ(platform::GetAppHandle(), 42u);
  RegisterInitProc(ProcA);
  RegisterFinalProc(ProcB);
  ModuleServicesInit("SERVICEDLL=/a/b.so");

  ModuleUnload();
  EXPECT_EQ(platform::GetAppHandle(), 7u);
  EXPECT_EQ(ServiceLibraryPath(), "");
  EXPECT_EQ(ModuleDirectory(), "");
  // Drops the entry ProcA made during init, so an empty log afterwards proves the lists were
  // emptied.
  g_calls.clear();
  ModuleServicesInit("");
  ModuleServicesFinal();
  EXPECT_TRUE(g_calls.empty());

  // A saved handle of 0 is not restored.
  platform::SetAppHandle(0);
  ModuleSetAppHandle(42);
  ModuleUnload();
  EXPECT_EQ(platform::GetAppHandle(), 42u);
  // The 42 stayed in place and TearDown wouldn't remove it, so the global handle is reset by hand
  // for later tests.
  platform::SetAppHandle(0);
}

}  // namespace
}  // namespace kq
