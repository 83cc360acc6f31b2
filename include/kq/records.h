// The settlement records as the host sees them: the detail row, the summary,
// their collections and the query condition.
#pragma once

#include <string>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/datetime.h"
#include "kq/host/report_manager.h"
#include "kq/host/taxpayer.h"
#include "kq/items.h"

namespace kq {

// One row of an annual settlement: one month of wages and salaries, or the
// annual one-time bonus.
struct IJWRYNDSBTaxDetailItem : IBusinessObject {
  using Base = IBusinessObject;
  // The IID stands for this exact list of methods. Reordering, inserting or retyping one changes
  // the vtable, and a caller built against the former list would reach the wrong method under the
  // same IID.
  static constexpr Guid IID = {0x62BB68A5, 0x22A7, 0x450A, {0xB4, 0x18, 0x49, 0x62, 0xCA, 0x61, 0x77, 0x71}};
  // The trailing numbers count slots from the root: 0 to 2 for IUnknown, 3 to 18 for the sixteen
  // business-object operations, so the first own method is 19. Up to XHBS a setter sits 56 slots
  // after its getter, as with KJYWRID at 19 and 75.
  virtual int32_t GetKJYWRID() = 0;  // 19
  // Ties the row to its summary: the collection's FilterByHZID and the settlement manager's
  // LoadDetailObjectsNew pick rows by this value.
  virtual std::string GetHZID() = 0;  // 20
  virtual std::string GetSDYF() = 0;  // 21
  virtual std::string GetMXSDYF() = 0;  // 22
  virtual std::string GetSDXM() = 0;  // 23
  virtual std::string GetBBLB() = 0;  // 24
  virtual Currency GetJNJZTS() = 0;  // 25
  virtual Currency GetJWGXTS() = 0;  // 26
  virtual Currency GetJWGRXJTS() = 0;  // 27
  virtual Currency GetJWPXTS() = 0;  // 28
  virtual Currency GetQTTS() = 0;  // 29
  virtual Currency GetJNGZTS() = 0;  // 30
  virtual Currency GetJWGZTS() = 0;  // 31
  virtual Currency GetJNSD() = 0;  // 32
  virtual Currency GetJWSD() = 0;  // 33
  virtual Currency GetSRE_CJ() = 0;  // 34
  virtual Currency GetSRE() = 0;  // 35
  virtual Currency GetZFBT() = 0;  // 36
  virtual Currency GetHSBT() = 0;  // 37
  virtual Currency GetXYF() = 0;  // 38
  virtual Currency GetBQF() = 0;  // 39
  virtual Currency GetCCBT() = 0;  // 40
  virtual Currency GetTQF() = 0;  // 41
  virtual Currency GetYYPXF() = 0;  // 42
  virtual Currency GetZNJYFBT() = 0;  // 43
  virtual Currency GetQTFY() = 0;  // 44
  virtual Currency GetJNSDJNZF() = 0;  // 45
  virtual Currency GetJNSDJWZF() = 0;  // 46
  virtual Currency GetJWSDJNZF() = 0;  // 47
  virtual Currency GetJWSDJWZF() = 0;  // 48
  virtual Currency GetMSSD() = 0;  // 49
  // A code held as a number. The summary's TranslateCode turns SKFDFS codes into names and back
  // but works on texts, so the number has to be converted to text first.
  virtual int32_t GetSKFDFS() = 0;  // 50
  virtual Currency GetGZFDSE() = 0;  // 51
  virtual Currency GetGZFDBL() = 0;  // 52
  virtual Currency GetSQKCXMHJ() = 0;  // 53
  virtual Currency GetFYKCBZ() = 0;  // 54
  virtual Currency GetSJJZE() = 0;  // 55
  // A code held as text among Currency values; TranslateCode takes it without conversion under the
  // field name JZBL.
  virtual std::string GetJZBL() = 0;  // 56
  virtual Currency GetZYKCJZE() = 0;  // 57
  virtual Currency GetWDKJZE() = 0;  // 58
  virtual Currency GetYNSSDE() = 0;  // 59
  virtual Currency GetSL() = 0;  // 60
  virtual Currency GetSSKCS() = 0;  // 61
  virtual Currency GetMSXMHJ() = 0;  // 62
  virtual Currency GetYNSE() = 0;  // 63
  virtual Currency GetYKJSE() = 0;  // 64
  virtual Currency GetYZJSE() = 0;  // 65
  virtual Currency GetYBTSE() = 0;  // 66
  virtual int32_t GetJSGS() = 0;  // 67
  virtual bool GetIsDataFromGZXJ() = 0;  // 68
  virtual bool GetIsTemp() = 0;  // 69
  virtual bool GetIsExistGZXJ() = 0;  // 70
  // The row's place in its settlement, 0 to 11 for a month and 12 for the bonus; the summary's
  // IndexOfRow answers with this value.
  virtual int32_t GetXHBS() = 0;  // 71
  // The key has no setter, so from here on the distance from getter to setter is 55: IsChanged is
  // 73 and 128, PropDisplayText 74 and 129. The collection's AddItem indexes rows by key for
  // IndexOfUniqueID.
  virtual std::string GetUniqueID() = 0;  // 72
  virtual bool GetIsChanged() = 0;  // 73
  // The property is chosen by a text at run time, so the compiler does not notice a misspelt name
  // or one left behind when a property is renamed.
  virtual std::string GetPropDisplayText(const std::string& name) = 0;  // 74
  // The setters return nothing and so cannot report an unacceptable value through a result. The
  // check that can is the summary's CheckRow, which names the field and gives a message.
  virtual void SetKJYWRID(int32_t value) = 0;  // 75
  virtual void SetHZID(const std::string& value) = 0;  // 76
  virtual void SetSDYF(const std::string& value) = 0;  // 77
  virtual void SetMXSDYF(const std::string& value) = 0;  // 78
  virtual void SetSDXM(const std::string& value) = 0;  // 79
  virtual void SetBBLB(const std::string& value) = 0;  // 80
  virtual void SetJNJZTS(Currency value) = 0;  // 81
  virtual void SetJWGXTS(Currency value) = 0;  // 82
  virtual void SetJWGRXJTS(Currency value) = 0;  // 83
  virtual void SetJWPXTS(Currency value) = 0;  // 84
  virtual void SetQTTS(Currency value) = 0;  // 85
  virtual void SetJNGZTS(Currency value) = 0;  // 86
  virtual void SetJWGZTS(Currency value) = 0;  // 87
  virtual void SetJNSD(Currency value) = 0;  // 88
  virtual void SetJWSD(Currency value) = 0;  // 89
  virtual void SetSRE_CJ(Currency value) = 0;  // 90
  virtual void SetSRE(Currency value) = 0;  // 91
  virtual void SetZFBT(Currency value) = 0;  // 92
  virtual void SetHSBT(Currency value) = 0;  // 93
  virtual void SetXYF(Currency value) = 0;  // 94
  virtual void SetBQF(Currency value) = 0;  // 95
  virtual void SetCCBT(Currency value) = 0;  // 96
  virtual void SetTQF(Currency value) = 0;  // 97
  virtual void SetYYPXF(Currency value) = 0;  // 98
  virtual void SetZNJYFBT(Currency value) = 0;  // 99
  virtual void SetQTFY(Currency value) = 0;  // 100
  virtual void SetJNSDJNZF(Currency value) = 0;  // 101
  virtual void SetJNSDJWZF(Currency value) = 0;  // 102
  virtual void SetJWSDJNZF(Currency value) = 0;  // 103
  virtual void SetJWSDJWZF(Currency value) = 0;  // 104
  virtual void SetMSSD(Currency value) = 0;  // 105
  virtual void SetSKFDFS(int32_t value) = 0;  // 106
  virtual void SetGZFDSE(Currency value) = 0;  // 107
  virtual void SetGZFDBL(Currency value) = 0;  // 108
  virtual void SetSQKCXMHJ(Currency value) = 0;  // 109
  virtual void SetFYKCBZ(Currency value) = 0;  // 110
  virtual void SetSJJZE(Currency value) = 0;  // 111
  virtual void SetJZBL(const std::string& value) = 0;  // 112
  virtual void SetZYKCJZE(Currency value) = 0;  // 113
  virtual void SetWDKJZE(Currency value) = 0;  // 114
  virtual void SetYNSSDE(Currency value) = 0;  // 115
  virtual void SetSL(Currency value) = 0;  // 116
  virtual void SetSSKCS(Currency value) = 0;  // 117
  virtual void SetMSXMHJ(Currency value) = 0;  // 118
  virtual void SetYNSE(Currency value) = 0;  // 119
  virtual void SetYKJSE(Currency value) = 0;  // 120
  virtual void SetYZJSE(Currency value) = 0;  // 121
  virtual void SetYBTSE(Currency value) = 0;  // 122
  virtual void SetJSGS(int32_t value) = 0;  // 123
  virtual void SetIsDataFromGZXJ(bool value) = 0;  // 124
  virtual void SetIsTemp(bool value) = 0;  // 125
  virtual void SetIsExistGZXJ(bool value) = 0;  // 126
  // Changing this changes what the summary's IndexOfRow says about the row; values outside 0 to 12
  // have no counterpart in GetRow.
  virtual void SetXHBS(int32_t value) = 0;  // 127
  virtual void SetIsChanged(bool value) = 0;  // 128
  virtual void SetPropDisplayText(const std::string& name, const std::string& text) = 0;  // 129
  // 130: 0 when the tax was computed, -1 when not. The first argument is not used.
  [[nodiscard]] virtual int32_t CalcTax(int32_t unused, ITaxItem* wage) = 0;
  // Accepts any business object, not only a detail row, so what the source offers is known only at
  // run time. The void result gives the caller no sign of a source that did not fit.
  virtual void AssignedOtherTax(IBusinessObject* source) = 0;  // 131
  virtual std::string GetTag() = 0;                             // 132
  virtual void SetTag(const std::string& value) = 0;            // 133
};

// Carries rows between the host and the settlement manager, which loads and saves them in this
// form, and serves as the detail list inside a summary. A row can be reached by position, by
// unique key, or by month together with SDXM. The slots below 13 belong to the inherited
// interfaces.
struct IJWRYNDSBTaxDetailItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x09F55A27, 0x6B7F, 0x4DE0, {0xA4, 0x54, 0x13, 0xCF, 0x70, 0x0B, 0x1C, 0xF3}};
  virtual int32_t AddItem(IJWRYNDSBTaxDetailItem* row) = 0;                          // 13: appends and indexes the key
  // The result is only a yes or no; matching rows can reach the caller only through a collection,
  // not through the return value.
  virtual bool FilterByHZID(IJWRYNDSBTaxDetailItems* rows, const std::string& hzid) = 0;  // 14
  virtual Ref<IJWRYNDSBTaxDetailItem> GetDetail(int32_t index) = 0;                  // 15
  // The answer is a position for GetDetail. Check it before use, as the key may be absent, and do
  // not keep it across removals or reordering, after which it may point to another row.
  virtual int32_t IndexOfUniqueID(const std::string& key) = 0;                       // 16
  // SDXM is asked for beside the month because a settlement holds a bonus row as well as its
  // twelve month rows, so a month alone need not single out one row.
  virtual Ref<IJWRYNDSBTaxDetailItem> RetItem(const std::string& month, const std::string& sdxm) = 0;  // 17
  // The new row may have another key than the one it replaces, so the key index has to follow this
  // change for IndexOfUniqueID to stay right.
  virtual void SetDetail(int32_t index, IJWRYNDSBTaxDetailItem* row) = 0;            // 18
};

// The annual settlement of one person under one agent.
struct IJWRYNDSBTaxSummaryItem : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x898D62E9, 0x0973, 0x4786, {0xBB, 0x1B, 0x55, 0x2E, 0xA6, 0xF8, 0xC3, 0xF2}};
  // The distance from getter to setter shrinks where a setter is absent: 23 slots up to Taxpayer
  // (22 and 45), 22 for BonusItem (24 and 46) and 21 from SFGG (26 and 47) to IsDeclared (41 and
  // 62), since WageItems and DetailItems have none.
  virtual int32_t GetKJYWRID() = 0;                                 // 19
  virtual std::string GetWYID() = 0;                                // 20
  virtual std::string GetSDYF() = 0;                                // 21
  virtual Ref<INsrItem> GetTaxpayer() = 0;                          // 22
  // There is no setter: the manager's NewSummaryItem attaches an empty list, and entries are added
  // to the list returned here.
  virtual Ref<ITaxItems> GetWageItems() = 0;                        // 23
  // The bonus is a single item kept beside the wage list, whereas among the detail rows it is row
  // 12 of the same collection as the months.
  virtual Ref<ITaxItem> GetBonusItem() = 0;                         // 24
  virtual Ref<IJWRYNDSBTaxDetailItems> GetDetailItems() = 0;        // 25
  virtual int32_t GetSFGG() = 0;                                    // 26
  virtual std::string GetBBLB() = 0;                                // 27
  // A full DateTime here; the query condition's QSRQ and ZZRQ share the names but are "yyyymm"
  // texts, so the two cannot be assigned to each other directly.
  virtual DateTime GetQSRQ() = 0;                                   // 28
  virtual DateTime GetZZRQ() = 0;                                   // 29
  virtual int32_t GetZHNS() = 0;                                    // 30
  // Three numbered groups of DW, ZW and DD follow, nine texts in all. They are separate members,
  // so a fourth group would need new slots and with them a new IID.
  virtual std::string GetJNWFWDW1() = 0;                            // 31
  virtual std::string GetJNWFWZW1() = 0;                            // 32
  virtual std::string GetJNWFWDD1() = 0;                            // 33
  virtual std::string GetJNWFWDW2() = 0;                            // 34
  virtual std::string GetJNWFWZW2() = 0;                            // 35
  virtual std::string GetJNWFWDD2() = 0;                            // 36
  virtual std::string GetJNWFWDW3() = 0;                            // 37
  virtual std::string GetJNWFWZW3() = 0;                            // 38
  virtual std::string GetJNWFWDD3() = 0;                            // 39
  virtual std::string GetPropDisplayText(const std::string& name) = 0;  // 40
  virtual bool GetIsDeclared() = 0;                                 // 41
  virtual void SetKJYWRID(int32_t value) = 0;                       // 42
  virtual void SetWYID(const std::string& value) = 0;               // 43
  virtual void SetSDYF(const std::string& value) = 0;               // 44
  // By COM convention a raw pointer argument is only lent for the call; an implementation that
  // keeps the object takes its own reference.
  virtual void SetTaxpayer(INsrItem* taxpayer) = 0;                 // 45
  virtual void SetBonusItem(ITaxItem* bonus) = 0;                   // 46
  virtual void SetSFGG(int32_t value) = 0;                          // 47
  virtual void SetBBLB(const std::string& value) = 0;               // 48
  virtual void SetQSRQ(DateTime value) = 0;                         // 49
  virtual void SetZZRQ(DateTime value) = 0;                         // 50
  virtual void SetZHNS(int32_t value) = 0;                          // 51
  virtual void SetJNWFWDW1(const std::string& value) = 0;           // 52
  virtual void SetJNWFWZW1(const std::string& value) = 0;           // 53
  virtual void SetJNWFWDD1(const std::string& value) = 0;           // 54
  virtual void SetJNWFWDW2(const std::string& value) = 0;           // 55
  virtual void SetJNWFWZW2(const std::string& value) = 0;           // 56
  virtual void SetJNWFWDD2(const std::string& value) = 0;           // 57
  virtual void SetJNWFWDW3(const std::string& value) = 0;           // 58
  virtual void SetJNWFWZW3(const std::string& value) = 0;           // 59
  virtual void SetJNWFWDD3(const std::string& value) = 0;           // 60
  virtual void SetPropDisplayText(const std::string& name, const std::string& text) = 0;  // 61
  virtual void SetIsDeclared(bool value) = 0;                       // 62
  virtual bool ClearChildren() = 0;                                 // 63
  // Takes thirteen positions: GetRow(0) to GetRow(11) are the months and GetRow(12) is the bonus.
  // IndexOfRow leads back, giving 12 for a row whose XHBS is 12.
  virtual Ref<IJWRYNDSBTaxDetailItem> GetRow(int32_t index) = 0;    // 64: 0-11 months, 12 the bonus
  // Since the answer is the row's own XHBS, a value from 0 to 12 does not prove that the row
  // belongs to this summary.
  virtual int32_t IndexOfRow(IJWRYNDSBTaxDetailItem* row) = 0;      // 65: its XHBS
  // 66: the row check; on failure field and message say what failed.
  [[nodiscard]] virtual bool CheckRow(IJWRYNDSBTaxDetailItem* row, std::string& field, std::string& message) = 0;
  // 67: code to name (toName true) or name to code of SKFDFS, ZZLX, JZBL.
  virtual std::string TranslateCode(const std::string& field, const std::string& value, bool toName) = 0;
  // Finds by month text, while GetWageItemOfRow starts from a detail row; the bonus has its own
  // getter, GetBonusItem.
  virtual Ref<ITaxItem> GetWageItemByMonth(const std::string& month) = 0;  // 68
  virtual void ConvertReserved(int32_t first, IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) = 0;  // 69
  virtual Ref<ITaxItem> GetWageItemOfRow(IJWRYNDSBTaxDetailItem* row) = 0;  // 70
  // Like ConvertReserved it returns nothing, so its effect can show only in the objects passed in,
  // and a failure cannot be told from the result.
  virtual void ConvertToWageData(int32_t first, IJWRYNDSBTaxDetailItem* row, ITaxItem* wage) = 0;  // 71
  // Stands outside the getter block, so its setter is simply the next slot, 73, and not 21 further
  // on.
  virtual std::string GetSBND() = 0;                                // 72
  virtual void SetSBND(const std::string& value) = 0;               // 73
};

// The batch in which the settlement manager loads, generates, saves and exports summaries. WYID
// leads to one summary, while NSRID may lead to several, which is why the two kinds of lookup
// return different types.
struct IJWRYNDSBTaxSummaryItems : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x2BE3851E, 0x80B9, 0x4082, {0x92, 0x09, 0xD6, 0x54, 0x0F, 0xFA, 0x16, 0x04}};
  virtual Ref<IJWRYNDSBTaxSummaryItem> GetSummary(int32_t index) = 0;                 // 13
  virtual void SetSummary(int32_t index, IJWRYNDSBTaxSummaryItem* summary) = 0;       // 14
  // Gives a position for GetSummary, to be checked before use; FindByWYID returns the summary
  // itself and spares the second call.
  virtual int32_t IndexOfWYID(const std::string& wyid) = 0;                           // 15
  virtual Ref<IJWRYNDSBTaxSummaryItem> FindByWYID(const std::string& wyid) = 0;       // 16
  // Returns a collection because a summary covers one person under one agent, so the same taxpayer
  // can appear in more than one.
  virtual Ref<IJWRYNDSBTaxSummaryItems> SelectByNSRID(const std::string& nsrid) = 0;  // 17
  virtual void AddAll(IJWRYNDSBTaxSummaryItems* items) = 0;                           // 18
};

// The filter with which the host asks for summaries; an empty text is no restriction.
struct IJWRYNDSBQueryCondition : IBusinessObject {
  using Base = IBusinessObject;
  static constexpr Guid IID = {0x43A23704, 0xDF67, 0x4B54, {0xBF, 0x0F, 0x4D, 0x78, 0x1B, 0x49, 0x21, 0x3D}};
  // Seven texts form the filter, in slots 19 to 25, each with its setter 7 slots later, such as
  // BBLB at 19 and 26.
  virtual std::string GetBBLB() = 0;  // 19
  virtual std::string GetXM() = 0;    // 20
  virtual std::string GetZZLX() = 0;  // 21
  virtual std::string GetZZHM() = 0;  // 22
  virtual std::string GetGJ() = 0;    // 23
  // With the fixed width of "yyyymm", text order is also time order: "201812" sorts before
  // "201901". QSRQ "201901" with ZZRQ "201903" spans three declaration months.
  virtual std::string GetQSRQ() = 0;  // 24: first declaration month "yyyymm"
  virtual std::string GetZZRQ() = 0;  // 25: last declaration month "yyyymm"
  virtual void SetBBLB(const std::string& value) = 0;  // 26
  virtual void SetXM(const std::string& value) = 0;    // 27
  virtual void SetZZLX(const std::string& value) = 0;  // 28
  virtual void SetZZHM(const std::string& value) = 0;  // 29
  virtual void SetGJ(const std::string& value) = 0;    // 30
  virtual void SetQSRQ(const std::string& value) = 0;  // 31
  virtual void SetZZRQ(const std::string& value) = 0;  // 32
  // Matters when a condition object is used again: a text left over from the previous query would
  // go on restricting the next one.
  virtual void ClearAll() = 0;                         // 33
};

// The save types of a batch.
inline constexpr const char* kSaveInsert = "SAVETYPE=INSERT;";
// The save operations take this as a std::string and can compare its content; == between two of
// these constants themselves would compare addresses. The closing semicolon is part of the value.
inline constexpr const char* kSaveUpdate = "SAVETYPE=UPDATE;";
inline constexpr const char* kSaveDelete = "SAVETYPE=DELETE;";

}  // namespace kq
