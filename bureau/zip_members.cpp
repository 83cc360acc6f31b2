#include "bureau/zip_members.h"

#include <zip.h>

#include <memory>

#include "bureau/taxml_reader.h"

namespace kq::bureau {
namespace {

struct ArchiveCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}  // namespace

std::map<std::string, std::string> ReadZipMembers(std::string_view bytes, size_t maxMemberBytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) throw ReadError("the archive cannot be opened");
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    zip_source_free(source);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw ReadError("the archive cannot be opened: " + why);
  }
  zip_error_fini(&error);

  std::map<std::string, std::string> members;
  zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      throw ReadError("member " + std::to_string(i) + " of the archive cannot be read");
    std::string name = st.name;
    if (st.size > maxMemberBytes) throw ReadError("member " + name + " of the archive is too large");
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) throw ReadError("member " + name + " of the archive cannot be read");
    std::string data(static_cast<size_t>(st.size), '\0');
    zip_int64_t n = zip_fread(file.get(), data.data(), data.size());
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
      throw ReadError("member " + name + " of the archive cannot be read");
    members[name] = std::move(data);
  }
  return members;
}

}  // namespace kq::bureau
