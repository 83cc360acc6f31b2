// kqbureau: the tax bureau simulator on its own.
//   kqbureau serve --db FILE [--port N]
// prints its URL and serves until it is interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bureau/bureau.h"
#include "host/host.h"

namespace {

// Written by the handler and polled by main; volatile sig_atomic_t is a type a signal handler may
// portably write.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::fprintf(stderr, "usage: kqbureau serve --db FILE [--port N]\n");
  return 2;
}

const char* const kHelp =
    "kqbureau serve --db FILE [--port N]: runs the tax bureau simulator on 127.0.0.1 over its own\n"
    "database FILE (created when missing) and prints its URL; port 0 or none takes a free port.\n"
    "kqbureau --version prints its version.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("%s", kHelp);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("kqbureau %s\n", kq::host::HostConfig{}.productVersion.c_str());
    return 0;
  }
  if (argc < 2 || std::strcmp(argv[1], "serve") != 0) return Usage();
  kq::bureau::BureauConfig config;
  // A flag given last, without its value, fails the i + 1 < argc test and ends in the usage error,
  // as an unknown argument does.
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--db" && i + 1 < argc) {
      config.dbPath = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      // Trailing text is refused ("80x" stops at the x), and a number too large for long is
      // clamped by strtol and so fails the range test.
      if (*end != '\0' || port < 0 || port > 65535) return Usage();
      config.port = static_cast<int>(port);
    } else if (arg == "--help" || arg == "-h") {
      std::printf("%s", kHelp);
      return 0;
    } else {
      return Usage();
    }
  }
  if (config.dbPath.empty()) return Usage();
  // Installed before the start, so an interrupt that comes meanwhile is remembered and the loop
  // below ends at once.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::string error;
  auto bureau = kq::bureau::Bureau::Start(config, &error);
  if (!bureau) {
    std::fprintf(stderr, "kqbureau: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", bureau->Url().c_str());
  // Piped output is buffered in blocks; without the flush a parent process waiting for the URL
  // would not see it while the loop runs.
  std::fflush(stdout);
  while (!g_stop) {
    struct timespec ts = {0, 100 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  return 0;
}
