// The command line's shared pieces: global options, exit statuses and how a
// command reports bad usage.
#pragma once

#include <string>

namespace kq::app {

constexpr int kExitOk = 0;       // done, also "nothing to do" (said)
constexpr int kExitFailure = 1;  // the work failed or was refused
constexpr int kExitUsage = 2;    // bad usage or a bad value

struct GlobalOptions {
  std::string db = "kq.db";
  std::string work = "kq-work";
  std::string month;   // "yyyymm"; empty: the agent's current month
  std::string module;  // the module library; empty: KQ_MODULE or the built one
  bool json = false;
  bool log = false;    // entries and exits in the log too
  std::string bureau;  // a running bureau's URL; empty: the simulator in this process
  int netTimeout = 30; // seconds a send waits for the bureau's answer
};

// Bad usage or a bad value found by a command after parsing: one line
// "kqhost: <command>: <message>" on standard error (with --json also the
// failure of the run's document, code 2); exit 2.
int UsageError(const std::string& command, const std::string& message);

}  // namespace kq::app
