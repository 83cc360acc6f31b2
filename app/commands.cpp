#include "app/commands.h"

#include <optional>

#include "app/output.h"
#include "kq/base/month.h"
#include "kq/base/text.h"

namespace kq::app {

const std::vector<AddCommand>& Commands() {
  static const std::vector<AddCommand> commands = {&AddInitCommand, &AddImportCommand, &AddCalcCommand,
                                                   &AddSettleCommand, &AddDeclareCommand, &AddPayCommand, &AddAgentCommand, &AddBureauCommand,
                                                   &AddStatusCommand, &AddPrintCommand, &AddExportCommand, &AddDemoCommand};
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

void AddListFormat(CLI::App& sub) {
  // A word of our own rather than CLI11's choice list, so a wrong value reads
  // as a sentence.
  const CLI::Validator format(
      [](std::string& word) -> std::string {
        ListOutput& out = TheListOutput();
        if (SameText(word, "text")) out.format = ListFormat::Text;
        else if (SameText(word, "csv")) out.format = ListFormat::Csv;
        else if (SameText(word, "tsv")) out.format = ListFormat::Tsv;
        else return "'" + word + "' is no list format (text, csv or tsv)";
        return "";
      },
      "", "format");
  static std::string given;  // the word; the validator keeps what it names
  sub.add_option("--format", given, "the list as a table for people (text), or csv or tsv")
      ->check(format)
      ->type_name("text|csv|tsv");
  sub.add_flag("--no-header", [](int64_t) { TheListOutput().header = false; }, "csv and tsv without their header row");
}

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
