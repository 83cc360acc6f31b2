#include "app/commands.h"

#include <optional>

#include "kq/base/month.h"

namespace kq::app {

const std::vector<AddCommand>& Commands() {
  static const std::vector<AddCommand> commands = {&AddInitCommand, &AddImportCommand, &AddCalcCommand,
                                                   &AddSettleCommand, &AddDeclareCommand, &AddBureauCommand,
                                                   &AddStatusCommand, &AddDemoCommand};
  return commands;
}

CLI::App* ChosenSubcommand(const CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands())
    if (sub->parsed()) return sub;
  return nullptr;
}

namespace {
constexpr int kFirstYear = 1900;
}  // namespace

const CLI::Validator& MonthText() {
  static const CLI::Validator validator(
      [](std::string& text) -> std::string {
        // A tax month has a tax year before it: the module's dates begin
        // with 1899, so months from 190001 on.
        if (const std::optional<Month> m = Month::Parse(text); m && m->year() >= kFirstYear) return "";
        return "takes a month yyyymm from " + std::to_string(kFirstYear) + "01 on, not '" + text + "'";
      },
      "yyyymm");
  return validator;
}

}  // namespace kq::app
