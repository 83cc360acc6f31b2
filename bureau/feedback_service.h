// The bureau's answers to a feedback request ("6022") and to an
// invalidation request ("6047"), read for real from the request's head
// fields and attachments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bureau/declaration_receipt.h"
#include "bureau/feedback_state.h"

namespace kq::bureau {

struct ServiceRequest {
  std::string serial, fileName, digest, batch, params;
  std::vector<Attachment> attachments;
};

struct ServiceAnswer {
  int32_t result = 0;
  std::string message;
  std::vector<Attachment> files;
};

// "6022": a package per serial asked that the bureau holds, and the head
// file; a request whose head lists or request file are not as agreed is
// refused with 9999.
ServiceAnswer AnswerFeedback(const ServiceRequest& request, FeedbackState& state);
// "6047": the technic file's invalidation request for the serial, batch and
// month range of the head; recorded as its rule treats it (a lost one is
// not recorded). A request that is not as agreed is refused with 9999.
ServiceAnswer ReceiveInvalidation(const ServiceRequest& request, FeedbackState& state);

}  // namespace kq::bureau
