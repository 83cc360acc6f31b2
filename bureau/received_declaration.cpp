/*
 * Derives acceptance from the recorded outcomes; with none recorded, Accepted is false though
 * FailedCheck is null.
 */
#include "bureau/received_declaration.h"

namespace kq::bureau {

bool ReceivedDeclaration::Accepted() const { return !checks.empty() && FailedCheck() == nullptr; }

const CheckOutcome* ReceivedDeclaration::FailedCheck() const {
  for (const CheckOutcome& c : checks)
    if (!c.ok) return &c;
  return nullptr;
}

}  // namespace kq::bureau
