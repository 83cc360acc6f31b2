// The print and spreadsheet operations of the manager. Their reports and
// templates come with the print and export work; until then each answers
// that it is not available.
#include "src/frame/operation.h"
#include "src/taxmgr/tax_manager.h"

namespace kq {

namespace {

int32_t NotAvailable(IErrorInfo* lastError, const std::string& operation) {
  return RunOperation(lastError, std::string(TJWRYNDSBTaxManager::kClassName) + "." + operation, -1, [&] {
    lastError->SetError(kErrBusiness, operation + "暂不可用。");
    return -1;
  });
}

}  // namespace

int32_t TJWRYNDSBTaxManager::PrintObjects_HZ(IJWRYNDSBTaxSummaryItems*, IProgressView*) {
  return NotAvailable(lastError_.get(), "PrintObjects_HZ");
}

int32_t TJWRYNDSBTaxManager::PrintObjects_JNGZ(IJWRYNDSBTaxSummaryItem*, const std::vector<int32_t>&,
                                               IProgressView*) {
  return NotAvailable(lastError_.get(), "PrintObjects_JNGZ");
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GZXJ(IJWRYNDSBTaxSummaryItem*, const std::vector<int32_t>&,
                                                      IProgressView*) {
  return NotAvailable(lastError_.get(), "PrintSummaryObjects_GZXJ");
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_MSSD(IJWRYNDSBTaxSummaryItem*, const std::vector<int32_t>&,
                                                      IProgressView*) {
  return NotAvailable(lastError_.get(), "PrintSummaryObjects_MSSD");
}

int32_t TJWRYNDSBTaxManager::PrintSummaryObjects_GRSD(IJWRYNDSBTaxSummaryItem*, const std::vector<int32_t>&,
                                                      IProgressView*) {
  return NotAvailable(lastError_.get(), "PrintSummaryObjects_GRSD");
}

}  // namespace kq
