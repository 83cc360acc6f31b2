// Where the shared base reports an error that the host log must show (a text
// that is no date): the base cannot reach the host's services itself, so the
// module's frame installs its error log here when it is loaded.
#pragma once

#include <string>

#pragma GCC visibility push(default)

namespace kq {

using ErrorLogSink = void (*)(const std::string& message);

// Installs sink (null: none) and answers the one it replaces.
ErrorLogSink SetErrorLogSink(ErrorLogSink sink);
// Hands message to the installed sink; does nothing without one. Never raises.
void ReportError(const std::string& message);

}  // namespace kq

#pragma GCC visibility pop
