/*
 * Fills a database without taxpayers from the sample CSV files in the host's data folder and
 * reports the stored count of each file in summary. Taxpayers already there stop the load with a
 * note, which is no error. The first file that fails ends the load with its report as the error,
 * and the current month is set only after all files are in.
 */
#include "app/sample_year.h"

#include <filesystem>

#include "app/output.h"
#include "host/csv_import.h"
#include "host/host.h"

namespace kq::app {

namespace {

// The files of the sample year, in the order they load.
const struct {
  host::ImportKind kind;
  const char* file;
} kSampleFiles[] = {{host::ImportKind::Taxpayers, "taxpayers.csv"},
                    {host::ImportKind::Wages, "wages.csv"},
                    {host::ImportKind::Bonus, "bonus.csv"}};

}  // namespace

bool LoadSampleYear(ModuleSession& session, nlohmann::json& summary, std::string& note, std::string& error) {
  summary = {{"loaded", false}};
  Ref<ITaxNsrManager> reg = session.TaxpayerRegister();
  if (!reg) {
    error = "the host has no taxpayer register";
    return false;
  }
  if (Ref<INsrItems> taxpayers = reg->AgentTaxpayers(); taxpayers && taxpayers->GetCount() > 0) {
    // Loading again would overwrite returns a clerk may have edited.
    note = "Sample year not loaded: the database already holds " +
           Counted(taxpayers->GetCount(), "taxpayer") +
           ", and their returns are kept as they are (start over with a new --db FILE).";
    // True with "loaded" still false: the caller tells this case from a load by the summary or the
    // note.
    summary["note"] = note;
    return true;
  }
  const std::filesystem::path dir = std::filesystem::path(session.Host().config().dataDir) / "sample";
  for (const auto& f : kSampleFiles) {
    const std::string path = (dir / f.file).string();
    const host::ImportResult r = host::ImportCsvFile(f.kind, path);
    if (!r.ok()) {
      error = r.Report(path);
      return false;
    }
    // Counts are entered file by file, so after a failure the summary still shows those that went
    // in before it.
    summary[f.file] = r.stored;
  }
  summary["loaded"] = true;
  // A month stored earlier is kept; the sample's month is stored only when there is none.
  if (session.StoredMonth().empty() && !session.StoreCurrentMonth(kSampleMonth, error)) return false;
  summary["month"] = session.CurrentMonth();
  return true;
}

}  // namespace kq::app
