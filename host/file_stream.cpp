#include "host/file_stream.h"

#include <ios>

namespace kq::host {

namespace {
constexpr size_t kPieceSize = 1 << 16;
}  // namespace

Status FileStreamBuf::Open(const std::string& path, std::unique_ptr<FileStreamBuf>* buf) {
  std::unique_ptr<ReadableFile> file;
  KQ_RETURN_IF_ERROR(Files().OpenReadable(path, &file));
  buf->reset(new FileStreamBuf(std::move(file)));
  return Status::Ok();
}

void FileStreamBuf::Failed(Status status) {
  if (failure_.ok()) failure_ = std::move(status);
  piece_.clear();
  setg(nullptr, nullptr, nullptr);
}

FileStreamBuf::int_type FileStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // After a failure nothing more is read: what follows would not be the
  // file's text in its order.
  if (!failure_.ok()) throw std::ios_base::failure(failure_.text());
  if (Status read = file_->Read(kPieceSize, &piece_); !read.ok()) {
    Failed(std::move(read));
    // The stream turns what its buffer raises into its bad state.
    throw std::ios_base::failure(failure_.text());
  }
  end_ += piece_.size();
  setg(piece_.data(), piece_.data(), piece_.data() + piece_.size());
  if (piece_.empty()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

FileStreamBuf::pos_type FileStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                               std::ios_base::openmode which) {
  if (dir == std::ios_base::beg) return seekpos(pos_type(off), which);
  // Only telling where the stream stands: the end of the piece less what is
  // left of it.
  if (dir != std::ios_base::cur || off != 0 || !(which & std::ios_base::in)) return pos_type(off_type(-1));
  return pos_type(static_cast<off_type>(end_ - static_cast<uint64_t>(egptr() - gptr())));
}

FileStreamBuf::pos_type FileStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
  if (!failure_.ok() || !(which & std::ios_base::in) || off_type(pos) < 0) return pos_type(off_type(-1));
  if (Status moved = file_->Seek(static_cast<uint64_t>(off_type(pos))); !moved.ok()) {
    Failed(std::move(moved));
    return pos_type(off_type(-1));
  }
  piece_.clear();
  setg(nullptr, nullptr, nullptr);
  end_ = static_cast<uint64_t>(off_type(pos));
  return pos;
}

}  // namespace kq::host
