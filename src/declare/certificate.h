// The collection certificate entries (应征凭证): one per taxable item and rate.
#pragma once

#include <string>
#include <vector>

#include "kq/currency.h"

namespace kq {

struct THZInfo {
  std::string ZSPM;  // taxable item code of the income item
  std::string SDXM;  // income item
  Currency SL{};     // rate in percent
  int32_t KJSKRC = 0;  // rows with tax withheld (0 at rate 0)
  int32_t ZFSRRC = 0;  // rows with income paid
  Currency YNSE{};
  Currency SJYNSE{};
  Currency MSXMHJ{};
  Currency JMSE{};
  Currency SRE{};
  Currency YNSSDE{};
  Currency YJSE{};   // tax already paid: not filled
};

using TArrayHZInfo = std::vector<THZInfo>;

// Folds the rate-0 entry of the wage item's taxable item code into the
// entry of the month's lowest rate (5 before 201109, else 3), or reports it
// at that rate when there is none; the other entries keep their order and
// the lowest-rate entry comes last.
void FoldZeroRate(TArrayHZInfo& entries, const std::string& wageZspm, const std::string& sdyf);

}  // namespace kq
