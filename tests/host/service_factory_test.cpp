// The factory, the registry and the entry table, as the module reaches them.
#include "host/service_factory.h"

#include <fstream>
#include <sstream>

#include "host/list_service.h"
#include "host_fixture.h"
#include "kq/error_info.h"
#include "kq/host/global_access.h"
#include "platform/window_class.h"

namespace kq::host {
namespace {

// A service of the kind the module registers.
struct ISample : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0xABCDEF01, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
  virtual int32_t Answer() = 0;
};
struct IOther : IUnknown {
  using Base = IUnknown;
  // Differs from ISample's identifier only in the last byte, 0x56 against 0x55, so an identifier
  // comparison has to reach the very end to tell them apart. Sample does not implement this
  // interface.
  static constexpr Guid IID = {0xABCDEF01, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};
};

// Count of living Sample objects, kept by the constructor and destructor. Tests read it to see
// whether dropping a reference really destroyed the instance.
int g_alive = 0;
class Sample : public RefCounted<ISample> {
 public:
  Sample() { ++g_alive; }
  ~Sample() override { --g_alive; }
  int32_t Answer() override { return 42; }
};

// Detach gives up the reference MakeRef made without releasing it, so the caller receives the
// object with a count of one and owns it.
IUnknown* CreateSample() { return static_cast<ISample*>(MakeRef<Sample>().Detach()); }
IUnknown* CreateNothing() { return nullptr; }
const ServiceClass kSampleClass = {"TSample", &CreateSample};
const ServiceClass kNothingClass = {"TNothing", &CreateNothing};

// What the module does with the entry table: call entry 0 for the factory.
Ref<IServiceFactory> FactoryThroughEntryTable() {
  auto* table = static_cast<HostEntryTable*>(platform::FindWindowClass(kHostWindowClass));
  // The window class is there only while the host runs. An empty Ref comes back otherwise, so
  // callers that use the result at once rely on a started host.
  if (!table) return {};
  IServiceFactory* factory = nullptr;
  table->GetServiceFactory(&factory);
  // GetServiceFactory hands out a reference that belongs to the caller. Adopt takes it over
  // without adding another, which would leak.
  return Ref<IServiceFactory>::Adopt(factory);
}

// The module's accessor pattern: find or create, register, cache without a
// reference, hand the cache's address to the factory.
ISample* g_cache = nullptr;
// Only the first call does the work; later ones return the cached pointer until the factory clears
// it. The pointer is borrowed, so callers must not release it or keep it past the end of the
// service.
ISample* SampleAccessor() {
  if (g_cache) return g_cache;
  Ref<IServiceFactory> factory = FactoryThroughEntryTable();
  // Asks for a running instance before creating one, so that an emptied cache does not lead to a
  // second instance beside a registered one.
  Ref<IUnknown> running = factory->FindService(ISample::IID);
  Ref<ISample> service;
  if (!running) {
    void* out = nullptr;
    // On failure nothing has been registered and the cache is still null, so a later call tries
    // again from the start.
    if (!factory->CreateService(GuidToString(ISample::IID), ISample::IID, &out)) return nullptr;
    service = Ref<ISample>::Adopt(static_cast<ISample*>(out));
    // Must come before `service` leaves scope: the factory takes its own reference here, and
    // without it the new object would die on return and leave g_cache dangling.
    factory->RegisterService(ISample::IID, service.get());
  } else {
    service = QueryRef<ISample>(running);
  }
  g_cache = service.get();
  // The factory gets the address of the variable, not its value, so it can write null there when
  // the service ends. The variable must therefore outlive the registration.
  void** slot = reinterpret_cast<void**>(&g_cache);
  // The check keeps one slot from being entered twice. The end of a service drops its slots too,
  // so the slot is registered again for the next instance.
  if (!factory->IsServiceRefRegistered(slot)) factory->RegisterServiceRef(ISample::IID, slot);
  return g_cache;  // `service` goes: the factory holds the only reference
}

class ServiceFactoryTest : public test::HostTest {
 protected:
  void SetUp() override {
    test::HostTest::SetUp();
    RegisterClass(GuidToString(ISample::IID), &kSampleClass);
  }
  // The base tears down first, while the class descriptions are still registered. Both names are
  // then removed after every test, including those that never added TNothing, and the cache is
  // emptied so that no stale pointer reaches the next test.
  void TearDown() override {
    test::HostTest::TearDown();
    UnregisterClass(GuidToString(ISample::IID));
    UnregisterClass("TNothing");
    g_cache = nullptr;
  }
};

TEST_F(ServiceFactoryTest, EntryTableGivesTheFactoryUntilStop) {
  Ref<IServiceFactory> factory = FactoryThroughEntryTable();
  ASSERT_TRUE(factory);
  // Both sides are brought to the same interface type, so the comparison is between equal base
  // addresses.
  EXPECT_EQ(factory.get(), static_cast<IServiceFactory*>(parts().factory.get()));
  EXPECT_TRUE(factory->GetDebugger());
  Ref<INamedClassList> registry = factory->GetListService()->GetNamedClassList(kServiceRegistryList);
  EXPECT_EQ(registry.get(), static_cast<INamedClassList*>(&ServiceRegistry()));
  EXPECT_EQ(factory->GetListService()->GetNamedClassList(kServiceRegistryList).get(), registry.get());
  EXPECT_GE(registry->IndexOf(GuidToString(IGlobalAccess::IID)), 0);
  // The test gives back its own reference before the host is stopped.
  factory.reset();
  Stop();
  EXPECT_FALSE(platform::FindWindowClass(kHostWindowClass));
  // A negative index means the name is absent: stopping also takes the host's own classes out of
  // the registry.
  EXPECT_LT(ServiceRegistry().IndexOf(GuidToString(IGlobalAccess::IID)), 0);
}

TEST_F(ServiceFactoryTest, CreateServiceByRegisteredName) {
  Ref<IServiceFactory> factory = FactoryThroughEntryTable();
  void* out = nullptr;
  ASSERT_TRUE(factory->CreateService(GuidToString(ISample::IID), ISample::IID, &out));
  Ref<ISample> sample = Ref<ISample>::Adopt(static_cast<ISample*>(out));
  EXPECT_EQ(sample->Answer(), 42);
  // RefCount belongs to the implementation, so the interface pointer is cast down. A count above
  // one would mean that CreateService kept or leaked a reference.
  EXPECT_EQ(static_cast<Sample*>(sample.get())->RefCount(), 1);  // just the caller's

  // The host's own classes are there under the text of their identifiers.
  ASSERT_TRUE(factory->CreateService(GuidToString(IGlobalAccess::IID), IGlobalAccess::IID, &out));
  Ref<IGlobalAccess> access = Ref<IGlobalAccess>::Adopt(static_cast<IGlobalAccess*>(out));
  EXPECT_TRUE(access->DBMechanism());
  EXPECT_EQ(access->KjywrInfo()->KJYWRID(), 1);

  struct Failing {
    std::string name;
    Guid iid;
  };
  RegisterClass("TNothing", &kNothingClass);
  std::string key = GuidToString(ISample::IID);
  std::string lower = key;
  // The identifier contains hex letters, so lowering changes the key. The cast to unsigned char is
  // needed because tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Failing failing[] = {
      {"{00000000-0000-0000-0000-000000000000}", ISample::IID},  // not registered
      {lower, ISample::IID},                                     // names match exactly
      {key, IOther::IID},                                        // the instance lacks the interface
      {"TNothing", ISample::IID},                                // Create made nothing
  };
  // One instance is alive here, the one `sample` still holds, so the count must be back at 1 after
  // the loop.
  int before = g_alive;
  for (const Failing& f : failing) {
    // Starts from a non-null value, so the null seen afterwards proves that a failing call clears
    // the output itself.
    out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(factory->CreateService(f.name, f.iid, &out)) << f.name;
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(g_alive, before);  // the refused instance went again
}

TEST_F(ServiceFactoryTest, CachesAreClearedWhenTheServiceEnds) {
  ISample* first = SampleAccessor();
  ASSERT_TRUE(first);
  EXPECT_EQ(g_alive, 1);
  EXPECT_EQ(SampleAccessor(), first);
  Ref<IServiceFactory> factory = FactoryThroughEntryTable();
  EXPECT_EQ(factory->FindService(ISample::IID).get(), static_cast<IUnknown*>(first));
  EXPECT_TRUE(factory->IsServiceRefRegistered(reinterpret_cast<void**>(&g_cache)));

  // Ending the service nulls the registered slot and drops the last reference, so g_alive falls
  // from 1 to 0 although `factory` is still held.
  parts().factory->UnregisterService(ISample::IID);  // the host ends the service
  EXPECT_EQ(g_cache, nullptr);
  EXPECT_EQ(g_alive, 0);
  EXPECT_FALSE(factory->FindService(ISample::IID));
  EXPECT_FALSE(factory->IsServiceRefRegistered(reinterpret_cast<void**>(&g_cache)));

  ASSERT_TRUE(SampleAccessor());  // made anew
  EXPECT_EQ(g_alive, 1);
  factory.reset();
  Stop();
  // Stopping the host does the same for services still registered, without a call to
  // UnregisterService.
  EXPECT_EQ(g_cache, nullptr);
  EXPECT_EQ(g_alive, 0);
}

TEST_F(ServiceFactoryTest, NewErrorInfoIsASharedRoutine) {
  Ref<IServiceFactory> factory = FactoryThroughEntryTable();
  EXPECT_EQ(factory->GetSharedProc("NoSuchRoutine"), nullptr);
  // The routine comes back untyped and must be cast to exactly its real signature before the call.
  auto proc = reinterpret_cast<NewErrorInfoProc>(factory->GetSharedProc("NewErrorInfo"));
  ASSERT_TRUE(proc);
  IErrorInfo* raw = nullptr;
  proc(&raw);
  ASSERT_TRUE(raw);
  Ref<IErrorInfo> a = Ref<IErrorInfo>::Adopt(raw);
  EXPECT_FALSE(a->HasError());
  a->SetError(kErrDatabase, kMsgDatabase);
  // `raw` can be reused because `a` already owns the first object. Each call makes a separate one.
  proc(&raw);
  Ref<IErrorInfo> b = Ref<IErrorInfo>::Adopt(raw);
  // Assign copies code and message. The later changes to `b` show that the message can be replaced
  // without touching the code and that ClearError resets both.
  b->Assign(a.get());
  EXPECT_EQ(b->GetErrorCode(), kErrDatabase);
  EXPECT_EQ(b->GetErrorMessage(), kMsgDatabase);
  b->SetMessage("other");
  EXPECT_EQ(b->GetErrorCode(), kErrDatabase);
  b->ClearError();
  EXPECT_FALSE(b->HasError());
  EXPECT_EQ(b->GetErrorMessage(), "");
}

TEST(NamedClassList, ExactNamesAndReplacement) {
  Ref<NamedClassList> list = MakeRef<NamedClassList>();
  EXPECT_EQ(list->Add("Key", &kSampleClass), 0);
  EXPECT_EQ(list->Add("Other", &kNothingClass), 1);
  EXPECT_EQ(list->IndexOf("key"), -1);
  EXPECT_EQ(list->IndexOf("Other"), 1);
  list->SetClass(0, &kNothingClass);
  EXPECT_EQ(list->GetClass(0), &kNothingClass);
  EXPECT_EQ(list->GetClass(5), nullptr);
  // Later entries move down, so "Other" goes from index 1 to 0. An index kept across a Delete is
  // no longer valid.
  list->Delete(0);
  EXPECT_EQ(list->IndexOf("Other"), 0);
  list->Delete(-1);  // nothing
  EXPECT_EQ(list->Count(), 1);
}

// Opens the file afresh on each call and gives an empty string if it cannot be read. The tests
// call it while the log is still held, so entries must have reached the file by then.
std::string ReadLog(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(ServiceFactoryTest, LogWritesErrorsAlwaysAndEntriesWhenEnabled) {
  Ref<IDebugger> log = FactoryThroughEntryTable()->GetDebugger();
  EXPECT_FALSE(log->IsActive());
  log->EnterMethod("TJWRYNDSBTaxManager.SaveSummaryItems(", "");
  log->Message("a message", "", 0);
  log->ErrorW("[TJWRYNDSBTaxManager.SaveSummaryItems(]boom", "", 0);
  std::string text = ReadLog(dir_ / "work/kq.log");
  // The newline matters: the error line contains the same method name, but followed by "]", so a
  // search for the name alone would match it.
  EXPECT_EQ(text.find("SaveSummaryItems(\n"), std::string::npos);
  EXPECT_EQ(text.find("a message"), std::string::npos);
  EXPECT_NE(text.find("ERROR [TJWRYNDSBTaxManager.SaveSummaryItems(]boom"), std::string::npos);

  log.reset();
  // Restarts the host with the last argument true, which turns the log active. The debugger must
  // be fetched again, as the old one belonged to the previous run.
  Start(false, "", true);
  log = FactoryThroughEntryTable()->GetDebugger();
  EXPECT_TRUE(log->IsActive());
  log->EnterMethod("TJWRYNDSBDeclareManager.LoadObjects", "");
  log->LeaveMethod("TJWRYNDSBDeclareManager.LoadObjects", "");
  text = ReadLog(dir_ / "work/kq.log");
  EXPECT_NE(text.find("ENTER TJWRYNDSBDeclareManager.LoadObjects"), std::string::npos);
  EXPECT_NE(text.find("LEAVE TJWRYNDSBDeclareManager.LoadObjects"), std::string::npos);
}

}  // namespace
}  // namespace kq::host
