// The schema: every table, the rules the module relies on, the indexes its
// queries need.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/schema.h"
#include "host_fixture.h"
#include "kq/base/faulty_files.h"

namespace kq::host {
namespace {

// Checks the database that the host fixture has set up with the schema already applied. Some tests
// read SQLite's own description of tables and query plans; others insert rows and expect the
// constraints to refuse them, or apply the schema again and look for changes. The helpers turn
// columns, plans and errors into plain strings and lists to compare. Statements with placeholders
// are filled in as text before they run.
class SchemaTest : public test::HostTest {
 protected:
  std::vector<std::string> Columns(const std::string& table) {
    DBResult info;
    EXPECT_TRUE(parts().db->Select("SELECT name FROM pragma_table_info(?) ORDER BY cid", {table}, info));
    std::vector<std::string> names;
    for (const auto& row : info.rows) names.push_back(row[0].text);
    return names;
  }

  // SQLite's plan for a statement, all its lines joined.
  std::string Plan(const std::string& sql) {
    DBResult plan;
    EXPECT_TRUE(parts().db->Select("EXPLAIN QUERY PLAN " + sql, {}, plan)) << sql;
    std::string text;
    for (const auto& row : plan.rows) text += row.back().text + "\n";
    return text;
  }

  // The template with each "%s" replaced by the next value.
  static std::string Fill(std::string sql, std::initializer_list<std::string> values) {
    // Each value goes into the first "%s" still left, so there must be no more values than
    // placeholders: replace throws when none is found. Nothing is quoted here; the quotes belong
    // in the template.
    for (const std::string& v : values) sql.replace(sql.find("%s"), 2, v);
    return sql;
  }

  // Runs through a command object because the tests need the text of the error as well as the
  // result.
  bool Exec(const std::string& sql, std::string* error = nullptr) {
    Ref<IDBCommand> c = parts().db->NewCommand(false);
    bool ok = c->ExecuteSQL(sql);
    if (error) *error = c->LastErrorText();
    return ok;
  }
};

TEST_F(SchemaTest, EveryTableAndInitRunsAgain) {
  // The comparison is exact and in alphabetical order, so a new table must be added here in its
  // sorted place.
  std::vector<std::string> expected = {"GZXJSBB",       "JWRYNDSBHZB", "JWRYNDSBHZBBG", "JWRYNDSBJKMX",
                                       "JWRYNDSBJKZB",  "JWRYNDSBMXB", "JWRYNDSBMXBBG", "JWRYNDSBSBB",
                                       "KJYWRXX",       "NSRJCXXZB",   "QNYCXJJSBB",    "SJBGTZ",
                                       "XTSZ"};
  EXPECT_EQ(TableNames(host()), expected);
  // A marked value shows whether applying the schema again overwrites data; the single row checked
  // below shows that the agent is not inserted twice.
  ASSERT_TRUE(parts().db->Exec("UPDATE KJYWRXX SET KJYWRMC = 'changed'"));
  std::string error;
  ASSERT_TRUE(ApplySchema(host(), &error)) << error;
  EXPECT_EQ(TableNames(host()), expected);
  DBResult agents;
  ASSERT_TRUE(parts().db->Select("SELECT KJYWRMC FROM KJYWRXX", {}, agents));
  ASSERT_EQ(agents.rows.size(), 1u);
  EXPECT_EQ(agents.rows[0][0].text, "changed");  // kept
}

// Either file that cannot be read fails the apply with the file system's
// reason, before anything of either reaches the database.
TEST_F(SchemaTest, AFileThatCannotBeReadNamesItsCauseAndChangesNothing) {
  ASSERT_TRUE(parts().db->Exec("UPDATE KJYWRXX SET KJYWRMC = 'changed'"));
  // The dropped index is a probe: if any of the schema ran despite the failure, the index could
  // come back. The list is therefore taken after the drop.
  ASSERT_TRUE(parts().db->Exec("DROP INDEX " + IndexNames(host()).front()));
  const std::vector<std::string> indexes = IndexNames(host());
  // The number says which file access fails. The second case is the telling one: schema.sql has
  // been read by then, yet none of it may have run when host_defaults.sql fails.
  for (const auto& [k, file] : {std::pair{1, "schema.sql"}, std::pair{2, "host_defaults.sql"}}) {
    FaultyFiles faulty;
    faulty.FailAt(k);
    std::string error;
    EXPECT_FALSE(ApplySchema(host(), &error)) << file;
    EXPECT_NE(error.find("injected file fault at '"), std::string::npos) << error;
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_EQ(IndexNames(host()), indexes) << file;
  }
  DBResult agents;
  ASSERT_TRUE(parts().db->Select("SELECT KJYWRMC FROM KJYWRXX", {}, agents));
  ASSERT_EQ(agents.rows.size(), 1u);
  EXPECT_EQ(agents.rows[0][0].text, "changed");
}

TEST_F(SchemaTest, BackupTablesHoldTheLiveColumnsAndTheAmendmentNumber) {
  for (const std::string live : {"JWRYNDSBHZB", "JWRYNDSBMXB"}) {
    std::vector<std::string> backup = Columns(live + "BG");
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(backup.back(), "XZCS");
    // With XZCS taken off the end, the remaining columns must match the live table in both name
    // and order, so a column added to one table has to go into the other at the same place.
    backup.pop_back();
    EXPECT_EQ(backup, Columns(live)) << live;
  }
}

TEST_F(SchemaTest, PaymentHeaderLeavesAmountsAndFlagsToTheDeclaration) {
  // The payment list reads "SELECT *" over the header joined with the
  // declaration and takes these by name: they must be the declaration's.
  std::vector<std::string> header = Columns("JWRYNDSBJKZB");
  for (const char* column : {"SJYNSE", "SJYJSE", "KKFKBZ", "KKFKTBBZ"})
    EXPECT_EQ(std::count(header.begin(), header.end(), column), 0) << column;
  std::vector<std::string> declaration = Columns("JWRYNDSBSBB");
  // Absence from the header would also hold if the column existed nowhere, so this makes sure that
  // the declaration really has it.
  EXPECT_EQ(std::count(declaration.begin(), declaration.end(), "KKFKTBBZ"), 1);
}

TEST_F(SchemaTest, ASecondSummaryOfTheSamePeriodIsRefused) {
  const std::string insert =
      "INSERT INTO JWRYNDSBHZB (KJYWRID ,WYID ,BBLB ,SDYF ,QSRQ ,ZZRQ ,NSRID ,SFGG, ZHNS, JNWFWDW1, JNWFWZW1, "
      "JNWFWDD1, JNWFWDW2, JNWFWZW2, JNWFWDD2, JNWFWDW3, JNWFWZW3, JNWFWDD3)VALUES(1, '%s', '1', '%s', "
      "'2013-01-01', '2013-12-31', 'N001', 0, 0, '', '', '', '', '', '', '', '', '')";
  std::string error;
  ASSERT_TRUE(Exec(Fill(insert, {"W1", "201401"}), &error)) << error;
  // Both the WYID and the SDYF differ from the first row, so the refusal comes from the taxpayer,
  // category and period, which the template holds fixed.
  EXPECT_FALSE(Exec(Fill(insert, {"W2", "201402"}), &error));  // same taxpayer, category, period
  EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos) << error;
  EXPECT_FALSE(Exec(Fill(insert, {"W1", "201403"}), &error));  // same WYID
  EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos) << error;
}

TEST_F(SchemaTest, DetailRowsAreUniqueWithinTheirSummary) {
  const std::string row =
      "INSERT INTO JWRYNDSBMXB (KJYWRID, HZID, MXSDYF, SDXM, BBLB, SDYF, SRE) VALUES (1, 'W1', '%s', '%s', '1', "
      "'201401', 15.50)";
  std::string error;
  ASSERT_TRUE(Exec(Fill(row, {"201312", "0101"}), &error)) << error;
  // The item code is part of what makes a row unique: the same summary and month may hold 0101 and
  // 0103, but not 0101 twice.
  ASSERT_TRUE(Exec(Fill(row, {"201312", "0103"}), &error)) << error;  // the bonus row of the same month
  EXPECT_FALSE(Exec(Fill(row, {"201312", "0101"}), &error));
  EXPECT_NE(error.find("UNIQUE constraint failed"), std::string::npos);
  Ref<IDBQuery> q = parts().db->NewQuery();
  ASSERT_TRUE(q->OpenSQL("SELECT MXSDYF, SDXM, SRE FROM JWRYNDSBMXB ORDER BY SDXM"));
  // Sorting by item puts 0101 first of the two accepted rows. Stored as a number, it would lose
  // its leading zero.
  EXPECT_EQ(q->Fields()->FieldByName("SDXM")->AsString(), "0101");  // codes stay text
  // 15.50 is held in ten-thousandths, hence 155000.
  EXPECT_EQ(q->Fields()->FieldByName("SRE")->AsCurrency().raw, 155000);
}

TEST_F(SchemaTest, TheModulesQueriesUseIndexes) {
  const char* queries[] = {
      "SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = 1 AND HZID = 'W'",
      "SELECT * FROM JWRYNDSBMXB WHERE KJYWRID = 1 AND MXSDYF >= '201301' AND MXSDYF <= '201312'",
      "SELECT * FROM JWRYNDSBHZB WHERE KJYWRID = 1 AND SDYF = '201401'",
      "SELECT SDYF FROM JWRYNDSBHZB WHERE KJYWRID = 1 AND NSRID = 'N'  AND  BBLB = '1' AND QSRQ = '2013-01-01' "
      "AND ZZRQ = '2013-12-31' ",
      "SELECT * FROM GZXJSBB WHERE NSRID = 'N' AND SDXM = '0101' AND SDYF >= '201301' AND SDYF <= '201312'",
      "SELECT * FROM QNYCXJJSBB WHERE NSRID = 'N' AND SDXM = '0103' AND SDYF >= '201301' AND SDYF <= '201312'",
      "SELECT * FROM JWRYNDSBSBB z1 WHERE KJYWRID=1 AND SDYF = '201401' ORDER BY SDYF DESC, BBLB",
      "SELECT * FROM JWRYNDSBJKMX WHERE KJYWRID=1 and WYSBH='S'",
      "SELECT * FROM JWRYNDSBJKZB A JOIN JWRYNDSBSBB B ON A.WYSBH=B.WYSBH WHERE B.KJYWRID=1 AND B.KKFKBZ = 1",
      "SELECT * FROM JWRYNDSBHZBBG WHERE KJYWRID=1 AND SDYF='201401' AND XZCS=1 AND BBLB='1'",
      "SELECT * FROM JWRYNDSBMXBBG WHERE KJYWRID=1 AND SDYF='201401' AND XZCS=1 AND BBLB='1'",
      "SELECT count(DISTINCT HZID) AS NSRC FROM JWRYNDSBMXB t1 LEFT JOIN JWRYNDSBHZB t2 ON t1.HZID = t2.WYID "
      "WHERE t1.KJYWRID = 1 AND t1.BBLB = '1' AND t2.SDYF = '201401'",
  };
  for (const char* sql : queries) {
    std::string plan = Plan(sql);
    // SQLite writes USING when a step goes through an index or a primary key. That alone is not
    // enough, because a full pass over an index says USING too, so queries on a single table must
    // also be free of SCAN.
    EXPECT_NE(plan.find("USING"), std::string::npos) << sql << "\n" << plan;
    // Scanning one table of a join in full is fine when the other is searched.
    if (std::string(sql).find("JOIN") == std::string::npos) {
      EXPECT_EQ(plan.find("SCAN"), std::string::npos) << sql << "\n" << plan;
    }
  }
}

}  // namespace
}  // namespace kq::host
