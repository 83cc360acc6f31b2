#include "app/commands.h"

#include "app/cmd_settle.h"

namespace kq::app {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {kInitCommand, kImportCommand, kCalcCommand, kSettleCommand,
                                                kDemoCommand};
  return commands;
}

}  // namespace kq::app
