// A request of the network service: its business code, head, attachments
// and, after a send, the reply files.
#pragma once

#include <string>
#include <vector>

#include "kq/host/net_service.h"

namespace kq::host {

// path_ is the file that a send opens, name_ the file name it travels under, so the two may
// differ. Nothing is checked here; a bad path shows only at the send.
class NetAttachItem : public RefCounted<INetAttachItem> {
 public:
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string GetPath() override { return path_; }
  void SetPath(const std::string& path) override { path_ = path; }

 private:
  std::string name_;
  std::string path_;
};

// Holds references, not copies: an item changed after Add is sent as changed, and one added twice
// is sent twice.
class NetAttachments : public RefCounted<INetAttachments> {
 public:
  int32_t Count() override { return static_cast<int32_t>(items_.size()); }
  Ref<INetAttachItem> Item(int32_t index) override;
  void Add(INetAttachItem* item) override;
  Ref<INetAttachItem> NewItem() override;

 private:
  std::vector<Ref<INetAttachItem>> items_;
};

class NetRequestHead : public RefCounted<INetRequestHead> {
 public:
  std::string GetSerial() override { return serial; }
  void SetSerial(const std::string& value) override { serial = value; }
  std::string GetFileName() override { return fileName; }
  void SetFileName(const std::string& value) override { fileName = value; }
  std::string GetDigest() override { return digest; }
  void SetDigest(const std::string& value) override { digest = value; }
  std::string GetBatch() override { return batch; }
  void SetBatch(const std::string& value) override { batch = value; }
  std::string GetParams() override { return params; }
  void SetParams(const std::string& value) override { params = value; }

  // Public so that Send can read them through a const reference, which the non-const getters would
  // not allow.
  std::string serial, fileName, digest, batch, params;
};

class NetReplyFile : public RefCounted<INetReplyFile> {
 public:
  explicit NetReplyFile(std::string path) : path_(std::move(path)) {}
  std::string GetPath() override { return path_; }

 private:
  std::string path_;
};

// Keeps only the paths; Item makes a new NetReplyFile with its own copy at each call, so one
// already handed out survives Clear.
class NetReplyFiles : public RefCounted<INetReplyFiles> {
 public:
  int32_t Count() override { return static_cast<int32_t>(paths_.size()); }
  Ref<INetReplyFile> Item(int32_t index) override;

  void Clear() { paths_.clear(); }
  void Add(std::string path) { paths_.push_back(std::move(path)); }

 private:
  std::vector<std::string> paths_;
};

// The three parts live as long as the request, and every call answers the same objects, so what is
// added through one Attachments() shows in the next. A request can be sent again: Send clears the
// replies but leaves head and attachments as they are.
class NetRequest : public RefCounted<INetRequest> {
 public:
  explicit NetRequest(std::string businessCode);
  std::string BusinessCode() override { return code_; }
  Ref<INetAttachments> Attachments() override { return Ref<INetAttachments>(attachments_.get()); }
  Ref<INetRequestHead> Head() override { return Ref<INetRequestHead>(head_.get()); }
  Ref<INetReplyFiles> ReplyFiles() override { return Ref<INetReplyFiles>(replies_.get()); }

  // The concrete types, for NetService: the head's fields, and Clear and Add of the replies, are
  // not reached through the interfaces.
  NetRequestHead& head() { return *head_; }
  NetReplyFiles& replies() { return *replies_; }

 private:
  std::string code_;
  Ref<NetAttachments> attachments_;
  Ref<NetRequestHead> head_;
  Ref<NetReplyFiles> replies_;
};

}  // namespace kq::host
