// IPrintDataSet: the in-memory table a print hands to the host's report
// service (made by IBaseFuncs), and INameValueList, the parameter list (made
// by IListService). Both are the host's objects; the module fills them and
// the report service reads them.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

struct IPrintDataSet : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x4E81C0A2, 0x6B3D, 0x4F19, {0x9A, 0x27, 0x51, 0xC4, 0x0D, 0x8E, 0x73, 0x16}};
  // 5: a text field of width characters, before the first row; false for a
  // name already there or a field added after rows.
  [[nodiscard]] virtual bool AddTextField(const std::string& name, int32_t width) = 0;
  virtual void Append() = 0;  // 6: starts a new row, every field empty
  // 7: the text of a field of the row being made; false for a field the set
  // does not have or when no row is being made. A text is kept whole.
  [[nodiscard]] virtual bool SetFieldText(const std::string& name, const std::string& text) = 0;
  virtual void Post() = 0;                                     // 8: stores the row being made
  virtual int32_t FieldCount() = 0;                            // 9
  virtual std::string FieldName(int32_t field) = 0;            // 10: empty outside
  virtual int32_t FieldWidth(int32_t field) = 0;               // 11: 0 outside
  virtual int32_t FieldIndex(const std::string& name) = 0;     // 12: -1 when absent
  virtual int32_t RecordCount() = 0;                           // 13: the rows posted
  virtual std::string Text(int32_t record, int32_t field) = 0; // 14: empty outside
};

struct INameValueList : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x4E81C0A3, 0x6B3D, 0x4F19, {0x9A, 0x27, 0x51, 0xC4, 0x0D, 0x8E, 0x73, 0x16}};
  // 5: sets the value of a name (the first entry of that name, or a new one
  // at the end).
  virtual void SetValue(const std::string& name, const std::string& value) = 0;
  virtual std::string Value(const std::string& name) = 0;  // 6: empty when absent
  virtual int32_t Count() = 0;                             // 7
  virtual std::string Name(int32_t index) = 0;             // 8: empty outside
};

}  // namespace kq
