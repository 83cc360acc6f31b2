// The order of a loaded list: within a report category by the taxpayer's
// name, the annual category after the other one.
#include <algorithm>
#include <vector>

#include "kq/base/text.h"
#include "src/frame/services.h"
#include "src/taxmgr/summary_order.h"

namespace kq {

namespace {

struct Entry {
  Ref<IJWRYNDSBTaxSummaryItem> summary;
  std::string bblb;
  std::string name;  // empty without a taxpayer record: such summaries come first
};

}  // namespace

void SortSummaries(IJWRYNDSBTaxSummaryItems* summaries) {
  if (!summaries || summaries->GetCount() < 2) return;
  const std::string annual = BBLBDict()->AnnualCode();
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(summaries->GetCount()));
  for (int32_t i = 0; i < summaries->GetCount(); ++i) {
    Entry e;
    e.summary = summaries->GetSummary(i);
    if (e.summary) {
      e.bblb = e.summary->GetBBLB();
      if (Ref<INsrItem> taxpayer = e.summary->GetTaxpayer()) e.name = taxpayer->XM();
    }
    entries.push_back(std::move(e));
  }
  auto before = [&](const Entry& a, const Entry& b) {
    if (a.bblb == b.bblb) return CompareText(a.name, b.name) < 0;
    if (a.bblb == annual) return false;
    if (b.bblb == annual) return true;
    return CompareText(a.bblb, b.bblb) < 0;
  };
  std::stable_sort(entries.begin(), entries.end(), before);
  for (size_t i = 0; i < entries.size(); ++i)
    summaries->SetSummary(static_cast<int32_t>(i), entries[i].summary.get());
}

}  // namespace kq
