#include "app/commands.h"

namespace kq::app {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {kInitCommand, kDemoCommand};
  return commands;
}

}  // namespace kq::app
