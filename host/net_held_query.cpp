// NetService::AskHeld: one GET of the bureau's held-serial query.
#include <curl/curl.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "host/net_service.h"
#include "host/net_wire.h"
#include "kq/base/format.h"

namespace kq::host {

namespace {

namespace wire = netwire;

constexpr size_t kMaxHeldAnswerBytes = 4096;
constexpr long kMaxConnectMs = 5000;

size_t CollectSmallAnswer(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const size_t n = size * count;
  // Taking fewer than n bytes makes curl_easy_perform fail, and AskHeld then reports kBadAnswer.
  // With 4000 bytes collected, a piece of 96 still fits and one of 200 ends the transfer.
  if (body->size() + n > kMaxHeldAnswerBytes) return 0;
  body->append(data, n);
  return n;
}

}  // namespace

// The return value is 0 when the bureau gave a readable answer, else the reason there is none.
// *held has a meaning only with 0 and stays false otherwise.
int32_t NetService::AskHeld(const std::string& serial, bool* held) {
  error_->ClearError();
  *held = false;
  if (!HaveBureau()) return wire::kNotSent;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return Outcome(wire::kNotSent, "网络请求无法发送：无法建立连接对象。");
  CURL* c = curl.get();
  char* escaped = curl_easy_escape(c, serial.c_str(), static_cast<int>(serial.size()));
  const std::string url = url_ + wire::kHeldPath + (escaped ? escaped : "");
  curl_free(escaped);
  std::string body;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An empty proxy text makes curl ignore proxies named in the environment.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Connecting gets at most 5 seconds of the total: a timeoutMs_ of 30000 gives 5000, one of 2000
  // gives 2000.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs_, kMaxConnectMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs_);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CollectSmallAnswer);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  const CURLcode rc = curl_easy_perform(c);
  if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST)
    return Outcome(wire::kNoConnection, Format("无法连接税局（%s）：%s", url_.c_str(), curl_easy_strerror(rc)));
  if (rc == CURLE_OPERATION_TIMEDOUT)
    return Outcome(wire::kNoAnswer, Format("税局在%ld秒内没有应答。", (timeoutMs_ + 999) / 1000));
  if (rc != CURLE_OK) return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：%s", curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // With exceptions off, text that is not JSON gives a discarded value, which is_object() rejects
  // below. The contains test has to stay ahead of [], which must not be used on a const object
  // that lacks the key.
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (status != 200 || !answer.is_object() || !answer.contains(wire::kHeld) || !answer[wire::kHeld].is_boolean())
    return Outcome(wire::kBadAnswer, Format("税局的应答无法读取：HTTP %ld，不是约定的格式。", status));
  *held = answer[wire::kHeld].get<bool>();
  return Outcome(0, *held ? "税局持有该申报。" : "税局没有该申报。");
}

}  // namespace kq::host
