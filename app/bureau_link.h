// The bureau kqhost talks to: the one --bureau URL names, else the tax
// bureau simulator started in this process at the first need, on a free
// loopback port over bureau.db in the working folder (so what it holds lasts
// from one command to the next). It stops with the session.
#pragma once

#include <memory>
#include <string>

#include "app/cli.h"
#include "bureau/bureau.h"

namespace kq::app {

class BureauLink {
 public:
  explicit BureauLink(const GlobalOptions& options) : options_(options) {}

  // The bureau's address; false with the reason when the simulator cannot start.
  [[nodiscard]] bool Url(std::string& url, std::string& error);

 private:
  const GlobalOptions& options_;
  std::unique_ptr<bureau::Bureau> local_;
};

}  // namespace kq::app
