// A running host over a database file in a fresh folder, owned by the test
// and stopped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "host/host.h"
#include "host/schema.h"
#include "temp_dir.h"

namespace kq::test {

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  // (Re)starts the host; with schema, the tables and starting values too.
  void Start(bool schema = true, const std::string& month = "", bool log = false) {
    host::HostConfig config;
    config.dbPath = dir_ / "kq.db";
    config.workDir = dir_ / "work";
    config.currentMonth = month;
    config.logEnabled = log;
    Start(config);
    std::string error;
    if (schema) {
      ASSERT_TRUE(host::ApplySchema(host(), &error)) << error;
    }
  }
  void Start(const host::HostConfig& config) {
    host_.reset();
    host_.emplace(config);
  }
  void Stop() { host_.reset(); }

  host::RunningHost& host() { return *host_; }
  host::HostServices& parts() { return host_->services(); }

  TempDir dir_;
  std::optional<host::RunningHost> host_;
};

}  // namespace kq::test
