// A started host with the register and return tables, and small helpers to
// put rows in them.
#pragma once

#include <gtest/gtest.h>

#include "host/register_schema.h"
#include "host_fixture.h"

namespace kq::test {

class RegisterTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    std::string error;
    ASSERT_TRUE(host::ApplyRegisterSchema(&error)) << error;
  }

  void Sql(const std::string& sql) { ASSERT_TRUE(parts().db->Exec(sql)) << sql; }

  // A taxpayer of agent `agent` with the given extra columns ("ZTBH, SFWJRY"
  // and their values "1, 0").
  void AddTaxpayer(const std::string& nsrid, int agent = 1, const std::string& columns = "",
                   const std::string& values = "") {
    Sql("INSERT INTO NSRJCXXZB (NSRID, KJYWRID, XM, ZZLX, ZZHM, GJ" + (columns.empty() ? "" : ", " + columns) +
        ") VALUES ('" + nsrid + "', " + std::to_string(agent) + ", 'Name " + nsrid + "', '2', 'P" + nsrid +
        "', '840'" + (values.empty() ? "" : ", " + values) + ")");
  }

  // One number of a stored row.
  std::string Cell(const std::string& sql) {
    host::DBResult r;
    EXPECT_TRUE(parts().db->Select(sql, {}, r)) << sql;
    return r.rows.empty() ? std::string("<none>") : r.rows[0][0].text;
  }
};

}  // namespace kq::test
