/*
 * Keeps the rows of a print as texts in field order: the fields are declared first, then each row
 * goes through Append, SetFieldText and Post. The name and value list is searched from its start
 * and keeps the order in which names were first set.
 */
#include "host/print_data_set.h"

#include "kq/base/text.h"

namespace kq::host {

bool PrintDataSet::AddTextField(const std::string& name, int32_t width) {
  // Fields are fixed once a row is posted or being edited, so every row holds one text per field
  // and Text needs no check of the row's own length.
  if (name.empty() || width <= 0 || !rows_.empty() || editing_ || FieldIndex(name) >= 0) return false;
  fields_.push_back({name, width});
  return true;
}

void PrintDataSet::Append() {
  // A second Append without a Post drops the texts set so far.
  current_.assign(fields_.size(), std::string());
  editing_ = true;
}

bool PrintDataSet::SetFieldText(const std::string& name, const std::string& text) {
  const int32_t field = FieldIndex(name);
  if (!editing_ || field < 0) return false;
  current_[field] = text;
  return true;
}

void PrintDataSet::Post() {
  if (!editing_) return;
  rows_.push_back(std::move(current_));
  current_.clear();
  editing_ = false;
}

std::string PrintDataSet::FieldName(int32_t field) {
  return field >= 0 && field < FieldCount() ? fields_[field].name : std::string();
}

int32_t PrintDataSet::FieldWidth(int32_t field) { return field >= 0 && field < FieldCount() ? fields_[field].width : 0; }

int32_t PrintDataSet::FieldIndex(const std::string& name) {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].name, name)) return static_cast<int32_t>(i);
  return -1;
}

std::string PrintDataSet::Text(int32_t record, int32_t field) {
  if (record < 0 || record >= RecordCount() || field < 0 || field >= FieldCount()) return "";
  return rows_[record][field];
}

void NameValueList::SetValue(const std::string& name, const std::string& value) {
  // Names must match exactly here, while field names are compared with SameText.
  for (auto& [n, v] : entries_)
    if (n == name) {
      v = value;
      return;
    }
  entries_.emplace_back(name, value);
}

std::string NameValueList::Value(const std::string& name) {
  for (const auto& [n, v] : entries_)
    if (n == name) return v;
  return "";
}

std::string NameValueList::Name(int32_t index) {
  return index >= 0 && index < Count() ? entries_[index].first : std::string();
}

}  // namespace kq::host
