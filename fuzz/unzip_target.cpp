// UnzipFiles over any bytes, with a small limit, in a folder of its own:
// either every listed file lies in the target folder and together they stay
// within the limit, or the result is false and nothing is left at all. The
// folder beside the archive must hold nothing else either way.
#include <stdlib.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "fuzz/sandbox.h"
#include "fuzz/targets.h"
#include "fuzz/zip_archive.h"
#include "host/zip_files.h"

namespace kq::fuzz {
namespace {
namespace fs = std::filesystem;

constexpr uint64_t kLimit = 1 << 20;

// Everything under root but the archive, as relative paths.
std::vector<std::string> Left(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename() != "in.zip") out.push_back(fs::relative(e.path(), root).string());
  return out;
}

std::string Check(const fs::path& root, std::string_view input) {
  const fs::path archive = root / "in.zip";
  const fs::path target = root / "out";
  std::ofstream(archive, std::ios::binary | std::ios::trunc).write(input.data(), std::streamsize(input.size()));
  std::vector<std::string> extracted;
  std::string error;
  const bool ok = host::UnzipFiles(archive.string(), target.string(), extracted, &error, kLimit);
  if (!ok) {
    if (!extracted.empty()) return "a failed extraction lists files";
    if (const auto left = Left(root); !left.empty()) return "a failed extraction left " + left[0];
    return "";
  }
  uint64_t total = 0;
  for (const std::string& file : extracted) {
    const fs::path p(file);
    const fs::path rel = p.lexically_relative(target);
    if (rel.empty() || *rel.begin() == ".." || p.is_relative()) return "a file outside the target folder: " + file;
    struct stat st;
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "a listed file that is no plain file: " + file;
    total += static_cast<uint64_t>(st.st_size);
  }
  if (total > kLimit) return "the files hold more than the limit";
  for (const std::string& left : Left(root))
    if (left.rfind("out", 0) != 0) return "something left beside the target folder: " + left;
  return "";
}

std::string Run(std::string_view input) {
  static Sandbox sandbox("unzip");
  return RunInSandbox(sandbox, "out", [&](const fs::path& root) { return Check(root, input); });
}

std::vector<std::string> Seeds() {
  return {Archive({{"TaxMLBd_BDA0610135.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>张三</a>"},
                   {"sub/", ""},
                   {"sub/b.txt", "b"}}),
          Archive({{"big.bin", std::string(200000, 'z')}, {"x/y/z.txt", "deep"}}),
          Archive({{"ok.txt", "ok"}, {"link@", "/etc/passwd"}}),
          Archive({{"a.txt", "a"}, {"../up.txt", "up"}}),
          Archive({{"..a", "dots that are a name"}, {"b..", "b"}})};
}

}  // namespace

const Target kUnzipTarget = {"unzip", &Run, &Seeds,
                             {"PK\x03\x04", "PK\x01\x02", "PK\x05\x06", "../", "/", "\\", "C:", std::string("\0", 1),
                              "\xFF\xFF\xFF\xFF", std::string("\x00\x00\x10\x00", 4)}};

}  // namespace kq::fuzz
