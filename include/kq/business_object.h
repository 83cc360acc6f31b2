// IBusinessObject: the base interface of every record and service.
#pragma once

#include <string>

#include "kq/com.h"

namespace kq {

// The implementing object (kq/base/business_object.h), exported by the shared
// base: its first declaration fixes its visibility.
#pragma GCC visibility push(default)
class TBusinessObject;
#pragma GCC visibility pop

// Type codes returned by GetPropType.
enum PropTypeCode : int32_t {
  // Negative because 0 is already a real code (kTypeInteger): test against this value, not for
  // zero, to tell an unknown type.
  kTypeUnknown = -1,
  kTypeInteger = 0,
  kTypeText = 1,
  kTypeFloat = 2,
  kTypeCurrency = 3,
  kTypeDate = 4,
  kTypeTime = 5,
  kTypeDateTime = 6,
  // 7 is not assigned, so a table indexed by these codes needs a gap there.
  kTypeEnum = 8,
  kTypeSet = 9,
  kTypeObject = 10,
  kTypeMethod = 11,
  kTypeArray = 12,
  kTypeVariant = 13,
  kTypeRecord = 14,
  kTypeInterface = 15,
  kTypeInt64 = 16,
  kTypeDynArray = 17,
};

// The trailing numbers are vtable slots, continuing from IUnknown's 0 to 2. Inserting or moving a
// method shifts the slots after it for callers already built. Base lets InterfaceChainHas climb on
// to IUnknown's IID.
struct IBusinessObject : IUnknown {
  using Base = IUnknown;
  // QueryRef casts the returned void* to the interface on the strength of this value alone, so it
  // must stay tied to this slot layout.
  static constexpr Guid IID = {0x925E9B5F, 0x73A0, 0x40C5, {0xBA, 0x2A, 0x36, 0xDF, 0xC8, 0x28, 0x28, 0x01}};

  virtual std::string GetAttachedText() = 0;                                      // 3
  virtual int32_t GetRefCount() = 0;                                              // 4
  // A PropTypeCode converts to this result implicitly, as the enum is unscoped with int32_t
  // beneath.
  virtual int32_t GetPropType(int32_t index) = 0;                                 // 5
  virtual int32_t GetPropTypeByName(const std::string& name) = 0;                 // 6
  virtual int32_t GetPropCount() = 0;                                             // 7
  virtual std::string GetPropName(int32_t index) = 0;                             // 8
  virtual std::string GetPropText(int32_t index) = 0;                             // 9
  virtual std::string GetPropTextByName(const std::string& name) = 0;             // 10
  virtual void SetAttachedText(const std::string& text) = 0;                      // 11
  virtual void SetPropText(int32_t index, const std::string& text) = 0;           // 12
  virtual void SetPropTextByName(const std::string& name, const std::string& text) = 0;  // 13
  // A plain pointer, not a Ref: holding it does not keep the object alive.
  virtual TBusinessObject* GetObject() = 0;                                       // 14
  virtual void AssignFrom(IBusinessObject* source) = 0;                           // 15
  virtual void ClearProps() = 0;                                                  // 16
  virtual bool HasProp(const std::string& name) = 0;                              // 17
  virtual int32_t IndexOfProp(const std::string& name) = 0;                       // 18
};

}  // namespace kq
