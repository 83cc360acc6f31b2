/*
 * Walks a request's reply files once, telling the head from the data by bare file name; a request
 * without a file set gives an empty, incomplete reply.
 */
#include "src/payment/reply_files.h"

#include "kq/base/text.h"

namespace kq::pay {

ReplyFiles ReplyOf(INetRequest* request) {
  ReplyFiles reply;
  Ref<INetReplyFiles> files = request->ReplyFiles();
  reply.count = files ? files->Count() : 0;
  for (int32_t i = 0; i < reply.count; ++i) {
    Ref<INetReplyFile> file = files->Item(i);
    if (!file) continue;
    const std::string path = file->GetPath();
    // Cuts at the last separator of either style: "in\SB_HEAD.xml" and "in/SB_HEAD.xml" both give
    // "SB_HEAD.xml".
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (SameText(name, "SB_HEAD.xml"))
      reply.headed = true;
    else
      reply.dataFile = path;
  }
  return reply;
}

bool Sent(int32_t netResult) {
  return netResult != -1 && netResult != 8001 && netResult != 9001 && netResult != 9002 && netResult != 9999;
}

}  // namespace kq::pay
