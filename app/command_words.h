// The words of a kqhost command line that name its command and action, and
// the one line of bad usage said about them: an unknown command or action
// (with the nearest name when one is close), a missing one, or the parser's
// own complaint under the command it concerns.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace kq::app {

// The name among names nearest to word when it is close enough to be a slip
// (a typing error or a beginning); empty otherwise.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

// The usage line for a failed parse of args (without the program's name):
// "<command path>: <what is wrong>; see kqhost help <command path>", or for
// the program itself "no command 'X' (did you mean 'Y'?); see kqhost help".
// The command path is empty for the program.
struct UsageLine {
  std::string command;  // "settle show"; empty for the program itself
  std::string message;
};
UsageLine UsageOf(const CLI::App& root, const std::vector<std::string>& args, const CLI::ParseError& error);

}  // namespace kq::app
