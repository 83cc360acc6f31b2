// One load of summaries by a query condition, an object per call. In bulk
// (LoadSummaryObjects): the period's prior data and stored rows in four
// reads, then every summary assembled from them. Per summary
// (LoadSummaryObjectsNew): each summary reads its own period and rows. Both
// reload the declaration list for the declared flags, sort what they
// loaded, and for the default condition refresh the caches (CurrentData
// says which). A failed read fails the load and leaves the caches as they
// were.
#pragma once

#include <functional>

#include "kq/base/status.h"
#include "kq/managers.h"
#include "kq/progress_view.h"
#include "src/taxmgr/current_data.h"
#include "src/taxmgr/declared_flags.h"
#include "src/taxmgr/loader_rows.h"

namespace kq {

class SummaryLoad {
 public:
  // taxpayers: the agent's list, for each summary's taxpayer record (may be
  // null); progress: the caller's view, or null.
  SummaryLoad(INsrItems* taxpayers, DeclaredFlags& declared, CurrentData& current, IProgressView* progress)
      : taxpayers_(taxpayers), declared_(declared), current_(current), progress_(progress) {}

  // The summaries of the condition into summaries (created or cleared).
  Status InBulk(IJWRYNDSBQueryCondition* condition, Ref<IJWRYNDSBTaxSummaryItems>& summaries);
  Status PerSummary(IJWRYNDSBQueryCondition* condition, Ref<IJWRYNDSBTaxSummaryItems>& summaries);

 private:
  using Assemble = std::function<Status(IJWRYNDSBTaxSummaryItem*)>;
  // The summaries of an open statement, each assembled (a failure ends the
  // load) and given its declared flag.
  Status ReadSummaries(LoaderRows& rows, IJWRYNDSBTaxSummaryItems* summaries, const Assemble& assemble);

  INsrItems* taxpayers_;
  DeclaredFlags& declared_;
  CurrentData& current_;
  IProgressView* progress_;
};

}  // namespace kq
