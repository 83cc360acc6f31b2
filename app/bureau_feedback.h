// kqhost bureau's commands for the feedback side: the verdict of a
// declaration's next feedback, how its invalidation request is treated, a
// deduction result, an assigned identification number, and the feedback
// side of what the bureau holds.
#pragma once

#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "app/module_session.h"

namespace kq::app {

class BureauFeedbackCommands {
 public:
  // Adds decide, invalidation, deduct and assign to the bureau command.
  explicit BureauFeedbackCommands(CLI::App* bureau);
  // Whether one of them was chosen; its usage problem (empty when none).
  bool Chosen() const;
  std::string UsageProblem() const;
  // Runs the chosen one on the session's bureau; the exit status.
  int Run(ModuleSession& session) const;

 private:
  struct Args;
  std::shared_ptr<Args> args_;
  CLI::App *decide_, *invalidation_, *deduct_, *assign_;
};

// The feedback side of every held declaration (verdict, invalidation,
// deductions) as JSON text, for kqhost bureau declarations; false with why.
[[nodiscard]] bool FeedbackSide(ModuleSession& session, std::string& json, std::string& error);

}  // namespace kq::app
