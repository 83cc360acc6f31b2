// kqhost init: the database with every table and index, the agent and the
// settings; the agent's current month (--month); the sample year.
#include <filesystem>
#include <sstream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "app/sample_year.h"
#include "host/schema.h"

namespace kq::app {

CommandSetup AddInitCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* sub = root.add_subcommand(
      "init", "create the database with every table and index, the agent and the settings");
  sub->footer(
      "Creates the database (--db) with every table and index, the withholding agent\n"
      "and the settings, and the working folder (--work). Tables and rows that exist\n"
      "are kept, so init may run again. --month yyyymm makes that month the agent's\n"
      "current tax month for every later command.");
  // Shared with the callback, because the flag is written during parsing, after this function has
  // returned.
  auto sample = std::make_shared<bool>(false);
  sub->add_flag("--sample", *sample,
                "also load the sample year (only into a database without taxpayers: returns that "
                "exist are never replaced)");
  return {sub, [&global, sample]() {
            std::error_code ec;
            // Has to be found out before the session starts, since starting with
            // DatabaseUse::Create can make the file. An empty file of 0 bytes counts as not
            // existing, so the output then says "Created".
            const bool existed = std::filesystem::exists(global.db, ec) && std::filesystem::file_size(global.db, ec) > 0;
            ModuleSession session(global, "init", DatabaseUse::Create);
            if (int status = session.Start(); status != kExitOk) return status;
            std::string error;
            // Without --month nothing is stored, and a month from an earlier run stays. This comes
            // before the summary, so that the month reported below already reflects it.
            if (!global.month.empty() && !session.StoreCurrentMonth(global.month, error))
              return session.HostFailure("cannot store the current month " + global.month, error);

            // The table and index names are read from the open database after the start, so they
            // show what it really holds, including what this run added.
            nlohmann::json summary = {
                {"db", global.db},
                {"work", global.work},
                {"tables", host::TableNames(session.Host())},
                {"indexes", host::IndexNames(session.Host())},
            };
            // The opposite of existed: true for a new file and for one that was empty.
            summary["created"] = !existed;
            std::ostringstream text;
            text << (existed ? "Database " + global.db + " exists and was kept (any table or index it lacked was added): "
                             : "Created the database " + global.db + ": ")
                 << Counted(host::TableNames(session.Host()).size(), "table") << ", "
                 << Counted(host::IndexNames(session.Host()).size(), "index", "indexes") << ".\n"
                 << "Working folder " << global.work << ".\n";
            // Loaded once the schema and the agent are in place. A failure ends the command with
            // an error and without the summary, though the database already created remains.
            if (*sample) {
              nlohmann::json loaded;
              std::string note;
              if (!LoadSampleYear(session, loaded, note, error))
                return session.HostFailure("cannot load the sample year", error);
              summary["sample"] = loaded;
              // A note means the load succeeded but has something to say instead of counts; the
              // counts are read from the JSON just when there is no note.
              if (!note.empty())
                text << note << "\n";
              else
                text << "Sample year: " << Counted(loaded["taxpayers.csv"].get<int>(), "taxpayer") << ", "
                     << Counted(loaded["wages.csv"].get<int>(), "wage return") << " and "
                     << Counted(loaded["bonus.csv"].get<int>(), "bonus return") << ".\n";
            }
            // CurrentMonth gives a value even when no month is stored. StoredMonth tells the two
            // cases apart, and the text marks a month that merely comes from today's date.
            summary["month"] = session.CurrentMonth();
            summary["agent"] = {{"KJYWRID", session.AgentId()}, {"KJYWRMC", session.AgentName()}};
            text << "Agent " << session.AgentId() << " " << session.AgentName() << ", current tax month "
                 << session.CurrentMonth() << (session.StoredMonth().empty() ? " (today's; none stored)" : "")
                 << ".\n";
            // Printed once at the end, so a run that fails earlier shows its error and no success
            // message.
            Print(global, summary, text.str());
            return kExitOk;
          }};
}

}  // namespace kq::app
