// kqhost calc end to end: the built program, the module loaded by the host,
// rows in as JSON on standard input, rows out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell on JSON rows and checks its exit status, its output and
// its error text. Each test gets a directory of its own, where Calc() writes the input, redirects
// both output streams to files and reads them back into a CalcRun. Good input is compared as
// parsed JSON and, where the printed form matters, as raw text. Bad input must end with status 2,
// print no rows and say where the fault is.
struct CalcRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KqhostCalc : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() / ("kq-calc-" + std::to_string(getpid()) + "-" +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  CalcRun Calc(const std::string& input) {
    // The temporary stream closes at the end of this statement, so the whole input is on disk
    // before the shell opens it.
    std::ofstream(dir / "in.json", std::ios::binary) << input;
    const std::string command = std::string("'") + KQ_KQHOST_PATH + "' --work '" + (dir / "work").string() +
                                "' calc < '" + (dir / "in.json").string() + "' > '" + (dir / "out").string() +
                                "' 2> '" + (dir / "err").string() + "'";
    CalcRun r;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A shell that did not exit normally
    // gives -1, which matches no expected status.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir / "out");
    r.err = ReadFile(dir / "err");
    return r;
  }

  fs::path dir;
};

// A wage row (the employer bears the tax, June 2019) and a bonus row with its
// companion wage item; the values are worked out in tests/records.
TEST_F(KqhostCalc, ComputesAnArrayOfRows) {
  CalcRun r = Calc(R"([
    {"SDXM": "0101", "SKFDFS": 1, "MXSDYF": "201906", "JNSDJNZF": 10000},
    {"SDXM": "0103", "SKFDFS": "0", "MXSDYF": "201912", "JNSDJNZF": "36000", "WDKJZE": 100,
     "W": {"SRE": 3000, "FYKCBZ": 5000, "SQKCXMHJ": 500}},
    {"SDXM": "0101", "SKFDFS": 9, "MXSDYF": "201906"}
  ])");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json rows = nlohmann::json::parse(r.out);
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["result"], 0);
  // The three amounts fit together: 10344.444 less 4800 is 5544.444, 10% of that less 210 is
  // 344.444, and this tax on top of the 10000 paid out gives 10344.444 again.
  EXPECT_DOUBLE_EQ(rows[0]["YNSSDE"].get<double>(), 5544.44);
  EXPECT_DOUBLE_EQ(rows[0]["YNSE"].get<double>(), 344.44);
  EXPECT_DOUBLE_EQ(rows[0]["SRE"].get<double>(), 10344.444);
  EXPECT_EQ(rows[0]["JSGS"], 3);        // a new row's formula
  EXPECT_EQ(rows[0]["IsChanged"], false);
  EXPECT_EQ(rows[1]["result"], 0);
  // The wage item falls short of its allowance by 5000 - (3000 - 500) = 2500, and WDKJZE adds 100,
  // which makes 2600. The tax is then 3% of 36000 - 2600 = 33400, which is 1002.
  EXPECT_DOUBLE_EQ(rows[1]["MSXMHJ"].get<double>(), 2600);
  EXPECT_DOUBLE_EQ(rows[1]["YNSE"].get<double>(), 1002);
  // A row that cannot be computed reports it in its own result; the run still exits with 0 and the
  // other rows keep their values.
  EXPECT_EQ(rows[2]["result"], -1);
  // Every property, amounts printed with their four stored decimals.
  EXPECT_EQ(rows[0].size(), 57u);
  // Searched in the raw text because parsing would drop the trailing zeros.
  EXPECT_NE(r.out.find("\"SRE\": 10344.4440"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"FYKCBZ\": 4800.0000"), std::string::npos);
}

TEST_F(KqhostCalc, OneObjectGivesOneObject) {
  CalcRun r = Calc(R"({"SDXM": "0101", "SKFDFS": 0, "MXSDYF": "201906", "JNSDJNZF": 16800})");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json row = nlohmann::json::parse(r.out);
  ASSERT_TRUE(row.is_object());
  // 16800 less 4800 is 12000, and 10% of that less 210 is 990.
  EXPECT_DOUBLE_EQ(row["YNSE"].get<double>(), 990);
  EXPECT_EQ(row["UniqueID"], "0__0101_201906");
}

TEST_F(KqhostCalc, BadInputNamesRowAndFieldAndPrintsNothing) {
  struct Case {
    const char* input;
    const char* message;
  };
  // Rows are counted from 1, and a field of the companion item is named by its path, as in
  // W.NOSUCH. In the first case row 1 is good, yet nothing may be printed, so output has to wait
  // until every row has been read.
  const Case cases[] = {
      {R"([{"SDXM": "0101"}, {"JNSDJNZF": 1, "NOSUCH": 2}])", "row 2, field \"NOSUCH\""},
      {R"([{"JNSDJNZF": "abc"}])", "row 1, field \"JNSDJNZF\""},
      {R"([{"SKFDFS": "x"}])", "row 1, field \"SKFDFS\""},
      {R"([{"SDXM": "0103", "W": {"SRE": 1, "NOSUCH": 1}}])", "row 1, field \"W.NOSUCH\""},
      {R"([{"UniqueID": "k"}])", "row 1, field \"UniqueID\""},
      {R"([{"SDXM": null}])", "row 1, field \"SDXM\""},
      {R"([1])", "row 1"},
      {R"({"SDXM": )", "no JSON"},
      {R"("text")", "no row"},
      {R"([{"JNSDJNZF": 1e400}])", "out of range"},
      {R"([{"JNSDJNZF": -1e400}])", "out of range"},
  };
  // Both deep texts are properly closed, so depth is the only thing wrong with them. At 200000
  // levels, a reader that recursed without a limit could exhaust its stack.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string deepObject = [] {
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "{\"W\":";
    return text + "1" + std::string(200000, '}');
  }();
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The cases hold bare pointers into deep and deepObject, so both strings must outlive the loop.
  all.push_back({deep.c_str(), "deeper than 64 levels"});
  all.push_back({deepObject.c_str(), "deeper than 64 levels"});
  for (const Case& c : all) {
    CalcRun r = Calc(c.input);
    // Keeps a failure message from printing the huge nested inputs in full.
    const std::string shown = std::string(c.input).substr(0, 60);
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
  }
}

}  // namespace
