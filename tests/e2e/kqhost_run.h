// The built kqhost, run as a user runs it, in a fresh folder of its own:
// the folder's database and working folder unless the arguments name
// others, standard output and standard error kept apart.
#pragma once

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/host/temp_dir.h"
#include "host/sqlite_db.h"

namespace kq::test {

struct KqhostRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  nlohmann::json json() const { return nlohmann::json::parse(out); }
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

class KqhostTest : public ::testing::Test {
 protected:
  // kqhost with args, in the test's folder as working directory; input
  // becomes standard input (or the file stdinFrom is, a terminal say).
  // global: the folder's --db and --work first.
  KqhostRun Run(const std::string& args, const std::string& input = "", bool global = true,
                const std::string& stdinFrom = "") {
    std::ofstream(dir_ / "in", std::ios::binary) << input;
    const std::string cmd = "cd " + Quoted(dir_.path()) + " && " + Quoted(KQ_KQHOST_PATH) +
                            (global ? " --db " + Quoted(Db()) + " --work " + Quoted(dir_ / "work") : "") + " " +
                            args + " < " + Quoted(stdinFrom.empty() ? std::string(dir_ / "in") : stdinFrom) +
                            " > " + Quoted(dir_ / "out") + " 2> " + Quoted(dir_ / "err");
    const int raw = std::system(cmd.c_str());
    KqhostRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir_ / "out");
    run.err = ReadFile(dir_ / "err");
    return run;
  }
  // Every line a run wrote on standard error starts with "kqhost:".
  static void ExpectErrorLines(const KqhostRun& r, const std::string& args) {
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_EQ(line.rfind("kqhost:", 0), 0u) << args << ": " << line;
  }
  // The JSON of a run that must succeed.
  nlohmann::json Json(const std::string& args) {
    KqhostRun r = Run("--json " + args);
    EXPECT_EQ(r.status, 0) << args << "\n" << r.out << r.err;
    return Parsed(r, args);
  }
  // The JSON a run printed, which must be in the bytes of the whole value's
  // dump: long lists are printed element by element, and nothing may show.
  nlohmann::json Parsed(const KqhostRun& r, const std::string& args) {
    try {
      nlohmann::json j = r.json();
      EXPECT_EQ(r.out, j.dump(2) + "\n") << args;
      return j;
    } catch (const std::exception& e) {
      ADD_FAILURE() << args << ": no JSON: " << e.what() << "\n" << r.out;
      return {};
    }
  }
  // The WYID of the taxpayer's settlement of the current month.
  std::string WyidOf(const std::string& nsrid) {
    for (const nlohmann::json& s : Json("settle list"))
      if (s["NSRID"] == nsrid) return s["WYID"];
    return "";
  }
  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }
  std::string Db() const { return dir_ / "kq.db"; }
  // A second connection to the test's database, as another program holds it.
  Ref<host::SqliteDB> OpenDb() {
    std::string error;
    Ref<host::SqliteDB> db = host::SqliteDB::Open(Db(), &error);
    EXPECT_TRUE(db) << error;
    return db;
  }
  void Sql(const std::string& sql) {
    std::string error;
    EXPECT_TRUE(OpenDb()->Exec(sql, {}, &error)) << sql << ": " << error;
  }
  // The first row's cells of a query, as text.
  std::vector<std::string> SqlRow(const std::string& sql) {
    host::DBResult rows;
    std::string error;
    EXPECT_TRUE(OpenDb()->Select(sql, {}, rows, &error)) << sql << ": " << error;
    std::vector<std::string> cells;
    if (!rows.rows.empty())
      for (const host::DBCell& c : rows.rows[0]) cells.push_back(c.text);
    return cells;
  }
  // The sample year generated and its month 201403 declared.
  void DeclareTheSampleMonth() {
    ASSERT_EQ(Run("init --sample").status, 0);
    ASSERT_EQ(Run("settle generate").status, 0);
    ASSERT_EQ(Run("declare generate").status, 0);
    ASSERT_EQ(Run("declare send --month 201403").status, 0);
  }
  // The annual declaration of month 201403 as `declare list` leaves it
  // (global options before the command, such as a running bureau).
  nlohmann::json AnnualDeclaration(const std::string& globals = "") {
    for (const nlohmann::json& d : Json(globals + "declare list"))
      if (d["SDYF"] == "201403" && d["BBLB"] == "1") return d;
    return {};
  }

  TempDir dir_;
};

}  // namespace kq::test
