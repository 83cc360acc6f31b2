#include "host/zip_files.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace kq::host {
namespace fs = std::filesystem;
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

std::string ZipErrorText(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

std::string Normalized(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool ExtractMember(zip_t* za, zip_uint64_t index, const fs::path& target, std::string* error) {
  zip_file_t* zf = zip_fopen_index(za, index, 0);
  if (!zf) {
    SetError(error, ZipErrorText(za));
    return false;
  }
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  bool ok = static_cast<bool>(out);
  char buf[64 * 1024];
  zip_int64_t n;
  while (ok && (n = zip_fread(zf, buf, sizeof buf)) > 0) ok = static_cast<bool>(out.write(buf, n));
  if (ok && n < 0) ok = false;
  zip_fclose(zf);
  if (!ok) SetError(error, "cannot extract " + target.string());
  return ok;
}

}  // namespace

bool IsSafeMemberName(const std::string& raw) {
  std::string name = Normalized(raw);
  if (name.empty() || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // "C:..."
  if (name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool ZipFiles(const std::string& archive, const std::vector<std::string>& files, std::string* error) {
  if (files.empty()) {
    SetError(error, "no files to pack");
    return false;
  }
  std::set<std::string> names;
  for (const std::string& f : files) {
    if (!fs::is_regular_file(f)) {
      SetError(error, "no such file: " + f);
      return false;
    }
    if (!names.insert(fs::path(f).filename().string()).second) {
      SetError(error, "two files named " + fs::path(f).filename().string());
      return false;
    }
  }
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    SetError(error, zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  for (const std::string& f : files) {
    zip_source_t* src = zip_source_file(za, f.c_str(), 0, -1);
    std::string name = fs::path(f).filename().string();
    if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      SetError(error, ZipErrorText(za));
      if (src) zip_source_free(src);
      zip_discard(za);
      return false;
    }
  }
  if (zip_close(za) != 0) {
    SetError(error, ZipErrorText(za));
    zip_discard(za);
    return false;
  }
  return true;
}

bool UnzipFiles(const std::string& archive, const std::string& folder,
                std::vector<std::string>& extracted, std::string* error) {
  extracted.clear();
  int code = 0;
  zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    SetError(error, std::string("cannot open ") + archive + ": " + zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path base = fs::path(folder).lexically_normal();
  bool ok = true;
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* rawName = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    std::string name = rawName ? rawName : "";
    if (!IsSafeMemberName(name)) {
      SetError(error, "refused member outside the folder: " + name);
      ok = false;
      continue;
    }
    name = Normalized(name);
    fs::path target = (base / name).lexically_normal();
    if (name.back() == '/') {
      fs::create_directories(target, ec);
      continue;
    }
    if (!ExtractMember(za, static_cast<zip_uint64_t>(i), target, error)) {
      ok = false;
      continue;
    }
    extracted.push_back(target.string());
  }
  zip_discard(za);
  return ok;
}

}  // namespace kq::host
