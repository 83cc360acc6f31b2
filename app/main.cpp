// kqhost: the host application's command line. The parser (CLI11) is built
// here from the global options and the command table; global options may
// stand before or after the command.
#include <exception>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/commands.h"
#include "app/output.h"
#include "host/host.h"

namespace kq::app {
namespace {

void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
  const CLI::Validator notEmpty(
      [](std::string& v) { return v.empty() ? std::string("needs a value") : std::string(); }, "");
  app.add_option("--db", options.db, "the database")->type_name("FILE")->capture_default_str()->check(notEmpty);
  app.add_option("--work", options.work, "working and exchange folder")
      ->type_name("DIR")
      ->capture_default_str()
      ->check(notEmpty);
  app.add_option("--month", options.month, "current tax month for this run")->type_name("")->check(MonthText());
  app.add_option("--module", options.module, "the service module (default: KQ_MODULE or the built one)")
      ->type_name("FILE");
  app.add_flag("--json", options.json, "machine-readable output on standard output");
  app.add_flag("--log", options.log, "log entries and exits too (errors are always logged)");
  app.add_option("--bureau", options.bureau,
                 "a running tax bureau (kqbureau serve); default: the simulator in this process over "
                 "bureau.db in the working folder")
      ->type_name("URL")
      ->check(notEmpty);
  app.add_option("--net-timeout", options.netTimeout, "seconds a send waits for the bureau's answer")
      ->type_name("SECONDS")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
}

// kqhost help [COMMAND]: the general help or a command's.
CommandSetup AddHelpCommand(CLI::App& root) {
  CLI::App* sub = root.add_subcommand("help", "describe kqhost or one command");
  auto name = std::make_shared<std::vector<std::string>>();
  sub->add_option("COMMAND", *name, "the command (and action) to describe");
  return {sub, [&root, sub, name]() {
            const CLI::App* target = &root;
            std::string parents;  // the names before target's, as CLI11 prints them in its usage line
            for (const std::string& word : *name) {
              const CLI::App* next = nullptr;
              for (const CLI::App* s : target->get_subcommands({}))
                if (s->get_name() == word && s != sub) next = s;
              if (!next) return UsageError("help", "no command '" + word + "'; kqhost --help lists them");
              parents += (parents.empty() ? "" : " ") + target->get_name();
              target = next;
            }
            std::cout << target->help(parents);
            return kExitOk;
          }};
}

int Main(int argc, char** argv) {
  CLI::App app{"kqhost: the annual settlement of foreign individuals' income tax, run by hand or by a script.",
               "kqhost"};
  app.set_version_flag("--version", "kqhost " + host::HostConfig{}.productVersion);
  app.require_subcommand(1);
  app.fallthrough();  // global options after the command too
  app.footer("kqhost help COMMAND (or kqhost COMMAND --help) describes a command.");
  app.get_formatter()->column_width(32);
  GlobalOptions options;
  AddGlobalOptions(app, options);

  std::vector<CommandSetup> commands;
  for (AddCommand add : Commands()) commands.push_back(add(app, options));
  commands.push_back(AddHelpCommand(app));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }
  const CLI::App* chosen = ChosenSubcommand(app);
  for (const CommandSetup& c : commands) {
    if (c.app != chosen) continue;
    try {
      return c.run();
    } catch (const std::exception& e) {
      return Failure(options, "kqhost stopped on an unexpected error", 0, e.what());
    }
  }
  return kExitUsage;
}

}  // namespace
}  // namespace kq::app

int main(int argc, char** argv) { return kq::app::Main(argc, argv); }
