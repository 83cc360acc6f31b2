/*
 * Ties each column of a register row to the member that holds it, through the one table in
 * Columns(). ClassProps walks that table to add a property per column after those of the base
 * class, and StoreOf goes back from a property number to the table entry. StoreRow then fills many
 * slots at once. The table's order is thus also the order of the properties, and both lists are
 * built once, on first use.
 */
#include "host/nsr_item.h"

#include <array>

#include "kq/base/slot_props.h"

namespace kq::host {

TNsrItem::TNsrItem() : BusinessObjectImpl(ClassProps()) {}

const std::vector<TNsrItem::Column>& TNsrItem::Columns() {
  const auto text = [](const char* name, TextSlot slot) {
    return Column{name, {Store::kText, static_cast<uint8_t>(slot)}};
  };
  const auto integer = [](const char* name, IntegerSlot slot) {
    return Column{name, {Store::kInteger, static_cast<uint8_t>(slot)}};
  };
  const auto flag = [](const char* name, FlagSlot slot) {
    return Column{name, {Store::kFlag, static_cast<uint8_t>(slot)}};
  };
  static const std::vector<Column> columns = {
      integer("KJYWRID", kKJYWRID),
      text("NSRID", kNSRID),
      text("XM", kXM),
      text("ZZLX", kZZLX),
      text("ZZHM", kZZHM),
      text("GJ", kGJ),
      {"LHSJ", {Store::kDate, 0}},
      text("NSRSBH", kNSRSBH),
      integer("ZTBH", kZTBH),
      flag("SFWJRY", kSFWJRY),
      flag("ECSBBZ", kECSBBZ),
      text("JNRZDWMC", kJNRZDWMC),
      text("JNRZDWBM", kJNRZDWBM),
      text("JNRZDWDZ", kJNRZDWDZ),
      text("JNRZDWYZBM", kJNRZDWYZBM),
      text("JNSGQYMC", kJNSGQYMC),
      text("JNSGQYBM", kJNSGQYBM),
      text("JNSGQYDZ", kJNSGQYDZ),
      text("JNSGQYYZBM", kJNSGQYYZBM),
      text("JWPQDWMC", kJWPQDWMC),
      text("JWPQDWDZ", kJWPQDWDZ),
      text("JWZFFMC", kJWZFFMC),
      text("JWZFFDZ", kJWZFFDZ),
      text("JWZFFYZBM", kJWZFFYZBM),
  };
  return columns;
}

const PropList& TNsrItem::ClassProps() {
  static const PropList list = BuildProps<TNsrItem>(&TBusinessObject::ClassProps(), [](auto& b) {
    for (const Column& c : Columns()) {
      switch (c.store.kind) {
        // Texts share one packed member, so their property goes by slot; the other kinds point at
        // a member of their own.
        case Store::kText: b.Custom(TextSlotProp(c.name, &TNsrItem::texts_, c.store.slot)); break;
        case Store::kInteger: b.Int(c.name, IntegerField(c.store.slot)); break;
        case Store::kFlag: b.Bool(c.name, FlagField(c.store.slot)); break;
        case Store::kDate: b.Date(c.name, &TNsrItem::lhsj_); break;
      }
    }
  });
  return list;
}

const TNsrItem::Store* TNsrItem::StoreOf(int32_t p) {
  // Numbers below the base's count are the base's own. If the base had 3 properties, p = 5 would
  // give entry 2, XM.
  const int32_t own = p - TBusinessObject::ClassProps().Count();
  const std::vector<Column>& columns = Columns();
  return own >= 0 && static_cast<size_t>(own) < columns.size() ? &columns[static_cast<size_t>(own)].store : nullptr;
}

void TNsrItem::StoreRow(const Row& row) {
  if (row.textSet) {
    std::array<std::string_view, kTextCount> texts;
    // A textSet of 5 takes slots 0 and 2 from the row. The others are views into texts_ itself, so
    // Assign must not drop the old string before copying them.
    for (int i = 0; i < kTextCount; ++i) texts[i] = row.textSet >> i & 1 ? row.texts[i] : texts_.View(i);
    texts_.Assign(texts);
  }
  // Unmarked entries of a Row are not initialised and must not be read. The date has no place in a
  // Row, so lhsj_ stays.
  for (int i = 0; i < kIntegerCount; ++i)
    if (row.integerSet >> i & 1) this->*IntegerField(i) = row.integers[i];
  for (int i = 0; i < kFlagCount; ++i)
    if (row.flagSet >> i & 1) this->*FlagField(i) = row.flags[i];
}

}  // namespace kq::host
