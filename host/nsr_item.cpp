#include "host/nsr_item.h"

namespace kq::host {

TNsrItem::TNsrItem() : BusinessObjectImpl(ClassProps()) {}

const PropList& TNsrItem::ClassProps() {
  static const PropList list = BuildProps<TNsrItem>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &TNsrItem::kjywrid_)
        .Text("NSRID", &TNsrItem::nsrid_)
        .Text("XM", &TNsrItem::xm_)
        .Text("ZZLX", &TNsrItem::zzlx_)
        .Text("ZZHM", &TNsrItem::zzhm_)
        .Text("GJ", &TNsrItem::gj_)
        .Date("LHSJ", &TNsrItem::lhsj_)
        .Text("NSRSBH", &TNsrItem::nsrsbh_)
        .Int("ZTBH", &TNsrItem::ztbh_)
        .Bool("SFWJRY", &TNsrItem::sfwjry_)
        .Bool("ECSBBZ", &TNsrItem::ecsbbz_)
        .Text("JNRZDWMC", &TNsrItem::jnrzdwmc_)
        .Text("JNRZDWBM", &TNsrItem::jnrzdwbm_)
        .Text("JNRZDWDZ", &TNsrItem::jnrzdwdz_)
        .Text("JNRZDWYZBM", &TNsrItem::jnrzdwyzbm_)
        .Text("JNSGQYMC", &TNsrItem::jnsgqymc_)
        .Text("JNSGQYBM", &TNsrItem::jnsgqybm_)
        .Text("JNSGQYDZ", &TNsrItem::jnsgqydz_)
        .Text("JNSGQYYZBM", &TNsrItem::jnsgqyyzbm_)
        .Text("JWPQDWMC", &TNsrItem::jwpqdwmc_)
        .Text("JWPQDWDZ", &TNsrItem::jwpqdwdz_)
        .Text("JWZFFMC", &TNsrItem::jwzffmc_)
        .Text("JWZFFDZ", &TNsrItem::jwzffdz_)
        .Text("JWZFFYZBM", &TNsrItem::jwzffyzbm_);
  });
  return list;
}

}  // namespace kq::host
