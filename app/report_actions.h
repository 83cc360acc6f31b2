// kqhost print and export: the module's five prints as PDF files and its
// exports as workbooks, for the commands and the demo. An existing output
// file is replaced only when force is given. Each action prints its own
// failures through the session and hands back its status and result.
#pragma once

#include <string>

#include "app/module_session.h"
#include "app/settlement.h"

namespace kq::app {

// The print kinds: hz (the settlement list of the current month) and, for
// one settlement, jngz, gzxj, mssd, grsd.
bool IsPrintKind(const std::string& kind);
bool PrintNeedsSettlement(const std::string& kind);

// wyid: the settlement (resolved already) for the per-person kinds.
SettleResult PrintReport(ModuleSession& session, const std::string& kind, const std::string& wyid,
                         const std::string& out, bool force);

// The export kinds: hz (the settlement list), summary (one settlement's
// sheets, sheetKind 0 to 4), and the payment lists jkmx, lscx_pc, lscx_mx
// (from..to: the months of the batches; empty: the current month).
bool IsExportKind(const std::string& kind);
struct ExportRequest {
  std::string kind;
  std::string wyid;   // summary
  int sheetKind = 4;  // summary
  std::string from, to;
  std::string out;
  bool force = false;
};
SettleResult ExportWorkbook(ModuleSession& session, const ExportRequest& request);

}  // namespace kq::app
