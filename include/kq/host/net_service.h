// INetService: the link to the tax bureau. The module makes a request for a
// business code ("6012", "6022", "6043", "6044", "6047"), fills its head and
// attachments, sends it and reads the bureau's reply files. Sending blocks
// until the reply files are there (or the link gives up).
#pragma once

#include <string>

#include "kq/com.h"
#include "kq/error_info.h"

namespace kq {

// One attachment: a name and the full path of a local file.
struct INetAttachItem : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF70, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual std::string GetName() = 0;                    // 5
  virtual void SetName(const std::string& name) = 0;    // 5 (write side)
  virtual std::string GetPath() = 0;                    // 6
  virtual void SetPath(const std::string& path) = 0;    // 6 (write side)
};

struct INetAttachments : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF71, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual int32_t Count() = 0;                          // 4
  virtual Ref<INetAttachItem> Item(int32_t index) = 0;  // 13: null outside 0..count-1
  virtual void Add(INetAttachItem* item) = 0;           // 15
  virtual Ref<INetAttachItem> NewItem() = 0;            // 18: not yet in the list
};

// The head of a request: five text fields.
struct INetRequestHead : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF72, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual std::string GetSerial() = 0;                         // 38: serial field
  virtual void SetSerial(const std::string& value) = 0;
  virtual std::string GetFileName() = 0;                       // 40: file-name field
  virtual void SetFileName(const std::string& value) = 0;
  virtual std::string GetDigest() = 0;                         // 41: digest field
  virtual void SetDigest(const std::string& value) = 0;
  virtual std::string GetBatch() = 0;                          // 52: batch field
  virtual void SetBatch(const std::string& value) = 0;
  virtual std::string GetParams() = 0;                         // 54: parameter field
  virtual void SetParams(const std::string& value) = 0;
};

// A reply file the bureau's answer left on this machine.
struct INetReplyFile : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF73, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual std::string GetPath() = 0;  // 4: full local path
};

struct INetReplyFiles : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF74, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual int32_t Count() = 0;                         // 4
  virtual Ref<INetReplyFile> Item(int32_t index) = 0;  // 13: null outside 0..count-1
};

struct INetRequest : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF75, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  virtual std::string BusinessCode() = 0;           // the code it was made for
  virtual Ref<INetAttachments> Attachments() = 0;   // 3
  virtual Ref<INetRequestHead> Head() = 0;          // 4
  virtual Ref<INetReplyFiles> ReplyFiles() = 0;     // 5: filled by a send
};

struct INetService : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9E5CBF66, 0x8071, 0x4293, {0xD4, 0xE5, 0xF6, 0x07, 0x18, 0x29, 0x3A, 0x4B}};
  // 3: code and message of the last operation (cleared at the start of each).
  virtual Ref<IErrorInfo> ErrorInfo() = 0;
  // 5: sends the request and waits for the answer. The result code is the
  // bureau's; -1, 8001, 9001, 9002 and 9999 mean failure (data/net_result_codes.csv
  // names the ones the link itself makes). Reply files land in the working folder.
  [[nodiscard]] virtual int32_t Send(INetRequest* request) = 0;
  // 7: a new empty request for a business code.
  virtual Ref<INetRequest> NewRequest(const std::string& businessCode) = 0;
};

}  // namespace kq
