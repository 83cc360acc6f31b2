#include "host/nsr_item.h"

#include "kq/base/slot_props.h"

namespace kq::host {

TNsrItem::TNsrItem() : BusinessObjectImpl(ClassProps()) {}

const PropList& TNsrItem::ClassProps() {
  const auto text = [](const char* name, TextSlot slot) { return TextSlotProp(name, &TNsrItem::texts_, slot); };
  static const PropList list = BuildProps<TNsrItem>(&TBusinessObject::ClassProps(), [&](auto& b) {
    b.Int("KJYWRID", &TNsrItem::kjywrid_)
        .Custom(text("NSRID", kNSRID))
        .Custom(text("XM", kXM))
        .Custom(text("ZZLX", kZZLX))
        .Custom(text("ZZHM", kZZHM))
        .Custom(text("GJ", kGJ))
        .Date("LHSJ", &TNsrItem::lhsj_)
        .Custom(text("NSRSBH", kNSRSBH))
        .Int("ZTBH", &TNsrItem::ztbh_)
        .Bool("SFWJRY", &TNsrItem::sfwjry_)
        .Bool("ECSBBZ", &TNsrItem::ecsbbz_)
        .Custom(text("JNRZDWMC", kJNRZDWMC))
        .Custom(text("JNRZDWBM", kJNRZDWBM))
        .Custom(text("JNRZDWDZ", kJNRZDWDZ))
        .Custom(text("JNRZDWYZBM", kJNRZDWYZBM))
        .Custom(text("JNSGQYMC", kJNSGQYMC))
        .Custom(text("JNSGQYBM", kJNSGQYBM))
        .Custom(text("JNSGQYDZ", kJNSGQYDZ))
        .Custom(text("JNSGQYYZBM", kJNSGQYYZBM))
        .Custom(text("JWPQDWMC", kJWPQDWMC))
        .Custom(text("JWPQDWDZ", kJWPQDWDZ))
        .Custom(text("JWZFFMC", kJWZFFMC))
        .Custom(text("JWZFFDZ", kJWZFFDZ))
        .Custom(text("JWZFFYZBM", kJWZFFYZBM));
  });
  return list;
}

}  // namespace kq::host
