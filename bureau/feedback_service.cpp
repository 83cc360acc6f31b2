/*
 * Answers the two requests of the feedback side. Both functions check the head fields and
 * attachments first, and the first problem found ends in Refused before any state is changed.
 * AnswerFeedback then draws a package per serial from the FeedbackState and closes with the head
 * file. ReceiveInvalidation just records the request and says it was received; the outcome travels
 * later, in a feedback package whose request names the same batch.
 */
#include "bureau/feedback_service.h"

#include <pugixml.hpp>

#include "bureau/declaration_checks.h"
#include "bureau/feedback_package.h"
#include "bureau/request_serial.h"
#include "host/net_wire.h"

namespace kq::bureau {
namespace {

ServiceAnswer Refused(const std::string& why) { return {host::netwire::kBadAnswer, why, {}}; }

// Empty parts are kept, so positions in the parallel lists stay aligned: "a,,b" gives "a", "" and
// "b". An empty text gives one empty part, so the result has at least one element and back() can
// be used on it.
std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = list.find(',', start)) != std::string::npos; start = at + 1)
    out.push_back(list.substr(start, at - start));
  out.push_back(list.substr(start));
  return out;
}

// The request file: DZSBB / QQIDFK / BTXX of file kind "20".
std::string RequestFileProblem(const std::vector<Attachment>& attachments) {
  if (attachments.size() != 1) return "the feedback request carries " + std::to_string(attachments.size()) +
                                      " attachments, not one request file";
  const std::string& text = attachments.front().bytes;
  pugi::xml_document doc;
  // Naming the encoding keeps pugixml from working it out from the bytes. The element names and
  // the "20" compared below are ASCII, which reads the same in Latin-1.
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_latin1))
    return "the feedback request file is not well-formed XML";
  // A missing child yields a null node whose own child() is null again, so one test covers the
  // three levels.
  pugi::xml_node btxx = doc.child("DZSBB").child("QQIDFK").child("BTXX");
  if (!btxx) return "the feedback request file lacks DZSBB/QQIDFK/BTXX";
  // A missing attribute reads as an empty value, so it is refused here as a wrong kind.
  if (std::string(btxx.attribute("WJLX").value()) != "20") return "the feedback request file is not of kind 20";
  if (std::string(btxx.attribute("KJYWRBM").value()).empty()) return "the feedback request file names no agent";
  return {};
}

// "yyyymmdd" of the first and the last day of a month "yyyymm".
std::pair<std::string, std::string> MonthRange(const std::string& sdyf) {
  // Another length, or a month outside 1 to 12, gives two empty strings. The text is expected to
  // be digits, as stoi throws on a part that does not start with a number.
  if (sdyf.size() != 6) return {};
  const int year = std::stoi(sdyf.substr(0, 4)), month = std::stoi(sdyf.substr(4, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return {};
  int days = kDays[month - 1];
  // The Gregorian leap year rule: "202402" ends on 20240229, while "190002" ends on 19000228,
  // since 1900 divides by 100 but not by 400.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) days = 29;
  return {sdyf + "01", sdyf + std::to_string(days)};
}

// The serial the invalidation request inside the technic file names: the
// envelope's expand item "jywysbh" and its body's taxML/jywysbh agree.
std::string RequestedSerial(const std::string& technic, std::string& why) {
  constexpr unsigned kOptions = pugi::parse_default & ~pugi::parse_doctype;
  pugi::xml_document envelope;
  if (!envelope.load_buffer(technic.data(), technic.size(), kOptions, pugi::encoding_utf8)) {
    why = "the invalidation envelope is not well-formed XML";
    return {};
  }
  pugi::xml_node service = envelope.child("service");
  std::string expanded;
  // If several items carry this name, the last one counts.
  for (pugi::xml_node e : service.child("head").children("expand"))
    if (std::string(e.child("name").text().get()) == "jywysbh") expanded = e.child("value").text().get();
  // The text may come in several pieces, because a CDATA section cannot contain "]]>" and has to
  // be split around it. They are joined in order; child elements are passed over.
  std::string body;
  for (pugi::xml_node c : service.child("body").children())
    if (c.type() == pugi::node_cdata || c.type() == pugi::node_pcdata) body += c.value();
  pugi::xml_document request;
  // To the envelope's parser the request is plain text, so it needs a parse of its own.
  if (!request.load_buffer(body.data(), body.size(), kOptions, pugi::encoding_utf8)) {
    why = "the invalidation request in the envelope is not well-formed XML";
    return {};
  }
  std::string serial = request.child("taxML").child("jywysbh").text().get();
  if (serial.empty()) why = "the invalidation request names no jywysbh";
  else if (expanded != serial) why = "the envelope and its request name other serials";
  // The serial is returned even when the two disagree, so the caller has to test why and not the
  // result.
  return serial;
}

}  // namespace

ServiceAnswer AnswerFeedback(const ServiceRequest& request, FeedbackState& state) {
  const std::vector<std::string> serials = Split(request.serial), digests = Split(request.digest),
                                 batches = Split(request.batch);
  // The whole list is checked before the first NextPackage, which uses up verdicts and marks rows
  // as sent; a refusal halfway would lose them.
  for (const std::string& serial : serials)
    if (std::string why = SerialFormProblem(serial); !why.empty()) return Refused(why);
  // The batches are used by index below. Of the digests, just the number matters here.
  if (digests.size() != serials.size() || batches.size() != serials.size())
    return Refused("the feedback request's serial, digest and batch lists differ in length");
  if (std::string why = RequestFileProblem(request.attachments); !why.empty()) return Refused(why);
  // For the serials "A,B" the file has to be called "B.zip".
  if (request.attachments.front().name != serials.back() + ".zip")
    return Refused("the feedback request file is not named after the last serial");

  ServiceAnswer answer{0, "feedback", {}};
  // Pending assignments go with the first package made. A serial the bureau does not hold yields
  // none and leaves the list empty, so for A (unknown), B and C it is B that carries them.
  for (size_t i = 0; i < serials.size(); ++i)
    if (std::optional<PackageContent> p = state.NextPackage(serials[i], batches[i], answer.files.empty()))
      answer.files.push_back(PackageFile(*p));
  // Comes after the packages, which it alters, and before the head file, which has to list the
  // altered set. The entry is used up even if there was no package to break.
  if (std::optional<std::string> broken = state.TakeBroken("6022")) Break(*broken, answer.files);
  // HeadFile runs before the push, so the head does not list itself.
  answer.files.push_back(HeadFile(answer.files));
  return answer;
}

ServiceAnswer ReceiveInvalidation(const ServiceRequest& request, FeedbackState& state) {
  if (std::string why = SerialFormProblem(request.serial); !why.empty()) return Refused(why);
  if (request.batch.empty()) return Refused("the invalidation request names no batch (ZFPCH)");
  if (request.attachments.size() != 1)
    return Refused("the invalidation request carries " + std::to_string(request.attachments.size()) +
                   " attachments, not one technic file");
  if (request.attachments.front().name != request.fileName)
    return Refused("the invalidation request's file name is not its attachment's");
  std::string why;
  const std::string serial = RequestedSerial(request.attachments.front().bytes, why);
  if (!why.empty()) return Refused(why);
  // RequestedSerial has made the envelope and its inner request agree; this ties both to the head,
  // whose serial passed the form check.
  if (serial != request.serial) return Refused("the technic file asks for another declaration than the head");
  std::optional<InvalidationTarget> target = state.Target(serial);
  if (!target) return Refused("the bureau holds no declaration " + serial);
  if (!target->accepted) return Refused("the declaration " + serial + " was not accepted");
  // For an SDYF of "202304" the request has to name exactly 20230401 and 20230430; a part of the
  // month is refused.
  const auto [first, last] = MonthRange(target->SDYF);
  const std::string qsrq = ParamOf(request.params, "QSRQ"), zzrq = ParamOf(request.params, "ZZRQ");
  if (qsrq != first || zzrq != last)
    return Refused("the invalidation request's period " + qsrq + "-" + zzrq + " is not the declaration's month");

  std::string message;
  const std::string treatment = state.RuleFor(serial, message);
  // A lost request gets the same answer as a recorded one, but nothing is saved for it, so no
  // later package will report on it. A refused one is saved, because its refusal still has to be
  // reported.
  if (treatment != kLose) state.SaveInvalidation({serial, request.batch, qsrq, zzrq, treatment, message, false});
  return {0, "received", {}};
}

}  // namespace kq::bureau
