#include "app/commands.h"

#include "host/calendar.h"

namespace kq::app {

const std::vector<AddCommand>& Commands() {
  static const std::vector<AddCommand> commands = {&AddInitCommand, &AddImportCommand, &AddCalcCommand,
                                                   &AddSettleCommand, &AddDeclareCommand, &AddBureauCommand,
                                                   &AddDemoCommand};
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
        int y = 0, m = 0;
        if (text.size() == 6 && host::ParseMonth(text, y, m)) return "";
        return "takes a month yyyymm, not '" + text + "'";
      },
      "yyyymm");
  return validator;
}

}  // namespace kq::app
