// INetService: the link to the tax bureau, an HTTP client (libcurl) of the
// bureau's address. The exchange is described in host/net_wire.h.
#pragma once

#include <functional>
#include <string>

#include "host/error_info.h"
#include "kq/host/net_service.h"

namespace kq::host {

class NetService : public RefCounted<INetService> {
 public:
  // bureauUrl: "http://127.0.0.1:PORT" (empty: no bureau, every send fails
  // with -1); reply files are written into workDir; timeoutMs bounds a whole
  // send (the connection itself gives up after at most 5 s).
  NetService(std::string bureauUrl, std::string workDir, long timeoutMs);

  Ref<IErrorInfo> ErrorInfo() override { return Ref<IErrorInfo>(error_.get()); }
  [[nodiscard]] int32_t Send(INetRequest* request) override;
  Ref<INetRequest> NewRequest(const std::string& businessCode) override;

  // Asks the bureau whether it holds a declaration under the serial
  // (host/net_wire.h, kHeldPath): 0 with *held set, or one of the link's
  // failure codes with its message in ErrorInfo.
  [[nodiscard]] int32_t AskHeld(const std::string& serial, bool* held);

  const std::string& bureauUrl() const { return url_; }
  void SetBureauUrl(std::string url) { url_ = std::move(url); }
  void SetTimeoutMs(long ms) { timeoutMs_ = ms; }
  // Called at a send while no address is set: starts a bureau and answers
  // its address, or false with the reason (the send is then -1).
  using BureauStarter = std::function<bool(std::string& url, std::string& error)>;
  void SetBureauStarter(BureauStarter starter) { starter_ = std::move(starter); }

 private:
  // The bureau's address, starting the bureau when none is set and a
  // starter is; false with the error information set (-1) otherwise.
  bool HaveBureau();
  // Sets the error information to the result and its message; answers the result.
  int32_t Outcome(int32_t result, const std::string& message);

  std::string url_;
  std::string workDir_;
  long timeoutMs_;
  BureauStarter starter_;
  Ref<host::ErrorInfo> error_;
};

}  // namespace kq::host
