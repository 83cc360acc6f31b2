// What travels between the host's network service and the bureau over HTTP:
// one POST per request, a multipart form out, a JSON answer back. The
// bureau (bureau/) serves the same names.
#pragma once

#include <cstdint>

namespace kq::host::netwire {

// POST kRequestPath + business code, e.g. "/net/6012".
inline constexpr const char* kRequestPath = "/net/";

// The five head fields, each a text part of the form (empty when not set).
inline constexpr const char* kSerial = "serial";
inline constexpr const char* kFileName = "fileName";
inline constexpr const char* kDigest = "digest";
inline constexpr const char* kBatch = "batch";
inline constexpr const char* kParams = "params";
// Every attachment is a file part of this name; its file name is the
// attachment's name, its content the file's bytes, in the request's order.
inline constexpr const char* kAttachment = "attachment";

// GET kHeldPath + serial (URL-escaped): whether the bureau holds a
// declaration under that serial, {"held": true|false}. It answers after a
// declaration being read at that moment is kept or refused.
inline constexpr const char* kHeldPath = "/net/held/";
inline constexpr const char* kHeld = "held";

// The answer (status 200, JSON): {"result": N, "message": TEXT,
// "files": [{"name": FILE NAME, "content": BASE64}, ...]}.
inline constexpr const char* kResult = "result";
inline constexpr const char* kMessage = "message";
inline constexpr const char* kFiles = "files";
inline constexpr const char* kName = "name";
inline constexpr const char* kContent = "content";

// Result codes the link makes itself (data/net_result_codes.csv); the module
// judges these and 9001, the bureau's "busy", as failures.
inline constexpr int32_t kNotSent = -1;         // the request could not be made
inline constexpr int32_t kNoConnection = 8001;  // the bureau cannot be reached
inline constexpr int32_t kBusy = 9001;          // the bureau's own: it takes nothing now
inline constexpr int32_t kNoAnswer = 9002;      // no answer within the time-out
inline constexpr int32_t kBadAnswer = 9999;     // an answer that cannot be read or kept

inline bool IsFailureCode(int32_t code) {
  return code == kNotSent || code == kNoConnection || code == kBusy || code == kNoAnswer || code == kBadAnswer;
}

}  // namespace kq::host::netwire
