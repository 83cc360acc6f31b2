#include "bureau/received_declaration.h"

#include <set>
#include <utility>

#include "kq/currency.h"

namespace kq::bureau {

bool ReceivedDeclaration::Accepted() const { return !checks.empty() && FailedCheck() == nullptr; }

const CheckOutcome* ReceivedDeclaration::FailedCheck() const {
  for (const CheckOutcome& c : checks)
    if (!c.ok) return &c;
  return nullptr;
}

int64_t ReceivedDeclaration::Taxpayers() const {
  std::set<std::pair<std::string, std::string>> people;
  for (const DeclarationRow& r : rows) people.emplace(r.zzlxdm, r.zzhm);
  return static_cast<int64_t>(people.size());
}

int64_t ReceivedDeclaration::Tax() const {
  Currency sum;
  for (const DeclarationRow& r : rows) sum += Currency::FromRaw(r.ybtse);
  return sum.raw;
}

}  // namespace kq::bureau
