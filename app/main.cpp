// kqhost: the host application's command line. The parser (CLI11) is built
// here from the global options and the command table; global options may
// stand before or after the command.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/command_words.h"
#include "app/commands.h"
#include "app/output.h"
#include "host/host.h"

namespace kq::app {
namespace {

// Binds the global options to the fields of options, which the parse fills later, so options must
// outlive app's parse. The defaults shown in the help are captured here from the fields' present
// values, so the environment has to be read before this call.
void AddGlobalOptions(CLI::App& app, GlobalOptions& options) {
  // CLI11 takes an empty string from a validator as a pass; any other text is the error shown to
  // the user.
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
  // The range also bounds the later conversion to milliseconds, at most 3,600,000.
  app.add_option("--net-timeout", options.netTimeout, "seconds a send waits for the bureau's answer")
      ->type_name("SECONDS")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
}

// kqhost help [COMMAND [ACTION]]: the general help or a command's (help
// itself included).
CommandSetup AddHelpCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand("help", "describe kqhost or one command");
  // Shared because the parse fills the list after this function has returned; the copy held by the
  // lambda keeps it alive until the command runs. root and global are held by reference and must
  // live as long.
  auto name = std::make_shared<std::vector<std::string>>();
  sub->add_option("COMMAND", *name, "the command (and action) to describe");
  return {sub, [&root, &global, name]() {
            // Walks down the command tree one word at a time, from the root; with no words the
            // target stays the root and the general help is printed.
            const CLI::App* target = &root;
            std::string parents;  // the names before target's, as CLI11 prints them in its usage line
            std::string path;     // the names given so far
            for (const std::string& word : *name) {
              const CLI::App* next = nullptr;
              std::vector<std::string> names;
              // The empty filter makes CLI11 return all the subcommands; the overload without an
              // argument would give just those that were parsed.
              for (const CLI::App* s : target->get_subcommands({})) {
                names.push_back(s->get_name());
                if (s->get_name() == word) next = s;
              }
              // An empty path means the first word failed, so it is called a command; a later word
              // is an action of the path so far.
              if (!next) {
                const std::string near = NearestName(word, names);
                return UsageError("help", (path.empty() ? "no command '" : "no action '") + word + "'" +
                                              (path.empty() ? "" : " of " + path) +
                                              (near.empty() ? "" : " (did you mean '" + near + "'?)") +
                                              "; see kqhost help" + (path.empty() ? "" : " " + path));
              }
              // Uses target's name before target moves on: for a command and its action, parents
              // ends as "kqhost" and the command, without the action, which help() adds itself.
              parents += (parents.empty() ? "" : " ") + target->get_name();
              path += (path.empty() ? "" : " ") + word;
              target = next;
            }
            const std::string help = target->help(parents);
            Print(global, {{"help", help}}, help);
            return kExitOk;
          }};
}

// Whether the words ask for JSON (known before they are parsed, for the
// output of a parse that fails).
bool AsksForJson(const std::vector<std::string>& args) {
  // A word after "--" is an argument, not an option, so the search ends there.
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--json") return true;
  }
  return false;
}

// Defaults of the global options from the environment: KQ_DB, KQ_WORK.
void EnvironmentDefaults(GlobalOptions& options) {
  // A variable that is set but empty counts as not set and leaves the built-in default.
  if (const char* db = std::getenv("KQ_DB"); db && *db) options.db = db;
  if (const char* work = std::getenv("KQ_WORK"); work && *work) options.work = work;
}

const char* const kExitRule =
    "Exit status: 0 done (also when there is nothing to do, which is said), 1 the\n"
    "work failed or was refused (the reason on standard error, each line starting\n"
    "with \"kqhost:\"), 2 bad usage. With --json, standard output holds exactly one\n"
    "JSON document, a failure's with {\"error\": {\"code\", \"message\"}} and a code\n"
    "that is not 0.";

// Sets up the parser, answers --version and help, then runs the chosen command and returns its
// exit status. The commands hold references to app and options, so they can be run only while this
// function is active.
int Run(int argc, char** argv) {
  const std::string version = host::HostConfig{}.productVersion;
  CLI::App app{"kqhost: the annual settlement of foreign individuals' income tax, run by hand or by a script.",
               "kqhost"};
  bool versionAsked = false;  // answered before the parse (below)
  app.add_flag("--version", versionAsked, "print kqhost's version and exit");
  app.require_subcommand(1);
  // CLI11 subcommands inherit this setting when they are created, so it must come before the
  // commands are added below.
  app.fallthrough();  // global options after the command too
  app.footer(std::string("kqhost help COMMAND (or kqhost COMMAND --help) describes a command.\n"
                         "KQ_DB and KQ_WORK set the defaults of --db and --work.\n\n") +
             kExitRule);
  app.get_formatter()->column_width(32);
  GlobalOptions options;
  EnvironmentDefaults(options);
  AddGlobalOptions(app, options);

  std::vector<CommandSetup> commands;
  // Each setup pairs a subcommand, owned by app, with the function that runs it; the pointer is
  // what finds the chosen one after the parse.
  for (AddCommand add : Commands()) commands.push_back(add(app, options));
  commands.push_back(AddHelpCommand(app, options));

  const std::vector<std::string> args(argv + 1, argv + argc);
  // Set ahead of the parse so that a usage error is already written in the form asked for; the
  // parsed flag replaces it afterwards.
  SetJsonOutput(AsksForJson(args));
  // --version stands alone, before the command is required.
  if (std::find(args.begin(), args.end(), "--version") != args.end() &&
      std::find(args.begin(), args.end(), "--help") == args.end()) {
    // Nothing is parsed yet, so the flag comes from the early scan of the words.
    options.json = JsonOutput();
    Print(options, {{"program", "kqhost"}, {"version", version}}, "kqhost " + version + "\n");
    return kExitOk;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // The help text is caught in a string instead of going to the console, so that it can be put
    // in a JSON document too.
    std::ostringstream out, err;
    (void)app.exit(e, out, err);  // the help of the command that asked for it
    // The exception cut the parse short, so options.json may not hold the flag yet.
    options.json = JsonOutput();
    Print(options, {{"help", out.str()}}, out.str());
    return kExitOk;
  } catch (const CLI::CallForAllHelp& e) {
    std::ostringstream out, err;
    (void)app.exit(e, out, err);
    options.json = JsonOutput();
    Print(options, {{"help", out.str()}}, out.str());
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    // CLI11's help requests are parse errors by type as well, so this handler must stay after the
    // two above, or --help would end as bad usage.
    const UsageLine usage = UsageOf(app, args, e);
    return UsageError(usage.command, usage.message);
  }
  SetJsonOutput(options.json);
  if (options.json && TheListOutput().format != ListFormat::Text)
    return UsageError("", "--json and --format are two outputs; give one");
  const CLI::App* chosen = ChosenSubcommand(app);
  for (const CommandSetup& c : commands) {
    if (c.app != chosen) continue;
    try {
      // An exception that leaves a command becomes a reported failure with an exit status instead
      // of ending the process abruptly.
      return c.run();
    } catch (const std::exception& e) {
      return Failure(options, "kqhost stopped on an unexpected error", 0, e.what());
    }
  }
  return UsageError("", "no command given; see kqhost help");
}

}  // namespace
}  // namespace kq::app

// FinishOutput receives the command's status and returns the one the process ends with, so it must
// stay the last step.
int main(int argc, char** argv) { return kq::app::FinishOutput(kq::app::Run(argc, argv)); }
