// The send's strong floor (send_floor.h) over the four business files a
// Declare wrote, alone. bench_declare_file --pairs N times it in
// alternating pairs with the module's own send.
//
//   KQ_BENCH_KEEP=1 build-bench/bench_declare_file --sizes 10000   (keeps the files)
//   build-bench/bench_send_floor /tmp/kq-bench-declare-PID/10000/work [--reps 3]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bench/measure.h"
#include "bench/send_floor.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace kq::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_send_floor FOLDER [--reps N]\n");
    return 2;
  }
  int reps = 3;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--reps") == 0) reps = std::atoi(argv[++i]);
  const fs::path source = argv[1];
  const fs::path work = fs::temp_directory_path() / ("kq-send-floor-" + std::to_string(getpid()));
  try {
    ResetPeak();
    const long before = StatusKB("VmRSS:");
    for (int r = 0; r < reps; ++r) {
      const floor::Times t = floor::Run(source, work);
      std::printf("floor %d: %.2f s (zip %.2f, Base64 both ways %.2f, four members read and stored %.2f)\n", r + 1,
                  t.total(), t.zip, t.base64, t.read);
    }
    std::printf("peak %.1f MB above the start\n", (StatusKB("VmHWM:") - before) / 1024.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_send_floor: %s\n", e.what());
    fs::remove_all(work);
    return 1;
  }
  fs::remove_all(work);
  return 0;
}
