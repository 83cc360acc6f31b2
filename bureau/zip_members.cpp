/*
 * Opens a zip archive through libzip, from bytes in memory or from a scratch file, and unpacks its
 * members piece by piece. Both constructors build a libzip source and pass it to the private Open,
 * which gives it to the archive or frees it on failure. For a scratch file, FromFile answers
 * libzip's commands from a FileSource that lives as long as the source. Unpacked bytes are charged
 * to the shared budget as they are read.
 */
#include "bureau/zip_members.h"

#include <zip.h>

#include "bureau/scratch_file.h"
#include "bureau/taxml_reader.h"

#include <cerrno>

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
  // Charged after unpacking, so the total can pass the limit by the piece just read. With a limit
  // of 100, reads of 60 and 40 pass and one more byte fails.
  if (!budget_.Take(static_cast<uint64_t>(n))) {
    problem_ = "the archive unpacks to more than " + std::to_string(budget_.limit()) + " bytes";
    return -1;
  }
  return static_cast<int>(n);
}

namespace {

// A libzip source over a scratch file, with a position of its own.
struct FileSource {
  const ScratchFile& file;
  zip_uint64_t at = 0;
  zip_error_t error;
};

// libzip's callback: cmd says what is asked, and data and len change meaning with it. Failures are
// kept in the state's error, which libzip fetches with ZIP_SOURCE_ERROR.
zip_int64_t FromFile(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<FileSource*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const ssize_t n = s->file.ReadAt(s->at, data, static_cast<size_t>(len));
      if (n < 0) {
        zip_error_set(&s->error, ZIP_ER_READ, errno);
        return -1;
      }
      s->at += static_cast<zip_uint64_t>(n);
      return n;
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      // The source describes the archive file itself, not a member, so it is plain stored data
      // with both sizes equal to the file's.
      st->size = s->file.size();
      st->comp_size = st->size;
      st->comp_method = ZIP_CM_STORE;
      st->encryption_method = ZIP_EM_NONE;
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
      return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s->error);
      delete s;
      return 0;
    case ZIP_SOURCE_SEEK: {
      // The helper works out the target from the current position and the file's size; a target
      // outside the file sets the error and leaves the position as it was.
      const zip_int64_t to = zip_source_seek_compute_offset(s->at, s->file.size(), data, len, &s->error);
      if (to < 0) return -1;
      s->at = static_cast<zip_uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(s->at);
    case ZIP_SOURCE_SUPPORTS:
      // Seek and tell must be listed, since libzip reads the directory at the archive's end before
      // the members. The -1 ends the list.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes, UnpackBudget& budget) : budget_(budget) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the bytes, which stay the caller's.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    throw ReadError("the archive cannot be opened");
  }
  Open(source, &error);
}

ZipArchive::ZipArchive(const ScratchFile& file, UnpackBudget& budget) : budget_(budget) {
  zip_error_t error;
  zip_error_init(&error);
  auto* state = new FileSource{file, 0, {}};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function_create(&FromFile, state, &error);
  if (!source) {
    zip_error_fini(&state->error);
    // No source exists yet to send ZIP_SOURCE_FREE, so the state is released by hand; once the
    // source is made, that command alone deletes it.
    delete state;
    zip_error_fini(&error);
    throw ReadError("the archive cannot be opened");
  }
  Open(source, &error);
}

// Takes the source and the error to finish.
void ZipArchive::Open(zip_source_t* source, zip_error_t* errorIn) {
  zip_error_t& error = *errorIn;
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive_) {
    // libzip takes over the source only when opening succeeds, so it is freed here, which also
    // deletes a scratch file's state. The message is copied before the error that holds it is
    // finished.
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
  // The constructor is private to this friend class, so make_unique cannot reach it. The member
  // closes the file when destroyed.
  return std::unique_ptr<ZipMember>(new ZipMember(file, name, budget_));
}

}  // namespace kq::bureau
