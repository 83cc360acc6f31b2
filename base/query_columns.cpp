#include "kq/base/query_columns.h"

#include "kq/base/text.h"

namespace kq {

QueryColumns::QueryColumns(IDBQuery& query, const PropList& props)
    : query_(query), cells_(QueryRef<IDBRowCells>(&query)) {
  Ref<IDBFieldDefs> defs = query.FieldDefs();
  const int32_t n = defs ? defs->Count() : 0;
  for (int32_t c = 0; c < n; ++c) {
    names_.push_back(defs->Item(c)->Name());
    properties_.push_back(props.IndexOf(names_.back()));
  }
}

int32_t QueryColumns::ColumnNamed(const std::string& name) const {
  for (size_t c = 0; c < names_.size(); ++c)
    if (SameText(names_[c], name)) return static_cast<int32_t>(c);
  return -1;
}

bool QueryColumns::IsNull(int32_t c) {
  if (cells_) return cells_->CellKind(c) == IDBRowCells::kNull;
  Ref<IDBField> f = query_.Fields()->FieldByIndex(c);
  return !f || f->IsNull();
}

bool QueryColumns::IsEmpty(int32_t c) {
  if (cells_) {
    const int32_t kind = cells_->CellKind(c);
    if (kind == IDBRowCells::kNull) return true;
    if (kind == IDBRowCells::kInteger || kind == IDBRowCells::kReal) return false;
  }
  return Text(c).empty();
}

std::string QueryColumns::Text(int32_t c) {
  if (cells_) return cells_->CellText(c);
  Ref<IDBField> f = query_.Fields()->FieldByIndex(c);
  return f ? f->AsString() : std::string();
}

void QueryColumns::Write(TBusinessObject& obj, int32_t c, int32_t p) {
  if (cells_) {
    const int32_t kind = cells_->CellKind(c);
    if (kind == IDBRowCells::kInteger || kind == IDBRowCells::kReal) {
      try {
        switch (obj.Props()[p].kind) {
          case PropKind::Currency: return obj.SetPropValue(p, cells_->CellCurrency(c));
          case PropKind::Float: return obj.SetPropValue(p, cells_->CellCurrency(c).ToDouble());
          case PropKind::Integer:
          case PropKind::Int64:
            if (kind == IDBRowCells::kInteger) return obj.SetPropValue(p, int64_t{cells_->CellInteger(c)});
            break;
          default: break;
        }
      } catch (const std::exception&) {
        // The text conversion below raises with the property's message.
      }
    }
  }
  obj.SetPropTextAt(p, Text(c));
}

}  // namespace kq
