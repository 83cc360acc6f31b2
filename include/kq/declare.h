// The declaration record and its collection: one row of JWRYNDSBSBB, the
// totals of a month's declared settlement data and its four state flags.
#pragma once

#include <cstdint>
#include <string>

#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/datetime.h"
#include "kq/items.h"

namespace kq {

// A declaration of one income month, report category and version. Every
// field is also a property of the same name; BBMC (the category's name) is
// read from the host's report-category dictionary on every read.
struct IJWRYNDSBDeclareInfo : IBusinessObject {
  using Base = IBusinessObject;
  // The trailing numbers are slot positions: the inherited interface takes 0 to 18 and this one
  // runs from 19 to 88 in declaration order. A virtual call goes by position, so inserting,
  // removing or reordering a method shifts every later slot and breaks callers built against the
  // old layout.
  static constexpr Guid IID = {0x58CD914B, 0x5593, 0x4E4E, {0x9C, 0x8B, 0x5F, 0x7C, 0x9F, 0xEA, 0xFE, 0x14}};
  virtual int32_t GetKJYWRID() = 0;          // 19
  // Not a key on its own: IndexOfSDYFBBLB and FindBySDYFBBLB match it together with BBLB.
  virtual std::string GetSDYF() = 0;         // 20
  virtual std::string GetKJYF() = 0;         // 21
  // The text that IndexOfWYSBH and FindByWYSBH compare exactly.
  virtual std::string GetWYSBH() = 0;        // 22
  virtual std::string GetBBLB() = 0;         // 23
  virtual int32_t GetSBLX() = 0;             // 24
  // Decides which step is open: CanDeclare accepts 0 or 1, CanFeedback accepts 2, so no single
  // value allows both.
  virtual int32_t GetSBBZ() = 0;             // 25
  virtual int32_t GetSBCS() = 0;             // 26
  virtual int32_t GetXZCS() = 0;             // 27
  // Days since 1899-12-30 with the time as the fraction: 1.5 is 1899-12-31 12:00. Zero is a real
  // date-time too, 1899-12-30 00:00.
  virtual DateTime GetSBSJ() = 0;            // 28
  virtual int32_t GetSBFS() = 0;             // 29
  virtual int32_t GetSBFKBZ() = 0;           // 30
  virtual DateTime GetSBFKSJ() = 0;          // 31
  virtual std::string GetSBFKXX() = 0;       // 32
  virtual int32_t GetFKFS() = 0;             // 33
  virtual int32_t GetKKFKBZ() = 0;           // 34
  virtual std::string GetKKFKXX() = 0;       // 35
  virtual int32_t GetKKFS() = 0;             // 36
  virtual std::string GetMD5BM() = 0;        // 37
  virtual int32_t GetZFBZ() = 0;             // 38
  virtual DateTime GetZFSJ() = 0;            // 39
  virtual std::string GetZFPCH() = 0;        // 40
  virtual std::string GetZFFKXX() = 0;       // 41
  virtual int32_t GetNSRS() = 0;             // 42
  virtual int32_t GetNSRC() = 0;             // 43
  // This and the next four getters return ten-thousandths, so 123.45 is raw 1234500. Summing them
  // over many records can raise RangeError rather than wrap.
  virtual Currency GetSJYNSE() = 0;          // 44
  virtual Currency GetSJYJSE() = 0;          // 45
  virtual Currency GetWJSE() = 0;            // 46
  virtual Currency GetZFSRE() = 0;           // 47
  virtual Currency GetYBTSE() = 0;           // 48
  virtual std::string GetBMBH() = 0;         // 49
  // The one getter without a setter: the name follows the category code, so it changes through
  // SetBBLB or in the dictionary.
  virtual std::string GetBBMC() = 0;         // 50
  // Setters repeat the getters' order 32 slots later (GetKJYWRID 19, SetKJYWRID 51; GetBMBH 49,
  // SetBMBH 81). A new field has to keep both halves in step.
  virtual void SetKJYWRID(int32_t value) = 0;             // 51
  virtual void SetSDYF(const std::string& value) = 0;     // 52
  virtual void SetKJYF(const std::string& value) = 0;     // 53
  virtual void SetWYSBH(const std::string& value) = 0;    // 54
  virtual void SetBBLB(const std::string& value) = 0;     // 55
  virtual void SetSBLX(int32_t value) = 0;                // 56
  virtual void SetSBBZ(int32_t value) = 0;                // 57
  virtual void SetSBCS(int32_t value) = 0;                // 58
  virtual void SetXZCS(int32_t value) = 0;                // 59
  // DateTime is a plain alias of double, so the compiler accepts any number: 20240131 would be
  // taken as a count of days, not as a calendar date.
  virtual void SetSBSJ(DateTime value) = 0;               // 60
  virtual void SetSBFS(int32_t value) = 0;                // 61
  virtual void SetSBFKBZ(int32_t value) = 0;              // 62
  virtual void SetSBFKSJ(DateTime value) = 0;             // 63
  virtual void SetSBFKXX(const std::string& value) = 0;   // 64
  virtual void SetFKFS(int32_t value) = 0;                // 65
  virtual void SetKKFKBZ(int32_t value) = 0;              // 66
  virtual void SetKKFKXX(const std::string& value) = 0;   // 67
  virtual void SetKKFS(int32_t value) = 0;                // 68
  virtual void SetMD5BM(const std::string& value) = 0;    // 69
  virtual void SetZFBZ(int32_t value) = 0;                // 70
  virtual void SetZFSJ(DateTime value) = 0;               // 71
  virtual void SetZFPCH(const std::string& value) = 0;    // 72
  virtual void SetZFFKXX(const std::string& value) = 0;   // 73
  virtual void SetNSRS(int32_t value) = 0;                // 74
  virtual void SetNSRC(int32_t value) = 0;                // 75
  // Build the argument with Currency::FromInt or FromDouble. Currency is an aggregate, so a braced
  // {5} compiles but sets raw to 5, which is 0.0005, whereas FromInt(5) gives raw 50000.
  virtual void SetSJYNSE(Currency value) = 0;             // 76
  virtual void SetSJYJSE(Currency value) = 0;             // 77
  virtual void SetWJSE(Currency value) = 0;               // 78
  virtual void SetZFSRE(Currency value) = 0;              // 79
  virtual void SetYBTSE(Currency value) = 0;              // 80
  virtual void SetBMBH(const std::string& value) = 0;     // 81
  // The actions the flags allow, and the status shown to the user.
  virtual bool CanDeclare() = 0;             // 82: SBBZ 0 or 1
  virtual bool CanFeedback() = 0;            // 83: SBBZ 2
  virtual bool CanStartAmend() = 0;          // 84
  virtual bool CanRevokedAmend() = 0;        // 85
  virtual bool CanInvalidDeclare() = 0;      // 86
  virtual bool IsInvalidIng() = 0;           // 87
  virtual std::string SBStatusName() = 0;    // 88
};

// The declarations a manager loaded. Searches scan from position 0; the
// first exact match wins.
struct IJWRYNDSBDeclareInfos : IItems {
  using Base = IItems;
  static constexpr Guid IID = {0x0FCD9948, 0x6067, 0x4C72, {0x96, 0xC3, 0xD7, 0x04, 0x0F, 0x7D, 0x6E, 0x70}};
  // A failed search can be passed straight in: IndexOfWYSBH answers -1, which lies outside the
  // list, so the result is null. Test it before use.
  virtual Ref<IJWRYNDSBDeclareInfo> GetInfo(int32_t index) = 0;                 // 13: null outside the list
  virtual void SetInfo(int32_t index, IJWRYNDSBDeclareInfo* info) = 0;          // 14
  // With equal values at positions 2 and 5 the answer is 2; reaching the other takes a loop over
  // GetInfo.
  virtual int32_t IndexOfWYSBH(const std::string& wysbh) = 0;                   // 15: -1 when absent
  virtual Ref<IJWRYNDSBDeclareInfo> FindByWYSBH(const std::string& wysbh) = 0;  // 16
  // Both texts must match in the same record. The version is not part of the search, so among
  // several versions of one month and category the lowest position is returned.
  virtual int32_t IndexOfSDYFBBLB(const std::string& sdyf, const std::string& bblb) = 0;  // 17
  virtual Ref<IJWRYNDSBDeclareInfo> FindBySDYFBBLB(const std::string& sdyf, const std::string& bblb) = 0;  // 18
};

}  // namespace kq
