/*
 * Hands out the parts of a request by index, with an empty Ref for an index out of range, and
 * creates those parts together with the request.
 */
#include "host/net_request.h"

namespace kq::host {

Ref<INetAttachItem> NetAttachments::Item(int32_t index) {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<size_t>(index)];
}

void NetAttachments::Add(INetAttachItem* item) {
  if (item) items_.emplace_back(item);
}

// The new item is not yet in the list; the caller still has to Add it.
Ref<INetAttachItem> NetAttachments::NewItem() { return Ref<INetAttachItem>(MakeRef<NetAttachItem>().get()); }

Ref<INetReplyFile> NetReplyFiles::Item(int32_t index) {
  if (index < 0 || index >= Count()) return {};
  return Ref<INetReplyFile>(MakeRef<NetReplyFile>(paths_[static_cast<size_t>(index)]).get());
}

NetRequest::NetRequest(std::string businessCode)
    : code_(std::move(businessCode)),
      attachments_(MakeRef<NetAttachments>()),
      head_(MakeRef<NetRequestHead>()),
      replies_(MakeRef<NetReplyFiles>()) {}

}  // namespace kq::host
