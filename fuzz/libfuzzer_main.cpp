// The libFuzzer entry of one target, named by KQ_FUZZ_TARGET when built:
// a report of the target is a crash.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  static const kq::fuzz::Target* target = kq::fuzz::FindTarget(KQ_FUZZ_TARGET);
  if (!target) std::abort();
  const std::string problem = target->run(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", KQ_FUZZ_TARGET, problem.c_str());
    std::abort();
  }
  return 0;
}
