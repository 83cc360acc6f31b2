#include "bureau/zip_members.h"

#include <zip.h>

#include "bureau/taxml_reader.h"

namespace kq::bureau {

ZipMember::ZipMember(zip_file_t* file, std::string name, UnpackBudget& budget)
    : file_(file), name_(std::move(name)), budget_(budget) {}

ZipMember::~ZipMember() { zip_fclose(file_); }

int ZipMember::Read(char* buf, int len) {
  if (len <= 0) return 0;
  const zip_int64_t n = zip_fread(file_, buf, static_cast<zip_uint64_t>(len));
  if (n < 0) {
    problem_ = "member " + name_ + " of the archive cannot be read: " + zip_file_strerror(file_);
    return -1;
  }
  if (!budget_.Take(static_cast<uint64_t>(n))) {
    problem_ = "the archive unpacks to more than " + std::to_string(budget_.limit()) + " bytes";
    return -1;
  }
  return static_cast<int>(n);
}

ZipArchive::ZipArchive(std::string_view bytes, UnpackBudget& budget) : budget_(budget) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw ReadError("the archive cannot be opened");
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive_) {
    zip_source_free(source);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ReadError("the archive cannot be opened: " + why);
  }
  zip_error_fini(&error);
}

ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::vector<std::string> ZipArchive::Names() const {
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
    if (!name) throw ReadError("member " + std::to_string(i) + " of the archive cannot be read");
    names.emplace_back(name);
  }
  return names;
}

std::unique_ptr<ZipMember> ZipArchive::Open(const std::string& name) {
  zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
  if (!file) throw ReadError("member " + name + " of the archive cannot be read: " + zip_strerror(archive_));
  return std::unique_ptr<ZipMember>(new ZipMember(file, name, budget_));
}

}  // namespace kq::bureau
