// A bureau on a free loopback port over a database in a fresh folder, and
// the host's network service pointed at it; both end with the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bureau/bureau.h"
#include "bureau/bureau_control.h"
#include "declaration_files.h"
#include "host/net_service.h"
#include "tests/host/temp_dir.h"

namespace kq::test {

class BureauTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "work");
    StartBureau();
    net_ = MakeRef<host::NetService>(bureau_->Url(), dir_ / "work", 10000);
  }

  // The bureau over config_ (a test may change it and start again).
  void StartBureau() {
    config_.dbPath = dir_ / "bureau.db";
    config_.silentHoldMs = 5000;
    std::string error;
    bureau_ = bureau::Bureau::Start(config_, &error);
    ASSERT_TRUE(bureau_) << error;
  }

  // Sends the declaration under "6012" as the module does: the envelope in
  // the working folder, attached under its own name.
  int32_t Send(const DeclarationFiles& d, host::NetService* net = nullptr) {
    if (!net) net = net_.get();
    const std::string path = dir_ / ("work/" + d.Serial() + ".xml");
    {
      std::ofstream out(path, std::ios::binary);
      out << d.Envelope(dir_.path());
    }
    Ref<INetRequest> request = net->NewRequest("6012");
    request->Head()->SetSerial(d.Serial());
    request->Head()->SetFileName(d.Serial() + ".zip");
    request->Head()->SetParams(d.Params());
    Ref<INetAttachItem> item = request->Attachments()->NewItem();
    item->SetName(d.Serial() + ".xml");
    item->SetPath(path);
    request->Attachments()->Add(item.get());
    return net->Send(request.get());
  }

  std::vector<bureau::HeldDeclaration> Held() {
    std::vector<bureau::HeldDeclaration> list;
    std::string error;
    EXPECT_TRUE(bureau::FetchDeclarations(bureau_->Url(), list, nullptr, &error)) << error;
    return list;
  }

  void SetAnswer(const std::string& code, int32_t result, const std::string& message, bool silent = false) {
    std::string error;
    ASSERT_TRUE(bureau::SetNextAnswer(bureau_->Url(), code, {result, message, silent}, &error)) << error;
  }

  TempDir dir_;
  bureau::BureauConfig config_;
  std::unique_ptr<bureau::Bureau> bureau_;
  Ref<host::NetService> net_;
};

}  // namespace kq::test
