/*
 * Builds the declaration tests' environment on top of the settlement fixture: it enters both
 * manager services in the registry, creates the declaration manager on first use, and reads back
 * stored declarations and written files. SetUp and RestartAt let the base fixture start the host
 * first, then register.
 */
#include "tests/declare/declare_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/frame/services.h"

namespace kq::test {

namespace {

void RegisterModuleServices() {
  RegisterServiceClass(IJWRYNDSBTaxManager::IID, &kJWRYNDSBTaxManagerClass);
  RegisterServiceClass(IJWRYNDSBDeclareManager::IID, &kJWRYNDSBDeclareManagerClass);
}

}  // namespace

void DeclareTest::SetUp() {
  TaxManagerTest::SetUp();
  RegisterModuleServices();
}

void DeclareTest::TearDown() {
  // The manager is released while the host beneath it still exists.
  declare_.reset();
  TaxManagerTest::TearDown();
}

void DeclareTest::RestartAt(const std::string& month) {
  declare_.reset();
  StartAt(month);
  RegisterModuleServices();
}

TJWRYNDSBDeclareManager& DeclareTest::declare() {
  if (!declare_) declare_ = MakeRef<TJWRYNDSBDeclareManager>();
  return *declare_;
}

void DeclareTest::SettleStandardMonth() {
  ImportStandardCast();
  Generate({"N001", "N002"});
}

Ref<IJWRYNDSBDeclareInfo> DeclareTest::Stored(const std::string& sdyf, const std::string& bblb) {
  Ref<IJWRYNDSBDeclareInfos> infos;
  EXPECT_EQ(declare().LoadObjects(infos, true, sdyf, bblb, -1, -1, -1, ""), 0) << DeclareMessage();
  // An empty list gives a null Ref, so callers check it before use.
  return infos->GetCount() > 0 ? infos->GetInfo(0) : Ref<IJWRYNDSBDeclareInfo>();
}

std::string DeclareTest::WorkFile(const std::string& name) {
  // A file of the last send is in that send's folder.
  std::filesystem::path path = dir_ / ("work/" + name);
  // The name is appended directly, so SendFolder() has to end in a separator.
  if (declare_ && !declare_->SendFolder().empty() && std::filesystem::exists(declare_->SendFolder() + name))
    path = declare_->SendFolder() + name;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace kq::test
