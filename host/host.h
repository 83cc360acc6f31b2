// The reference host: its configuration and start-up in this process.
#pragma once

#include <string>

namespace kq::host {

struct HostConfig {
  std::string dbPath = ":memory:";  // SQLite file, or ":memory:"
  int busyTimeoutMs = 5000;         // how long a step waits for a lock another process holds
  std::string workDir;              // working and exchange folder
  std::string dataDir;              // dictionaries, tax tables, templates (data/)
  std::string currentMonth;         // "yyyymm"; empty: the agent row's, else today's month
  bool logEnabled = false;          // entries and exits in the log; errors are always logged
  std::string productVersion = "1.0.0";
  std::string bureauUrl;            // the bureau the network service sends to; empty: none
  long netTimeoutMs = 30000;        // how long a send waits for the bureau's answer
};

// Starts the host in this process: publishes the entry table through the
// window class, enters the host's own service classes in the registry and
// installs the message hook. Starting again restarts with the new settings.
void StartHost(const HostConfig& config);
// Ends every running service (clearing the module's service caches) and
// withdraws the window class.
void StopHost();
bool HostStarted();
const HostConfig& Config();

}  // namespace kq::host
