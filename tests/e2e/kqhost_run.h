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

#include <nlohmann/json.hpp>

#include "../host/temp_dir.h"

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
  // becomes standard input. global: the folder's --db and --work first.
  KqhostRun Run(const std::string& args, const std::string& input = "", bool global = true) {
    std::ofstream(dir_ / "in", std::ios::binary) << input;
    const std::string cmd = "cd " + Quoted(dir_.path()) + " && " + Quoted(KQ_KQHOST_PATH) +
                            (global ? " --db " + Quoted(Db()) + " --work " + Quoted(dir_ / "work") : "") + " " +
                            args + " < " + Quoted(dir_ / "in") + " > " + Quoted(dir_ / "out") + " 2> " +
                            Quoted(dir_ / "err");
    const int raw = std::system(cmd.c_str());
    KqhostRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir_ / "out");
    run.err = ReadFile(dir_ / "err");
    return run;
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

  TempDir dir_;
};

}  // namespace kq::test
