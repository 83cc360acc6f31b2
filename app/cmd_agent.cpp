// kqhost agent: the withholding agent's payer values, which a payment
// request carries: its registration serial (DJXH) and tax office (ZGSWJGDM)
// on the agent, and the tripartite agreement number (the setting SFXYH).
#include <sstream>

#include "app/commands.h"
#include "app/module_session.h"
#include "app/output.h"
#include "host/sys_config.h"

namespace kq::app {

namespace {

// The values a clerk sets, and where each is kept.
struct PayerValue {
  const char* name;
  const char* agentColumn;  // null: a setting of that name
};
constexpr PayerValue kPayerValues[] = {{"DJXH", "DJXH"}, {"ZGSWJGDM", "ZGSWJGDM"}, {"SFXYH", nullptr}};

// Names must match exactly; an unknown one gives null.
const PayerValue* FindValue(const std::string& name) {
  for (const PayerValue& v : kPayerValues)
    if (name == v.name) return &v;
  return nullptr;
}

nlohmann::json Values(ModuleSession& session) {
  host::HostServices& p = session.Host().services();
  // Set writes KJYWRXX directly, past the agent object, so its values are read afresh before they
  // are shown.
  p.agent->Reload();
  return {{"DJXH", SafeText(p.agent->RegistrationSeq())},
          {"ZGSWJGDM", SafeText(p.agent->TaxOfficeCode())},
          {"SFXYH", SafeText(p.sysConfig->Setting("SFXYH", ""))}};
}

int Show(ModuleSession& session) {
  const nlohmann::json values = Values(session);
  std::ostringstream text;
  // Every value is a string, as get<std::string> requires; the names come out in sorted key order.
  for (const auto& [name, value] : values.items()) text << name << " = " << value.get<std::string>() << "\n";
  Print(session.options(), values, text.str());
  return kExitOk;
}

int Set(ModuleSession& session, const std::vector<std::string>& assignments) {
  std::vector<std::pair<const PayerValue*, std::string>> changes;
  // Checks all assignments before the first is stored, so a mistyped one changes nothing.
  for (const std::string& a : assignments) {
    // Splits at the first '=': SFXYH=a=b stores a=b, and DJXH= stores an empty text.
    const size_t eq = a.find('=');
    const PayerValue* v = eq == std::string::npos ? nullptr : FindValue(a.substr(0, eq));
    if (!v) return UsageError("agent set", "'" + a + "' is not NAME=VALUE with NAME one of DJXH, ZGSWJGDM, SFXYH");
    changes.emplace_back(v, a.substr(eq + 1));
  }
  host::HostServices& p = session.Host().services();
  for (const auto& [v, value] : changes) {
    // A column name cannot be a bound parameter, so it is spliced in from kPayerValues; the value
    // and the agent's id are bound. SFXYH has no column and goes to the settings.
    const bool stored =
        v->agentColumn
            ? p.db->Exec(std::string("UPDATE KJYWRXX SET ") + v->agentColumn + " = ? WHERE KJYWRID = ?",
                         {value, static_cast<int64_t>(session.AgentId())})
            : p.sysConfig->SetSetting(v->name, value);
    if (!stored)
      return session.Failed(std::string("could not store ") + v->name, 0, "", session.Database().LastErrorText());
  }
  // Prints what is stored now, read back, and not the text that was typed.
  return Show(session);
}

}  // namespace

CommandSetup AddAgentCommand(CLI::App& root, const GlobalOptions& global) {
  CLI::App* agent = root.add_subcommand("agent", "the agent's payer values: DJXH, ZGSWJGDM and SFXYH");
  agent->require_subcommand(1);
  CLI::App* show = agent->add_subcommand("show", "the payer values a payment request carries");
  CLI::App* set = agent->add_subcommand("set", "change payer values: NAME=VALUE ...");
  // Shared because the option writes into the vector during parsing and the returned action reads
  // it later, when this function has ended.
  auto assignments = std::make_shared<std::vector<std::string>>();
  set->add_option("NAME=VALUE", *assignments, "DJXH (registration serial), ZGSWJGDM (tax office), SFXYH (agreement)")
      ->required();
  return {agent, [&global, show, assignments]() {
            // require_subcommand(1) makes sure that one was chosen, so anything but show is set.
            CLI::App* chosen = ChosenSubcommand(*show->get_parent());
            ModuleSession session(global, "agent " + chosen->get_name(), DatabaseUse::Existing);
            if (int status = session.Start(); status != kExitOk) return status;
            return chosen == show ? Show(session) : Set(session, *assignments);
          }};
}

}  // namespace kq::app
