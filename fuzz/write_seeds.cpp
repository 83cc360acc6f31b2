// Writes every fuzz target's seeds into FOLDER/<target>/, the starting
// corpus of the libFuzzer programs.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/targets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kqfuzz_seeds FOLDER\n";
    return 2;
  }
  for (const kq::fuzz::Target& t : kq::fuzz::Targets()) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / t.name;
    // An existing folder is no error, so the program can run again over the same FOLDER; seeds of
    // the same number are overwritten.
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const std::string& seed : t.seeds()) {
      // Numbers start at 1 in each target's folder, and binary mode keeps the bytes of seeds such
      // as zip archives unchanged.
      std::ofstream out(dir / ("seed-" + std::to_string(++n)), std::ios::binary);
      if (!out.write(seed.data(), std::streamsize(seed.size()))) {
        std::cerr << "cannot write " << (dir / ("seed-" + std::to_string(n))).string() << "\n";
        return 1;
      }
    }
  }
  return 0;
}
