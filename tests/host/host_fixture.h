// A started host over a database file in a fresh folder, stopped afterwards.
#pragma once

#include <gtest/gtest.h>

#include "host/host.h"
#include "host/host_runtime.h"
#include "host/schema.h"
#include "temp_dir.h"

namespace kq::test {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { host::StopHost(); }

  // (Re)starts the host; with schema, the tables and starting values too.
  void Start(bool schema = true, const std::string& month = "", bool log = false) {
    host::HostConfig config;
    config.dbPath = dir_ / "kq.db";
    config.workDir = dir_ / "work";
    config.currentMonth = month;
    config.logEnabled = log;
    host::StartHost(config);
    std::string error;
    if (schema) {
      ASSERT_TRUE(host::ApplySchema(&error)) << error;
    }
  }

  host::HostParts& parts() { return *host::Parts(); }

  TempDir dir_;
};

}  // namespace kq::test
