// The table of kqhost's commands. Each command lives in its own file
// (app/cmd_<name>.cpp) and offers one function that adds its subcommand to
// the program's parser, with its options and help, and hands back what to
// run when it was chosen. main parses once, runs the chosen command's
// action and maps the outcome to the exit status.
//
// A new command: write app/cmd_<name>.cpp with `CommandSetup Add<Name>Command
// (CLI::App& root, const GlobalOptions& global)`, declare it below and enter
// it in Commands() (app/commands.cpp). Its action starts a ModuleSession
// (app/module_session.h) for the global options.
#pragma once

#include <functional>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli.h"

namespace kq::app {

struct CommandSetup {
  CLI::App* app = nullptr;   // the subcommand in the parser
  std::function<int()> run;  // its action: the exit status
};

// Adds a command to root; global holds the parsed global options by the
// time the action runs.
using AddCommand = CommandSetup (*)(CLI::App& root, const GlobalOptions& global);

CommandSetup AddInitCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddImportCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddCalcCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddSettleCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddDeclareCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddPayCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddAgentCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddBureauCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddStatusCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddPrintCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddExportCommand(CLI::App& root, const GlobalOptions& global);
CommandSetup AddDemoCommand(CLI::App& root, const GlobalOptions& global);

// Every command, in the order of the command list.
const std::vector<AddCommand>& Commands();

// The subcommand among app's that the command line chose; null for none.
CLI::App* ChosenSubcommand(const CLI::App& app);

// --format text|csv|tsv and --no-header on a list command (the run's
// TheListOutput()).
void AddListFormat(CLI::App& sub);

// A month "yyyymm" with a real month (CLI11 validator).
const CLI::Validator& MonthText();

}  // namespace kq::app
