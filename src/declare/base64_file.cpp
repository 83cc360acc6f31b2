#include "src/declare/base64_file.h"

#include <fstream>

#include "kq/base/base64.h"

namespace kq {

Status AppendBase64OfFile(const std::string& path, WritableFile& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::Error(1, "无法读取文件[" + path + "]。");
  std::string piece(3 * 64 * 1024, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    KQ_RETURN_IF_ERROR(out.Append(Base64Encode(std::string_view(piece.data(), got))));
  }
  if (in.bad()) return Status::Error(1, "无法读取文件[" + path + "]。");
  return Status::Ok();
}

}  // namespace kq
