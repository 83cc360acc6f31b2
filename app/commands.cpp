#include "app/commands.h"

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

const CLI::Validator& MonthText() {
  static const CLI::Validator validator(
      [](std::string& text) -> std::string {
        if (Month::Parse(text)) return "";
        return "takes a month yyyymm, not '" + text + "'";
      },
      "yyyymm");
  return validator;
}

}  // namespace kq::app
