#include "host/tax_item.h"

#include "kq/base/format.h"
#include "kq/base/month.h"

namespace kq::host {

std::string TaxItemKey(const std::string& nsrid, const std::string& sdxm, const std::string& month, bool yearly) {
  const std::optional<Month> m = Month::ParsePrefix(month);
  if (!m) return nsrid + "_" + sdxm + "__";
  const std::string year = m->YearText();
  if (yearly) return Format("%s_%s_%s0101_%s1231", nsrid.c_str(), sdxm.c_str(), year.c_str(), year.c_str());
  return Format("%s_%s_%s01_%s%02d", nsrid.c_str(), sdxm.c_str(), m->Text().c_str(), m->Text().c_str(), m->Days());
}

TTaxItem::TTaxItem(bool yearly) : BusinessObjectImpl(ClassProps()), yearly_(yearly) {}

const PropList& TTaxItem::ClassProps() {
  static const PropList list = BuildProps<TTaxItem>(&TBusinessObject::ClassProps(), [](auto& b) {
    b.Int("KJYWRID", &TTaxItem::kjywrid_)
        .Text("NSRID", &TTaxItem::nsrid_)
        .Text("SDYF", &TTaxItem::sdyf_)
        .Text("SDXM", &TTaxItem::sdxm_)
        .Amount("SRE", &TTaxItem::sre_)
        .Amount("SRE_JN", &TTaxItem::sre_jn_)
        .Amount("SRE_JW", &TTaxItem::sre_jw_)
        .Amount("JNJZTS", &TTaxItem::jnjzts_)
        .Amount("JWGXTS", &TTaxItem::jwgxts_)
        .Amount("JWGRXJTS", &TTaxItem::jwgrxjts_)
        .Amount("JWPXTS", &TTaxItem::jwpxts_)
        .Amount("QTTS", &TTaxItem::qtts_)
        .Amount("JNGZTS", &TTaxItem::jngzts_)
        .Amount("JWGZTS", &TTaxItem::jwgzts_)
        .Amount("ZFBT", &TTaxItem::zfbt_)
        .Amount("HSBT", &TTaxItem::hsbt_)
        .Amount("XYF", &TTaxItem::xyf_)
        .Amount("BQF", &TTaxItem::bqf_)
        .Amount("CCBT", &TTaxItem::ccbt_)
        .Amount("TQF", &TTaxItem::tqf_)
        .Amount("YYPXF", &TTaxItem::yypxf_)
        .Amount("ZNJYF", &TTaxItem::znjyf_)
        .Amount("QTFY", &TTaxItem::qtfy_)
        .Amount("JNSDJNZF", &TTaxItem::jnsdjnzf_)
        .Amount("JNSDJWZF", &TTaxItem::jnsdjwzf_)
        .Amount("JWSDJNZF", &TTaxItem::jwsdjnzf_)
        .Amount("JWSDJWZF", &TTaxItem::jwsdjwzf_)
        .Int("SKFDFS", &TTaxItem::skfdfs_)
        .Amount("GZFDSE", &TTaxItem::gzfdse_)
        .Amount("GZFDBL", &TTaxItem::gzfdbl_)
        .Amount("SQKCXMHJ", &TTaxItem::sqkcxmhj_)
        .Amount("FYKCBZ", &TTaxItem::fykcbz_)
        .Amount("SJJZE", &TTaxItem::sjjze_)
        .Text("YXLZJZBL", &TTaxItem::yxlzjzbl_)
        .Amount("ZYKCJZE", &TTaxItem::zykcjze_)
        .Amount("WDKJZE", &TTaxItem::wdkjze_)
        .Amount("MSSD", &TTaxItem::mssd_)
        .Amount("YNSSDE", &TTaxItem::ynssde_)
        .Amount("SL", &TTaxItem::sl_)
        .Amount("SSKCS", &TTaxItem::sskcs_)
        .Amount("YNSE", &TTaxItem::ynse_)
        .Amount("SJYNSE", &TTaxItem::sjynse_)
        .Amount("YZJSE", &TTaxItem::yzjse_)
        .Int("SYGS", &TTaxItem::sygs_);
  });
  return list;
}

}  // namespace kq::host
