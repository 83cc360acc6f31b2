/*
 * Builds a zip archive in a libzip memory buffer and returns its bytes. The members are added
 * first, closing the archive writes them into the buffer, and only then is the buffer read back.
 */
#include "fuzz/zip_archive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace kq::fuzz {

std::string Archive(const std::vector<std::pair<std::string, std::string>>& members) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
  zip_t* za = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &ze) : nullptr;
  if (!za) throw std::runtime_error("cannot make a seed archive");
  // Closing the archive gives up its hold on the buffer; this extra one keeps the buffer readable
  // until zip_source_free.
  zip_source_keep(buffer);
  for (auto [name, data] : members) {
    const bool link = !name.empty() && name.back() == '@';
    if (link) name.pop_back();
    // libzip frees the copy when it is done with it (an empty one is none).
    char* copy = data.empty() ? nullptr : static_cast<char*>(malloc(data.size()));
    if (copy) std::memcpy(copy, data.data(), data.size());
    const zip_int64_t i =
        zip_file_add(za, name.c_str(), zip_source_buffer(za, copy, data.size(), copy != nullptr), ZIP_FL_ENC_UTF_8);
    // Unix file modes sit in the upper 16 bits of the external attributes, hence the shift;
    // S_IFLNK makes the member a link.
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

}  // namespace kq::fuzz
