/*
 * Copies the cells of a query's current row into the properties of a business object. The
 * constructor matches columns to properties by name, and the row writers then walk those matches.
 * A write tries the row in place with the property's typed store first, then the single cell as a
 * number, and last the cell's text, which the object converts itself. A query that offers neither
 * interface is read through its fields.
 */
#include "kq/base/query_columns.h"

#include <cstdint>

#include "kq/base/text.h"

namespace kq {

namespace {

// Stores the cell into prop through its typed store where the cell is of the
// property's kind (a null: unless skipNull, into a text or an amount as the
// empty text would); false when it did not.
inline bool StoreTyped(TBusinessObject& obj, const DBViewCell& cell, const PropDescriptor& prop, bool skipNull,
                       bool text) {
  if (!prop.writable) return false;
  switch (cell.kind) {
    case IDBRowCells::kNull:
      // True means settled, not stored: the property keeps its value and the caller must not try a
      // slower route.
      if (skipNull) return true;
      // As the empty text: an empty text, or an amount of 0.
      if (prop.kind == PropKind::Text && prop.setText) prop.setText(obj, {});
      else if (prop.kind == PropKind::Currency && prop.setAmount) prop.setAmount(obj, Currency{});
      else return false;
      return true;
    case IDBRowCells::kInteger:
      // An integer outside 32 bits, such as 3000000000, is not cut down to fit: it falls through,
      // fails the Currency test below and leaves the caller to take the slower route.
      if (prop.kind == PropKind::Integer && prop.setInteger && cell.integer >= INT32_MIN && cell.integer <= INT32_MAX) {
        prop.setInteger(obj, static_cast<int32_t>(cell.integer));
        return true;
      }
      [[fallthrough]];
    case IDBRowCells::kReal:
      // Integer cells arrive here too, so an amount property takes either kind of number, provided
      // the cell carries its amount.
      if (prop.kind != PropKind::Currency || !prop.setAmount || !cell.hasAmount) return false;
      prop.setAmount(obj, cell.amount);
      return true;
    case IDBRowCells::kText:
      if (prop.kind != PropKind::Text || !prop.setText) return false;
      // An empty text is skipped, as by WriteUnlessEmpty, unless text.
      if (skipNull && !text && cell.size == 0) return true;
      prop.setText(obj, std::string_view(cell.text, cell.size));
      return true;
    default:
      return false;
  }
}

}  // namespace

// names_ and properties_ get one entry per column, matched or not (-1), so that a column number
// indexes both.
QueryColumns::QueryColumns(IDBQuery& query, const PropList& props)
    : query_(query), props_(props), cells_(QueryRef<IDBRowCells>(&query)), view_(QueryRef<IDBRowView>(&query)) {
  Ref<IDBFieldDefs> defs = query.FieldDefs();
  const int32_t n = defs ? defs->Count() : 0;
  for (int32_t c = 0; c < n; ++c) {
    names_.push_back(defs->Item(c)->Name());
    const int32_t p = props.IndexOf(names_.back());
    properties_.push_back(p);
    // bound_ keeps only the columns that can be written, with pointers into props, so the list
    // must outlive this object.
    if (p >= 0 && props[p].writable && props[p].set) bound_.push_back({c, p, &props[p]});
  }
}

// The first of several columns with the same name wins; -1 when there is none.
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

// A number is never empty, not even 0; a null is, and so is a text of no length.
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

// Needs cells_, which both callers test first. False leaves the value to the text route.
bool QueryColumns::WroteNumber(TBusinessObject& obj, int32_t c, int32_t p, int32_t kind) {
  if (kind != IDBRowCells::kInteger && kind != IDBRowCells::kReal) return false;
  try {
    switch (obj.Props()[p].kind) {
      case PropKind::Currency:
        obj.SetPropValue(p, cells_->CellCurrency(c));
        return true;
      case PropKind::Float:
        obj.SetPropValue(p, cells_->CellCurrency(c).ToDouble());
        return true;
      case PropKind::Integer:
      case PropKind::Int64:
        // A real cell is not cut to a whole number here; its text goes to the property instead.
        if (kind != IDBRowCells::kInteger) return false;
        obj.SetPropValue(p, int64_t{cells_->CellInteger(c)});
        return true;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;  // the text conversion raises with the property's message
  }
}

bool QueryColumns::StoredTyped(TBusinessObject& obj, int32_t c, int32_t p, bool skipNull, bool text) {
  // The typed stores belong to props_, so they apply only to an object that uses this very list,
  // compared by address.
  if (!view_ || &obj.Props() != &props_) return false;
  const DBViewCell* row = view_->CurrentRow();
  if (!row || c < 0 || c >= Count()) return false;
  return StoreTyped(obj, row[c], props_[p], skipNull, text);
}

void QueryColumns::Write(TBusinessObject& obj, int32_t c, int32_t p) {
  const DBViewCell* row = view_ && &obj.Props() == &props_ && c >= 0 && c < Count() ? view_->CurrentRow() : nullptr;
  WriteCell(obj, c, p, row);
}

void QueryColumns::WriteCell(TBusinessObject& obj, int32_t c, int32_t p, const DBViewCell* row) {
  // Here a null overwrites a text or an amount as empty or 0, and an empty text is stored as well.
  if (row && StoreTyped(obj, row[c], props_[p], false, true)) return;
  // The row in place tells a cell's kind and a text's bytes as the cells do.
  const int32_t kind = row ? row[c].kind : cells_ ? cells_->CellKind(c) : IDBRowCells::kNull;
  if (cells_ && WroteNumber(obj, c, p, kind)) return;
  obj.SetPropTextAt(p, Text(c, row));
}

// With text set only a null is skipped, so an empty text still clears the property; without it an
// empty text leaves the old value too.
void QueryColumns::WriteUnlessEmpty(TBusinessObject& obj, int32_t c, int32_t p, bool text) {
  if (!cells_) {
    if (text ? IsNull(c) : IsEmpty(c)) return;
    return Write(obj, c, p);
  }
  if (StoredTyped(obj, c, p, true, text)) return;
  // The cell's kind taken once, its text at most once.
  const int32_t kind = cells_->CellKind(c);
  if (kind == IDBRowCells::kNull || WroteNumber(obj, c, p, kind)) return;
  const std::string value = Text(c);
  const bool number = kind == IDBRowCells::kInteger || kind == IDBRowCells::kReal;
  if (!text && !number && value.empty()) return;
  obj.SetPropTextAt(p, value);
}

void QueryColumns::WriteRow(TBusinessObject& obj, bool unlessEmpty) {
  WriteRow(obj, unlessEmpty, &obj.Props() == &props_ ? CurrentRow() : nullptr);
}

const DBViewCell* QueryColumns::CurrentRow() { return view_ ? view_->CurrentRow() : nullptr; }

std::string QueryColumns::Text(int32_t c, const DBViewCell* row) {
  // The row in place holds a text's bytes as the cells give them.
  if (row && c >= 0 && c < Count() && row[c].kind == IDBRowCells::kText) return std::string(row[c].text, row[c].size);
  return Text(c);
}

// The row is fetched once for all columns; for an object with another property list it is dropped,
// and the cells are read singly.
void QueryColumns::WriteRow(TBusinessObject& obj, bool unlessEmpty, const DBViewCell* row) {
  if (&obj.Props() != &props_) row = nullptr;
  for (const Bound& b : bound_) {
    const bool text = b.prop->kind == PropKind::Text;
    if (unlessEmpty) {
      // A skipped cell also returns true, so the slower route sees only what the typed store could
      // not settle.
      if (!row || !StoreTyped(obj, row[b.column], *b.prop, true, text)) WriteUnlessEmpty(obj, b.column, b.property, text);
    } else {
      WriteCell(obj, b.column, b.property, row);
    }
  }
}

}  // namespace kq
