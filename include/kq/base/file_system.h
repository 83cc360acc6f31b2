// Files, folders and temporary names behind one small interface, as LevelDB's
// Env: the module and the host reach the file system only through Files(),
// so a test can put in a double that fails the k-th file operation
// (kq/base/faulty_files.h) the way the database's switch fails the k-th
// statement. The process has one instance (the shared base exists once per
// process), so module and host see the same one.
//
// Files and folders are created readable by their owner only (0600 / 0700),
// whatever the umask; no operation that creates follows a link at the last
// component of its path. Every operation that can fail returns a Status
// (code 1, the cause with the path) and leaves no half-made name behind where
// it says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kq/base/status.h"

#pragma GCC visibility push(default)

namespace kq {

// A file open for writing, from OpenWritable: appended to in pieces so a large
// file is never held whole. Its destructor closes without a check; call
// Close() to learn whether everything reached the file.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual Status Append(std::string_view bytes) = 0;
  // Flushes and closes; a second Close is OK and does nothing.
  virtual Status Close() = 0;
};

// A file open for reading, from OpenReadable: read in pieces so a large file
// is never held whole. Its destructor closes it.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Up to n bytes from the read position into *piece (replaced; empty at
  // the end of the file). On failure *piece is empty.
  virtual Status Read(size_t n, std::string* piece) = 0;
  // Moves the read position to offset bytes from the start.
  virtual Status Seek(uint64_t offset) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Creates or truncates the file (0600) and writes the bytes. On failure the
  // file may hold part of them.
  virtual Status WriteFile(const std::string& path, std::string_view bytes) = 0;
  // Writes a temporary sibling, flushes it to disk and renames it over the
  // path: a reader sees the old content or the new one whole. On failure the
  // old content stays and no temporary is left.
  virtual Status WriteFileAtomic(const std::string& path, std::string_view bytes) = 0;
  // Creates the file only when no name (file, folder or link) is there yet,
  // then writes the bytes; fails without touching an existing name.
  virtual Status WriteNewFile(const std::string& path, std::string_view bytes) = 0;
  // Appends to the file, creating it (0600) when missing.
  virtual Status AppendFile(const std::string& path, std::string_view bytes) = 0;
  // Opens the file for writing in pieces, created or truncated (0600); with
  // exclusive, only when no name is there yet.
  virtual Status OpenWritable(const std::string& path, bool exclusive,
                              std::unique_ptr<WritableFile>* file) = 0;
  // The whole content of a regular file.
  virtual Status ReadFile(const std::string& path, std::string* bytes) = 0;
  // Opens a regular file for reading in pieces, from its start.
  virtual Status OpenReadable(const std::string& path, std::unique_ptr<ReadableFile>* file) = 0;

  // Renames within one file system, replacing a file at `to`.
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file or an empty folder; a missing name is OK.
  virtual Status Remove(const std::string& path) = 0;
  // Copies a regular file's content to a new or truncated file (0600).
  virtual Status CopyFile(const std::string& from, const std::string& to) = 0;

  // Creates the folder and its missing parents (0700 for each one created);
  // an existing folder is OK, any other name there is a failure.
  virtual Status CreateDirs(const std::string& path) = 0;
  // Creates one new folder (0700); fails when any name is already there.
  virtual Status CreateNewDir(const std::string& path) = 0;
  // A new empty file (0600) in the folder, named prefix + a unique part +
  // suffix, created exclusively; its path in *path.
  virtual Status CreateTempFile(const std::string& dir, const std::string& prefix,
                                const std::string& suffix, std::string* path) = 0;

  // Whether a name is there (not following a link at the end).
  virtual bool Exists(const std::string& path) = 0;
};

// The process's file system: the real one unless a test put in another.
FileSystem& Files();
// The real one (for a double to wrap).
FileSystem& RealFiles();
// Puts in another file system for the process (a test double); null restores
// the real one. The caller keeps it alive while it is in.
void SetFiles(FileSystem* files);

}  // namespace kq

#pragma GCC visibility pop
