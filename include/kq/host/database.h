// IDBMechanism: the host's database. A failed statement answers false (never
// throws); the statement's error text is the database's own.
#pragma once

#include <string>
#include <variant>

#include "kq/com.h"
#include "kq/currency.h"

namespace kq {

struct IDBField : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C3, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual Currency AsCurrency() = 0;   // 8
  virtual int32_t AsInteger() = 0;     // 11
  virtual std::string AsString() = 0;  // 12: text values as written
  virtual bool IsNull() = 0;           // 24
};

struct IDBFieldDef : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C4, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual std::string Name() = 0;  // 5
};

struct IDBFieldDefs : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C5, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual int32_t Count() = 0;                       // 5
  virtual Ref<IDBFieldDef> Item(int32_t index) = 0;  // 8
};

// The fields of the query's current row.
struct IDBFields : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C6, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual Ref<IDBField> FieldByIndex(int32_t index) = 0;            // 6
  virtual Ref<IDBField> FieldByName(const std::string& name) = 0;   // 7: null when absent
};

// Offered beside IDBQuery (ask the query for it): the cells of the current
// row by column index, without a field object per cell, with each cell's
// type, so that a loader takes numbers as numbers. The conversions are those
// of IDBField. Past the last row or out of range a cell is null. The
// identifier is the host's.
struct IDBRowCells : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CD, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  enum Kind : int32_t { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBlob = 4 };
  virtual int32_t CellKind(int32_t index) = 0;       // 3
  virtual Currency CellCurrency(int32_t index) = 0;  // 4: as IDBField::AsCurrency
  virtual int32_t CellInteger(int32_t index) = 0;    // 5: as IDBField::AsInteger
  virtual std::string CellText(int32_t index) = 0;   // 6: as IDBField::AsString
};

// Offered beside IDBQuery (ask the query for it): every cell of the current
// row in one call, read where the database holds it, so that a loader copying
// many rows makes one call a row instead of several a cell. A cell's kind is
// that of IDBRowCells; an integer cell holds its value in integer; a number
// cell its amount (IDBField::AsCurrency of it) when hasAmount, which is false
// where that conversion would fail and for every other kind; a text or blob
// cell its bytes (size of them), valid until the query moves or closes.
// CurrentRow answers FieldCount cells, or null past the last row. The
// identifier is the host's.
struct DBViewCell {
  int32_t kind = 0;
  bool hasAmount = false;
  int64_t integer = 0;
  Currency amount;
  const char* text = nullptr;
  size_t size = 0;
};
struct IDBRowView : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CF, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual const DBViewCell* CurrentRow() = 0;  // 3
};

// Offered beside IDBQuery (ask the query for it): reading one statement's
// rows forward once, so that the query holds only the current row however
// many there are. OpenForward is false when the statement fails to start;
// Next steps to the next row. A failure while stepping ends the rows (Eof)
// and ReadFailed then answers true, with the text in LastErrorText; a
// reader checks it after its last row. RecordCount is -1 while reading
// forward. The identifier is the host's.
struct IDBForwardQuery : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CE, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  [[nodiscard]] virtual bool OpenForward(const std::string& sql) = 0;  // 3
  virtual bool ReadFailed() = 0;                                        // 4
};

struct IDBQuery : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C7, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual std::string LastErrorText() = 0;            // 8
  virtual int32_t RecordCount() = 0;                  // 9
  virtual int32_t FieldCount() = 0;                   // 10
  virtual Ref<IDBFieldDefs> FieldDefs() = 0;          // 12
  virtual Ref<IDBFields> Fields() = 0;                // 13: the current row
  virtual void SetSQL(const std::string& sql) = 0;    // 20
  [[nodiscard]] virtual bool Open() = 0;              // 24
  [[nodiscard]] virtual bool OpenSQL(const std::string& sql) = 0;  // 25
  virtual bool IsEmpty() = 0;                         // 28: no rows
  virtual bool Eof() = 0;                             // 29: past the last row
  virtual void Next() = 0;                            // 32
};

using DBValue = std::variant<std::monostate, int64_t, double, std::string>;

enum class DBParamType { Text, Integer, Float, Blob };

struct IDBParam : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C8, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual void SetValue(const DBValue& value) = 0;  // 14
};

struct IDBParams : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2C9, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  // 11: the named parameter (":NAME" in the statement), created on first use.
  virtual Ref<IDBParam> ParamByName(const std::string& name, DBParamType type) = 0;
};

struct IDBCommand : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CA, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual Ref<IDBParams> Params() = 0;                 // 7
  virtual std::string LastErrorText() = 0;             // 8
  virtual void SetSQL(const std::string& sql) = 0;     // 14
  virtual void Reset() = 0;                            // 17: between two statements
  [[nodiscard]] virtual bool Execute() = 0;            // 18: the text set by SetSQL with its parameters
  [[nodiscard]] virtual bool ExecuteSQL(const std::string& sql) = 0;  // 19
};

struct IDBMechanism : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CB, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual Ref<IDBQuery> NewQuery() = 0;                // 33
  virtual Ref<IDBCommand> NewCommand(bool flag) = 0;   // 34
  // 46-48: the outermost begin takes the write lock at once, so what a caller
  // reads inside the transaction stays true until it commits; a begin inside
  // an open transaction opens a savepoint, whose commit or rollback releases
  // or rolls back just that savepoint. A failed commit rolls its level back:
  // nothing is left open that a later commit could take along.
  [[nodiscard]] virtual bool BeginTrans() = 0;         // 46
  [[nodiscard]] virtual bool Commit() = 0;             // 47
  [[nodiscard]] virtual bool Rollback() = 0;           // 48
  virtual bool InTransaction() = 0;                    // 49
};

// Offered beside IDBMechanism (ask the database object for it): the
// database's own text of its last failure, a statement or a transaction step
// ("database is locked"). The identifier is the host's.
struct IDBErrorText : IUnknown {
  using Base = IUnknown;
  static constexpr Guid IID = {0x9A01B2CC, 0xD4E5, 0x4F60, {0x81, 0x72, 0x63, 0x54, 0x45, 0x36, 0x27, 0x18}};
  virtual std::string LastErrorText() = 0;  // 3
};

}  // namespace kq
