// kqhost: the host application's command line. Global options may stand
// before or after the command; everything else goes to the command.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli.h"
#include "kq/base/month.h"

namespace kq::app {
namespace {

constexpr const char* kGeneralHelp =
    "usage: kqhost [global options] COMMAND [arguments]\n"
    "\n"
    "Global options:\n"
    "  --db FILE        the database (default kq.db)\n"
    "  --work DIR       working and exchange folder (default kq-work)\n"
    "  --month yyyymm   current tax month for this run\n"
    "  --module FILE    the service module (default: KQ_MODULE or the built one)\n"
    "  --json           machine-readable output on standard output\n"
    "  --log            log entries and exits too (errors are always logged)\n"
    "\n"
    "Commands:\n";

void PrintGeneralHelp(std::ostream& out) {
  out << kGeneralHelp;
  for (const Command& c : Commands()) {
    std::string name = c.name;
    out << "  " << name << std::string(name.size() < 10 ? 10 - name.size() : 1, ' ') << c.summary << "\n";
  }
  out << "\nkqhost COMMAND --help describes a command.\n";
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

// Takes the global options out of args; false with a message on bad usage.
bool ParseGlobal(std::vector<std::string>& args, GlobalOptions& options, std::string& message) {
  struct ValueOption {
    const char* name;
    std::string* target;
  };
  const ValueOption valueOptions[] = {
      {"--db", &options.db}, {"--work", &options.work}, {"--month", &options.month}, {"--module", &options.module}};
  for (const ValueOption& o : valueOptions) {
    bool missing = false;
    while (TakeValue(args, o.name, *o.target, missing)) {}
    if (missing) {
      message = std::string(o.name) + " needs a value";
      return false;
    }
  }
  while (TakeFlag(args, "--json")) options.json = true;
  while (TakeFlag(args, "--log")) options.log = true;
  if (!options.month.empty() && !Month::Parse(options.month)) {
    message = "--month takes a month yyyymm, not '" + options.month + "'";
    return false;
  }
  if (options.db.empty() || options.work.empty()) {
    message = "--db and --work need a value";
    return false;
  }
  return true;
}

int Main(std::vector<std::string> args) {
  GlobalOptions options;
  std::string message;
  if (!ParseGlobal(args, options, message)) {
    std::cerr << "kqhost: " << message << "\n\n";
    PrintGeneralHelp(std::cerr);
    return kExitUsage;
  }
  if (args.empty()) {
    PrintGeneralHelp(std::cerr);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintGeneralHelp(std::cout);
    return kExitOk;
  }
  const Command* command = FindCommand(args[0]);
  if (!command) {
    std::cerr << "kqhost: unknown command '" << args[0] << "'\n\n";
    PrintGeneralHelp(std::cerr);
    return kExitUsage;
  }
  args.erase(args.begin());
  if (TakeHelp(args)) {
    std::cout << command->help;
    return kExitOk;
  }
  return command->run(options, std::move(args));
}

}  // namespace
}  // namespace kq::app

int main(int argc, char** argv) {
  return kq::app::Main(std::vector<std::string>(argv + 1, argv + argc));
}
