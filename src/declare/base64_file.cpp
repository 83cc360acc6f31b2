#include "src/declare/base64_file.h"

#include <memory>

#include "kq/base/base64.h"

namespace kq {

Status AppendBase64OfFile(const std::string& path, WritableFile& out) {
  const Status unreadable = Status::Error(1, "无法读取文件[" + path + "]。");
  std::unique_ptr<ReadableFile> in;
  if (!Files().OpenReadable(path, &in).ok()) return unreadable;
  constexpr size_t kPiece = 3 * 64 * 1024;
  // A read may hand over less than asked: the bytes past the last whole
  // three-byte group wait for the next piece.
  std::string pending;
  std::string piece;
  for (;;) {
    if (!in->Read(kPiece, &piece).ok()) return unreadable;
    if (piece.empty()) break;
    pending += piece;
    const size_t whole = pending.size() - pending.size() % 3;
    KQ_RETURN_IF_ERROR(out.Append(Base64Encode(std::string_view(pending.data(), whole))));
    pending.erase(0, whole);
  }
  if (!pending.empty()) KQ_RETURN_IF_ERROR(out.Append(Base64Encode(pending)));
  return Status::Ok();
}

}  // namespace kq
