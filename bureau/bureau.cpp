// The bureau's server: routes, the business codes it serves and the set
// answers that replace or withhold its answer.
#include "bureau/bureau.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "bureau/bounded_server.h"
#include "bureau/bureau_control.h"
#include "bureau/bureau_store.h"
#include "bureau/declaration_receipt.h"
#include "bureau/held_serial.h"
#include "bureau/feedback_control.h"
#include "bureau/feedback_service.h"
#include "bureau/payment_reply.h"
#include "bureau/rate_table.h"
#include "bureau/request_serial.h"
#include "bureau/scratch_file.h"
#include "bureau/xml_schemas.h"
#include "kq/base/base64.h"
#include "host/net_wire.h"
#include "host/csv_reader.h"

#ifndef KQ_BUREAU_SCHEMA_DIR
// A relative path: unless the build defines its own, the process has to run from the directory
// that holds data/bureau, or be given a schemaDir.
#define KQ_BUREAU_SCHEMA_DIR "data/bureau"
#endif

namespace kq::bureau {
namespace {

namespace wire = host::netwire;

// What the bureau answers to one request.
struct Answer {
  int32_t result = 0;
  std::string message;
  std::vector<Attachment> files;  // reply files: name and bytes
};

// The result ends in a slash, so callers append a file name directly: "x" and "x/" both give "x/".
// An empty dir is replaced first, since back() needs a character.
std::string Folder(std::string dir) {
  if (dir.empty()) dir = KQ_BUREAU_SCHEMA_DIR;
  if (dir.back() != '/') dir += '/';
  return dir;
}

// A request's form as the bureau read it: its parts in memory, but a
// declaration's envelope in a scratch file as it arrived. Only the first
// envelope is kept (a request with more is refused): the others are
// counted, as null.
struct Form {
  bool multipart = false;
  std::multimap<std::string, httplib::MultipartFormData> parts;
  std::vector<std::unique_ptr<ScratchFile>> envelopes;
};

// A missing field and an empty one both read as the empty string, so callers cannot tell them
// apart.
std::string FieldOf(const Form& form, const char* name) {
  auto it = form.parts.find(name);
  return it == form.parts.end() ? std::string() : it->second.content;
}

}  // namespace

// Handlers run on several worker threads at once. services_ is filled in the constructor and only
// read afterwards, so it needs no lock; payments are serialised by payMutex_ and the timed waits
// share holdMutex_.
class Bureau::Impl {
 public:
  // The members are built in the order of their declaration, and an exception from building one of
  // them ends the construction; Start turns it into its error text. The store, the feedback state
  // and the ledger are all given the same database path and schema text.
  explicit Impl(const BureauConfig& config)
      : config_(config),
        schemas_(Folder(config.schemaDir)),
        rates_(RateTables::Load(Folder(config.schemaDir) + "tax_tables.csv")),
        store_(config.dbPath, host::ReadTextFile(Folder(config.schemaDir) + "schema.sql")),
        feedback_(config.dbPath, host::ReadTextFile(Folder(config.schemaDir) + "schema.sql")),
        ledger_(config.dbPath, host::ReadTextFile(Folder(config.schemaDir) + "schema.sql")),
        server_(config.server) {
    services_["6012"] = [this](const Form& req) {
      bool kept = false;
      Answer answer = ReceiveDeclaration6012(req, &kept);
      // Only a newly kept declaration is delayed, not a refusal or a repeat. The wait comes after
      // the receiving function has returned, so its writer and its hold object are already
      // destroyed while the sender waits.
      if (kept && config_.keptAnswerDelayMs > 0) WaitUnlessStopping(config_.keptAnswerDelayMs);
      return answer;
    };
    services_["6022"] = [this](const Form& req) { return Served(AnswerFeedback(RequestOf(req), feedback_)); };
    services_["6047"] = [this](const Form& req) { return Served(ReceiveInvalidation(RequestOf(req), feedback_)); };
    services_["6043"] = [this](const Form& req) {
      return Replied(AnswerOwedTax(ledger_, FieldOf(req, wire::kSerial), ledger_.TakeAnswer("6043")));
    };
    services_["6044"] = [this](const Form& req) {
      PaymentReply reply;
      {
        // Taking the set answer, checking and deducting happen under one lock, so two requests for
        // the same voucher cannot interleave. The delay below is outside it, so a held-back answer
        // does not block other payments.
        std::lock_guard lock(payMutex_);
        reply = AnswerPayment(ledger_, feedback_, RequestOf(req).attachments, ledger_.TakeAnswer("6044"));
      }
      if (config_.paidAnswerDelayMs > 0 && reply.result == 0 && !reply.files.empty())
        WaitUnlessStopping(config_.paidAnswerDelayMs);
      return Replied(std::move(reply));
    };
    Routes();
  }

  bool Listen(std::string* error) {
    // The library's default sets SO_REUSEPORT, with which a second bureau
    // binds a taken port and the two share its requests. SO_REUSEADDR alone
    // still refuses a port another socket listens on.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      (void)setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The library reports only success or failure, so errno tells a taken port from other causes.
    // It is cleared first, or an EADDRINUSE left by an earlier call could be reported.
    errno = 0;
    // Port 0 lets the system choose, and port_ then holds the number it chose. A failed bind to a
    // fixed port becomes -1, so one test covers both cases.
    port_ = config_.port == 0 ? server_.bind_to_any_port("127.0.0.1")
                              : (server_.bind_to_port("127.0.0.1", config_.port) ? config_.port : -1);
    if (port_ <= 0) {
      if (error)
        *error = errno == EADDRINUSE ? "port " + std::to_string(config_.port) + " is in use"
                                     : "the bureau cannot listen on 127.0.0.1:" + std::to_string(config_.port);
      return false;
    }
    // Binding was done on the caller's thread, so its failure can still be returned; only the
    // accepting loop moves to this thread.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Stop only works on a running server: wait until it runs.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

  void Stop() {
    {
      // Set under the mutex so that a request which has just tested stopping_ and is about to
      // sleep cannot miss the notification.
      std::lock_guard lock(holdMutex_);
      stopping_ = true;
    }
    held_.notify_all();
    // The held requests are woken and the socket waits told to give up before the join, which
    // waits for the workers to finish. Without that, a silent request could keep Stop waiting for
    // its whole silentHoldMs, by default two minutes.
    server_.Stopping();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  int port() const { return port_; }

 private:
  void Routes() {
    server_.set_payload_max_length(config_.maxRequestBytes);
    // The handler takes a ContentReader, so the library does not collect the body in memory
    // itself: ReadForm decides where each part goes and can send an envelope to disk.
    server_.Post(std::string(wire::kRequestPath) + "([0-9A-Za-z]+)",
                 [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
                   Serve(req, res, content);
                 });
    server_.Put(std::string(kAnswersPath) + "([0-9A-Za-z]+)",
                [this](const httplib::Request& req, httplib::Response& res) { PutAnswer(req, res); });
    // Unlike a business code, the serial here may hold any characters, so the route takes the
    // whole rest of the path.
    server_.Get(std::string(wire::kHeldPath) + "(.+)", [this](const httplib::Request& req, httplib::Response& res) {
      Guarded(res, [&] { res.set_content(heldSerials_.Answer(store_, req.matches[1]), "application/json"); });
    });
    // Clearing uses the same TakeNextAnswer as serving a request does, and returns what was taken,
    // or null when nothing was set.
    server_.Delete(std::string(kAnswersPath) + "([0-9A-Za-z]+)", [this](const httplib::Request& req, httplib::Response& res) {
      Guarded(res, [&] {
        res.set_content(OptionalAnswerToJson("cleared", store_.TakeNextAnswer(req.matches[1])), "application/json");
      });
    });
    server_.Get(kPendingAnswersPath, [this](const httplib::Request&, httplib::Response& res) {
      Guarded(res, [&] {
        std::vector<PendingAnswer> list;
        for (auto& [code, answer] : store_.NextAnswers()) list.push_back({code, answer});
        res.set_content(PendingAnswersToJson(list), "application/json");
      });
    });
    server_.Get(kServicesPath, [this](const httplib::Request&, httplib::Response& res) {
      nlohmann::json codes = nlohmann::json::array();
      for (const auto& [code, serve] : services_) codes.push_back(code);
      res.set_content(codes.dump(), "application/json");
    });
    AddFeedbackRoutes(server_, feedback_);
    server_.Get(kDeclarationsPath, [this](const httplib::Request&, httplib::Response& res) {
      Guarded(res, [&] { res.set_content(DeclarationsToJson(store_.Declarations()), "application/json"); });
    });
    server_.Put(std::string(kPaymentAnswersPath) + "([0-9A-Za-z]+)",
                [this](const httplib::Request& req, httplib::Response& res) {
                  PaymentAnswer answer;
                  std::string error;
                  // Parsed outside Guarded, so that a body that cannot be read answers 400, the
                  // caller's mistake, and a failing ledger 500.
                  if (!PaymentAnswerFromJson(req.body, answer, &error)) {
                    res.status = 400;
                    res.set_content(error, "text/plain");
                    return;
                  }
                  Guarded(res, [&] {
                    ledger_.SetAnswer(req.matches[1], answer);
                    res.set_content("{}", "application/json");
                  });
                });
    server_.Get(kDeductionsPath, [this](const httplib::Request&, httplib::Response& res) {
      Guarded(res, [&] { res.set_content(DeductionsToJson(ledger_.Deductions()), "application/json"); });
    });
  }

  static Answer Replied(PaymentReply reply) { return {reply.result, reply.message, std::move(reply.files)}; }


  // A failing database answers 500 with its reason; the link reads that as
  // an answer it cannot use.
  template <class F>
  void Guarded(httplib::Response& res, F work) {
    try {
      work();
    } catch (const std::exception& e) {
      res.status = 500;
      res.set_content(std::string("the bureau failed: ") + e.what(), "text/plain");
    }
  }

  // The request's form, read whole before anything is answered: false when
  // it cannot be (the status says why).
  static bool ReadForm(const std::string& code, const httplib::Request& req, const httplib::ContentReader& content,
                       Form& form) {
    form.multipart = req.is_multipart_form_data();
    // A body that is no multipart form is read to its end and dropped. The call still succeeds, so
    // Serve can apply a set answer or name an unknown code before it objects to the form.
    if (!form.multipart) return content([](const char*, size_t) { return true; });
    // These two say where the current part's bytes go. The header callback sets them and the data
    // callback, which may run many times for one part, follows them; with both null the bytes are
    // dropped.
    ScratchFile* envelope = nullptr;
    httplib::MultipartFormData* part = nullptr;
    return content(
        [&](const httplib::MultipartFormData& header) {
          part = nullptr;
          envelope = nullptr;
          if (code == "6012" && header.name == wire::kAttachment) {
            // The argument is evaluated before the push, so only the first envelope finds the list
            // empty: three envelopes give one file and two nulls.
            form.envelopes.push_back(form.envelopes.empty() ? std::make_unique<ScratchFile>() : nullptr);
            envelope = form.envelopes.back().get();
          } else {
            // The pointer stays good while further parts are added, because a multimap does not
            // move its elements.
            part = &form.parts.emplace(header.name, header)->second;
          }
          return true;
        },
        [&](const char* data, size_t n) {
          if (envelope)
            envelope->Write(data, n);
          else if (part)
            part->content.append(data, n);
          return true;
        });
  }

  void Serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content) {
    Guarded(res, [&] {
      const std::string code = req.matches[1];
      Form form;
      if (!ReadForm(code, req, content, form)) {
        // A status the library has already set, such as 413 for a body over the limit, is kept as
        // the more exact reason.
        if (res.status < 400) res.status = 400;
        return;
      }
      // Taken only once the whole form has been read, so an upload that breaks off does not use up
      // the set answer.
      std::optional<NextAnswer> next = store_.TakeNextAnswer(code);
      if (next && next->silent) return Hold(res);
      Answer answer;
      // A set failure code means the service does not run, so nothing is stored or deducted. With
      // another set result the service runs in full, and only its result and message are replaced
      // below; its files still go out.
      if (next && wire::IsFailureCode(next->result)) {
        // The bureau takes nothing now: the request is not served.
        answer.result = next->result;
        answer.message = next->message;
      } else {
        auto service = services_.find(code);
        if (service == services_.end()) {
          answer = {wire::kBadAnswer, "business code " + code + " is not served", {}};
        } else if (!form.multipart) {
          res.status = 400;
          res.set_content("a request is a multipart form", "text/plain");
          return;
        } else {
          answer = service->second(form);
        }
        if (next) {
          answer.result = next->result;
          answer.message = next->message;
        }
      }
      nlohmann::json files = nlohmann::json::array();
      // JSON strings must be valid text, while a reply file may hold arbitrary bytes, hence the
      // Base64.
      for (const Attachment& f : answer.files)
        files.push_back({{wire::kName, f.name}, {wire::kContent, Base64Encode(f.bytes)}});
      nlohmann::json body = {{wire::kResult, answer.result}, {wire::kMessage, answer.message}, {wire::kFiles, files}};
      res.set_content(body.dump(), "application/json");
    });
  }

  // No answer: keep the request until the link has given up (or the bureau stops).
  void Hold(httplib::Response& res) {
    // The wait occupies a worker thread, so as many silent requests as there are workers leave
    // none free for other connections until a hold ends.
    WaitUnlessStopping(config_.silentHoldMs);
    res.status = 504;
    res.set_content("no answer", "text/plain");
  }

  void WaitUnlessStopping(long ms) {
    std::unique_lock lock(holdMutex_);
    // The wait gives up the mutex, so many requests can wait side by side. With stopping_ already
    // set it returns at once, and the predicate ignores spurious wake-ups.
    held_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
  }

  void PutAnswer(const httplib::Request& req, httplib::Response& res) {
    NextAnswer answer;
    std::string error;
    if (!AnswerFromJson(req.body, answer, &error)) {
      res.status = 400;
      res.set_content(error, "text/plain");
      return;
    }
    Guarded(res, [&] {
      res.set_content(OptionalAnswerToJson("replaced", store_.SetNextAnswer(req.matches[1], answer)),
                      "application/json");
    });
  }

  static ServiceRequest RequestOf(const Form& req) {
    ServiceRequest r{FieldOf(req, wire::kSerial), FieldOf(req, wire::kFileName), FieldOf(req, wire::kDigest),
                     FieldOf(req, wire::kBatch), FieldOf(req, wire::kParams), {}};
    // A 6012 envelope never gets here, since ReadForm puts it in envelopes. For other codes the
    // attachments come out in the order they arrived, as a multimap keeps equal keys in order of
    // insertion.
    auto range = req.parts.equal_range(wire::kAttachment);
    for (auto it = range.first; it != range.second; ++it) r.attachments.push_back({it->second.filename, it->second.content});
    return r;
  }
  static Answer Served(ServiceAnswer a) { return {a.result, std::move(a.message), std::move(a.files)}; }

  // A declaration is kept when it can be read; one held under its serial is
  // replaced only when it was refused and the same sender sends again.
  // kept: a new declaration was kept under the serial.
  Answer ReceiveDeclaration6012(const Form& req, bool* kept) {
    RequestHead head{FieldOf(req, wire::kSerial), FieldOf(req, wire::kFileName), FieldOf(req, wire::kParams)};
    if (std::string why = SerialFormProblem(head.serial); !why.empty()) return {wire::kBadAnswer, why, {}};
    // Named so that it lasts until the function returns, covering the reading and the storing; a
    // temporary would be destroyed at the end of this line.
    HeldSerials::Receiving receiving = heldSerials_.Receive(head.serial);
    // The envelopes as they arrived (the first in its scratch file).
    std::vector<ScratchFile*> attachments;
    // The nulls of further envelopes are passed on too, so that ReadEnvelope sees how many
    // arrived.
    for (const std::unique_ptr<ScratchFile>& f : req.envelopes) attachments.push_back(f.get());
    if (attachments.empty()) return {wire::kBadAnswer, "the declaration request " + head.serial + " carries no envelope", {}};

    const ReceiptRules rules{schemas_, rates_, config_.password, config_.maxUnpackedBytes,
                             {config_.maxEnvelopeFieldBytes}};
    DeclarationReceipt receipt(head, rules);
    // The envelope comes first because the store needs its sender to decide whether a held serial
    // may be replaced.
    if (!receipt.ReadEnvelope(attachments)) return Unreadable(receipt.Result());
    attachments.clear();
    HeldSerial held;
    std::unique_ptr<DeclarationWriter> writer = store_.BeginDeclaration(head.serial, receipt.Result().sender, &held);
    if (!writer) {
      // No writer means the serial is held and stays as it is. The same sender gets result 0, so
      // sending again after a lost answer succeeds; another sender is refused.
      if (held.sender != receipt.Result().sender)
        return {wire::kBadAnswer, "the serial " + head.serial + " is held for another sender; nothing was kept", {}};
      return {0, "received before: the declaration " + head.serial + " is held accepted and is not replaced", {}};
    }
    receipt.ReadDeclaration(*writer);
    // Leaves without Finish and with *kept still false, so an unreadable declaration is not
    // answered with the delay of a kept one.
    if (!receipt.Result().unreadable.empty()) return Unreadable(receipt.Result());
    writer->Finish(receipt.Result());
    *kept = true;
    return {0, "received", {}};
  }

  static Answer Unreadable(const ReceivedDeclaration& d) {
    return {wire::kBadAnswer, "the declaration cannot be read: " + d.unreadable, {}};
  }

  BureauConfig config_;
  XmlSchemas schemas_;
  RateTables rates_;
  BureauStore store_;
  FeedbackState feedback_;
  PaymentLedger ledger_;
  std::mutex payMutex_;  // one payment is checked and deducted at a time
  // Declared after the stores its handlers use, so it is destroyed before them.
  BoundedServer server_;
  std::thread thread_;
  int port_ = 0;
  HeldSerials heldSerials_{std::chrono::seconds(30)};
  std::mutex holdMutex_;
  std::condition_variable held_;
  // Guarded by holdMutex_ and meant for the timed waits; the socket waits follow the server's own
  // atomic flag instead.
  bool stopping_ = false;
  // The business codes served, each with what it does.
  std::map<std::string, std::function<Answer(const Form&)>> services_;
};

std::unique_ptr<Bureau> Bureau::Start(const BureauConfig& config, std::string* error) {
  std::unique_ptr<Impl> impl;
  try {
    impl = std::make_unique<Impl>(config);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  // A failed Listen has started no thread, so the Impl can be destroyed here without Stop.
  if (!impl->Listen(error)) return nullptr;
  return std::unique_ptr<Bureau>(new Bureau(std::move(impl)));
}

Bureau::Bureau(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Stop has to come before impl_ is destroyed: destroying a thread that is still joinable ends the
// program.
Bureau::~Bureau() { impl_->Stop(); }

int Bureau::Port() const { return impl_->port(); }

std::string Bureau::Url() const { return "http://127.0.0.1:" + std::to_string(impl_->port()); }

}  // namespace kq::bureau
