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

#include "fuzz/targets.h"
#include "host/zip_files.h"

namespace kq::fuzz {
namespace {
namespace fs = std::filesystem;

constexpr uint64_t kLimit = 1 << 20;

// The folder of this process's inputs, removed when the process ends.
class Sandbox {
 public:
  Sandbox() {
    std::string tmpl = (fs::temp_directory_path() / "kqfuzz-unzip-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make the unzip sandbox");
    path_ = tmpl;
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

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
  static Sandbox sandbox;
  std::string problem;
  try {
    problem = Check(sandbox.path(), input);
  } catch (const std::exception& e) {
    problem = std::string("raised ") + e.what();
  }
  std::error_code ec;
  fs::remove_all(sandbox.path() / "out", ec);
  return problem;
}

// An archive made in memory with libzip; a member named with a trailing "@"
// is a symbolic link.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* za = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &ze) : nullptr;
  if (!za) throw std::runtime_error("cannot make a seed archive");
  zip_source_keep(buffer);
  for (auto [name, data] : members) {
    const bool link = !name.empty() && name.back() == '@';
    if (link) name.pop_back();
    // libzip frees the copy when it is done with it (an empty one is none).
    char* copy = data.empty() ? nullptr : static_cast<char*>(malloc(data.size()));
    if (copy) std::memcpy(copy, data.data(), data.size());
    const zip_int64_t i =
        zip_file_add(za, name.c_str(), zip_source_buffer(za, copy, data.size(), copy != nullptr), ZIP_FL_ENC_UTF_8);
    if (i >= 0 && link)
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  zip_close(za);
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(st.size);
    zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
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
