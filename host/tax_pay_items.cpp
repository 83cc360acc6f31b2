/*
 * Ties the fields of the payment objects to the names by which callers reach them, and searches
 * their lists. Each class builds its property list once and hands it to its base in the
 * constructor, so access by name and direct access to a field meet the same value. A batch carries
 * its own list of levy items. The texts of the deduction flags come from a dictionary file read at
 * the first request.
 */
#include "host/tax_pay_items.h"

#include <map>
#include <mutex>

#include "host/data_files.h"

namespace kq::host {

TaxPayZSPMItem::TaxPayZSPMItem() : BusinessObjectImpl(ClassProps()) {}

const PropList& TaxPayZSPMItem::ClassProps() {
  using C = TaxPayZSPMItem;
  // Built on the first call and shared by all objects of the class; C++ makes that first build
  // thread-safe. A new field needs an entry here to be reachable by name.
  static const PropList list = BuildProps<C>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Text("WYSBH", &C::WYSBH)
        .Text("YZPZXH", &C::YZPZXH)
        .Int("YZPZMXXH", &C::YZPZMXXH)
        .Amount("YBTSE", &C::YBTSE)
        .Amount("SJSE", &C::SJSE)
        .Text("SKGKDM", &C::SKGKDM)
        .Text("ZSSWJGDM", &C::ZSSWJGDM)
        .Text("ZSXMDM", &C::ZSXMDM)
        .Text("ZSXMMC", &C::ZSXMMC)
        .Text("ZSPMDM", &C::ZSPMDM)
        .Text("ZSPMMC", &C::ZSPMMC)
        .Amount("SL", &C::SL)
        .Date("SKSSQ_Q", &C::SKSSQ_Q)
        .Date("SKSSQ_Z", &C::SKSSQ_Z)
        .Date("JKQX", &C::JKQX);
  });
  return list;
}

Ref<ITaxPayG3ZSPMItem> TaxPayZSPMItems::NewItem() { return MakeRef<TaxPayZSPMItem>(); }

// The item joins the list before the caller has set any value, so no further Add is needed.
Ref<ITaxPayG3ZSPMItem> TaxPayZSPMItems::AddNew() {
  Ref<ITaxPayG3ZSPMItem> item = NewItem();
  Add(item.get());
  return item;
}

int32_t TaxPayZSPMItems::IndexOfYZPZMXXH(int32_t yzpzmxxh) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    // The number is read from the field itself, so an entry of another class is skipped. With
    // duplicates the first position wins.
    auto* item = dynamic_cast<TaxPayZSPMItem*>(ItemPointer(i));
    if (item && item->YZPZMXXH == yzpzmxxh) return i;
  }
  return -1;
}

// The levy list is made together with the batch, so a new batch already has one to add to.
TaxPayPCItem::TaxPayPCItem() : BusinessObjectImpl(ClassProps()), levyItems_(MakeRef<TaxPayZSPMItems>()) {}

const PropList& TaxPayPCItem::ClassProps() {
  using C = TaxPayPCItem;
  static const PropList list = BuildProps<C>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Text("WYSBH", &C::WYSBH)
        .Text("YZPZXH", &C::YZPZXH)
        .Text("SDYF", &C::SDYF)
        .Text("BBLB", &C::BBLB)
        .Text("DZSPHM", &C::DZSPHM)
        .Text("KKFHDM", &C::KKFHDM)
        .Text("KKFHMC", &C::KKFHMC)
        .Date("JKQX", &C::JKQX)
        .Date("JKRQ", &C::JKRQ)
        .Text("JKXX", &C::JKXX)
        .Text("SFXYH", &C::SFXYH)
        .Amount("SJYNSE", &C::SJYNSE)
        .Amount("SJYJSE", &C::SJYJSE)
        .Int("KKFKBZ", &C::KKFKBZ)
        .Int("KKFKTBBZ", &C::KKFKTBBZ)
        .Amount("YBTSEHJ", &C::YBTSEHJ)
        .Amount("YJSEHJ", &C::YJSEHJ);
  });
  return list;
}

std::string TaxPayPCItem::KKFKBZName(int32_t flag) { return DeductionFlagName(flag); }

Ref<ITaxPayG3PCItem> TaxPayPCItems::NewItem() { return MakeRef<TaxPayPCItem>(); }

// Reads through the interface by property name, so batches of another class are found too, unlike
// in the levy item search.
int32_t TaxPayPCItems::IndexOfText(const char* name, const std::string& value) {
  for (int32_t i = 0; i < GetCount(); ++i) {
    Ref<ITaxPayG3PCItem> item = Item(i);
    if (item && item->GetPropTextByName(name) == value) return i;
  }
  return -1;
}

int32_t TaxPayPCItems::IndexOfWYSBH(const std::string& wysbh) { return IndexOfText("WYSBH", wysbh); }

int32_t TaxPayPCItems::IndexOfYZPZXH(const std::string& yzpzxh) { return IndexOfText("YZPZXH", yzpzxh); }

TaxPayCondition::TaxPayCondition() : BusinessObjectImpl(ClassProps()) {}

const PropList& TaxPayCondition::ClassProps() {
  using C = TaxPayCondition;
  static const PropList list = BuildProps<C>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KKFKBZ", &C::KKFKBZ)
        .Text("SDYF_Q", &C::SDYF_Q)
        .Text("SDYF_Z", &C::SDYF_Z)
        .Date("JKRQ_Q", &C::JKRQ_Q)
        .Date("JKRQ_Z", &C::JKRQ_Z);
  });
  return list;
}

TaxPayPayer::TaxPayPayer() : BusinessObjectImpl(ClassProps()) {}

const PropList& TaxPayPayer::ClassProps() {
  using C = TaxPayPayer;
  static const PropList list = BuildProps<C>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Text("DJXH", &C::DJXH).Text("SFXYH", &C::SFXYH).Text("ZGSWJGDM", &C::ZGSWJGDM);
  });
  return list;
}

std::string DeductionFlagName(int32_t flag) {
  static std::once_flag once;
  static std::map<int32_t, std::string> names;
  // Concurrent first callers wait here until the map is filled; after that it is just read,
  // without a lock. If loading throws, say on a code stoi cannot parse, the flag stays unset and
  // the next call tries again.
  std::call_once(once, [] {
    DataTable table(DataDir() + "dicts/", "kkfkbz.csv", {"code", "name"});
    for (size_t r = 0; r < table.RowCount(); ++r) names[std::stoi(table.Field(r, 0))] = table.Field(r, 1);
  });
  auto it = names.find(flag);
  return it == names.end() ? std::to_string(flag) : it->second;
}

}  // namespace kq::host
