// Receiving a declaration ("6012"): the envelope, the Base64 zip in it, the
// four business files, each against the bureau's schema, then the checks of
// their content. Every check is recorded, passed or not; a check that cannot
// run because an earlier one failed is recorded as failed and says why.
#pragma once

#include <string>
#include <vector>

#include "bureau/declaration_checks.h"
#include "bureau/received_declaration.h"
#include "bureau/xml_schemas.h"

namespace kq::bureau {

struct Attachment {
  std::string name;
  std::string bytes;
};

// password: the envelope password the bureau expects.
ReceivedDeclaration ReceiveDeclaration(const RequestHead& head, const std::vector<Attachment>& attachments,
                                       const XmlSchemas& schemas, const std::string& password);

}  // namespace kq::bureau
