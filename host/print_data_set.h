// IPrintDataSet: the host's in-memory table of text fields for a print.
#pragma once

#include <string>
#include <vector>

#include "kq/host/print_data_set.h"

namespace kq::host {

// A row being edited lives in current_ and is not counted by RecordCount until Post.
class PrintDataSet : public RefCounted<IPrintDataSet> {
 public:
  PrintDataSet() = default;

  // False for an empty or repeated name, a width of zero or less, or once rows have begun.
  [[nodiscard]] bool AddTextField(const std::string& name, int32_t width) override;
  void Append() override;
  [[nodiscard]] bool SetFieldText(const std::string& name, const std::string& text) override;
  void Post() override;
  int32_t FieldCount() override { return static_cast<int32_t>(fields_.size()); }
  std::string FieldName(int32_t field) override;
  int32_t FieldWidth(int32_t field) override;
  // The answer is -1 for an unknown name; Text, FieldName and FieldWidth accept that index and
  // give an empty text or 0.
  int32_t FieldIndex(const std::string& name) override;
  int32_t RecordCount() override { return static_cast<int32_t>(rows_.size()); }
  std::string Text(int32_t record, int32_t field) override;

 private:
  struct Field {
    std::string name;
    int32_t width;
  };
  std::vector<Field> fields_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<std::string> current_;
  // True from Append to Post; otherwise SetFieldText is refused and Post does nothing.
  bool editing_ = false;
};

// INameValueList: the host's list of names with values (report parameters).
class NameValueList : public RefCounted<INameValueList> {
 public:
  NameValueList() = default;
  void SetValue(const std::string& name, const std::string& value) override;
  // Empty for an unknown name as well as for one whose value is empty.
  std::string Value(const std::string& name) override;
  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  std::string Name(int32_t index) override;

 private:
  // Each name occurs once, since SetValue replaces the value of a name it finds.
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace kq::host
