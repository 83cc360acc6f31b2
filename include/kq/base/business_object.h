// TBusinessObject: the implementing base of every record and service.
//
// Each class has one property table (PropList): its ancestors' properties
// first, then its own in declaration order. Properties are read and written by
// index or by name (any letter case) as text with fixed conversions. A class
// implements its interface I by deriving from BusinessObjectImpl<I>, which
// forwards the sixteen IBusinessObject operations to this base.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kq/base/compact_text.h"
#include "kq/business_object.h"
#include "kq/currency.h"
#include "kq/datetime.h"

#pragma GCC visibility push(default)

namespace kq {

class TBusinessObject;

enum class PropKind {
  Integer,   // 32-bit integer, type code 0
  Int64,     // 64-bit integer, 16
  Text,      // text or character, 1
  Float,     // floating point, 2
  Currency,  // fixed point with four decimals, 3
  Date,      // "TDate", 4
  Time,      // "TTime", 5
  DateTime,  // "TDateTime", 6
  Boolean,   // enumeration "Boolean", 8
  Tristate,  // enumeration "TRISTATE" (-1 ALL, 0 NO, 1 YES), 8
  Enum,      // other enumeration (ordinal with names), 8
  Set,       // set of enumeration names, 9
  Interface, // interface reference, 15
};

// A property's value: integers, booleans, tristates and enumeration ordinals
// as int64_t; floating point, dates and times as double; amounts as Currency;
// texts and sets (comma-separated names) as std::string.
using PropValue = std::variant<int64_t, double, Currency, std::string>;

struct PropDescriptor {
  std::string name;
  PropKind kind = PropKind::Text;
  std::string typeName;  // "Integer", "string", "Double", "Currency", "TDate", "Boolean", ...
  bool readable = true;
  bool writable = true;
  std::vector<std::string> enumNames;  // Enum and Set kinds: ordinal -> name
  std::function<PropValue(const TBusinessObject&)> get;
  std::function<void(TBusinessObject&, const PropValue&)> set;  // empty when read-only
  // Typed stores beside set, for loaders that copy many cells: each does
  // what set does with a value of the property's own kind (an amount, a text,
  // an integer within 32 bits). Empty where the property has none; set is
  // then the way in.
  std::function<void(TBusinessObject&, Currency)> setAmount;
  std::function<void(TBusinessObject&, std::string_view)> setText;
  std::function<void(TBusinessObject&, int32_t)> setInteger;
  // A typed read beside get, for copiers of many amounts: the amount that
  // get gives as a value. Empty where the property has none.
  std::function<Currency(const TBusinessObject&)> getAmount;
};

// A class's property table with a case-insensitive name index.
class PropList {
 public:
  PropList() = default;
  explicit PropList(const PropList* ancestor);  // starts with a copy of the ancestor's
  void Add(PropDescriptor d);
  int32_t Count() const { return static_cast<int32_t>(props_.size()); }
  const PropDescriptor& operator[](int32_t i) const { return props_[static_cast<size_t>(i)]; }
  int32_t IndexOf(const std::string& name) const;  // first match in order; -1 when absent
  // A number for the table's present contents, unique in the process and
  // new at every Add (a copy keeps it, holding the same): what a caller
  // derives from a table once holds for every table of the same serial.
  uint64_t Serial() const { return serial_; }

 private:
  static uint64_t NextSerial();

  std::vector<PropDescriptor> props_;
  std::unordered_map<std::string, int32_t> index_;  // lower-case name -> first index
  uint64_t serial_ = NextSerial();
};

// Declares the properties of class C over its data members.
template <class C>
class PropBuilder {
 public:
  explicit PropBuilder(PropList& list) : list_(list) {}

  PropBuilder& Int(const char* name, int32_t C::*m) { return Member(name, PropKind::Integer, "Integer", m); }
  PropBuilder& Int64(const char* name, int64_t C::*m) { return Member(name, PropKind::Int64, "Int64", m); }
  PropBuilder& Text(const char* name, std::string C::*m) { return Member(name, PropKind::Text, "string", m); }
  PropBuilder& Text(const char* name, CompactText C::*m) { return Member(name, PropKind::Text, "string", m); }
  PropBuilder& Float(const char* name, double C::*m) { return Member(name, PropKind::Float, "Double", m); }
  PropBuilder& Amount(const char* name, kq::Currency C::*m) { return Member(name, PropKind::Currency, "Currency", m); }
  PropBuilder& Date(const char* name, kq::DateTime C::*m) { return Member(name, PropKind::Date, "TDate", m); }
  PropBuilder& Time(const char* name, kq::DateTime C::*m) { return Member(name, PropKind::Time, "TTime", m); }
  PropBuilder& DateTime(const char* name, kq::DateTime C::*m) { return Member(name, PropKind::DateTime, "TDateTime", m); }
  PropBuilder& Bool(const char* name, bool C::*m) { return Member(name, PropKind::Boolean, "Boolean", m); }
  PropBuilder& Tristate(const char* name, int32_t C::*m) { return Member(name, PropKind::Tristate, "TRISTATE", m); }
  // A field that the object must see change: beforeChange runs before a
  // write that gives the field another value (not before one that keeps it).
  PropBuilder& Int(const char* name, int32_t C::*m, void (C::*beforeChange)()) {
    return Member(name, PropKind::Integer, "Integer", m, beforeChange);
  }
  PropBuilder& Text(const char* name, CompactText C::*m, void (C::*beforeChange)()) {
    return Member(name, PropKind::Text, "string", m, beforeChange);
  }

  // A read-only property computed by a const member function.
  template <class T>
  PropBuilder& ReadOnly(const char* name, PropKind kind, const char* typeName, T (C::*getter)() const) {
    PropDescriptor d;
    d.name = name;
    d.kind = kind;
    d.typeName = typeName;
    d.writable = false;
    d.get = [getter](const TBusinessObject& o) { return ToValue((static_cast<const C&>(o).*getter)()); };
    list_.Add(std::move(d));
    return *this;
  }
  // A property with its own accessors (for example one that recomputes on write).
  PropBuilder& Custom(PropDescriptor d) {
    list_.Add(std::move(d));
    return *this;
  }

 private:
  template <class T>
  PropBuilder& Member(const char* name, PropKind kind, const char* typeName, T C::*m,
                      void (C::*beforeChange)() = nullptr) {
    PropDescriptor d;
    d.name = name;
    d.kind = kind;
    d.typeName = typeName;
    d.get = [m](const TBusinessObject& o) { return ToValue(static_cast<const C&>(o).*m); };
    if (beforeChange) {
      d.set = [m, beforeChange](TBusinessObject& o, const PropValue& v) {
        T value{};
        FromValue(v, value);
        Store(static_cast<C&>(o), m, beforeChange, std::move(value));
      };
    } else {
      d.set = [m](TBusinessObject& o, const PropValue& v) { FromValue(v, static_cast<C&>(o).*m); };
    }
    AddTypedStore(d, m, beforeChange);
    list_.Add(std::move(d));
    return *this;
  }
  template <class T>
  static void Store(C& c, T C::*m, void (C::*beforeChange)(), T value) {
    if (beforeChange) {
      if (value == c.*m) return;
      (c.*beforeChange)();
    }
    c.*m = std::move(value);
  }
  static void AddTypedStore(PropDescriptor& d, kq::Currency C::*m, void (C::*beforeChange)()) {
    d.setAmount = [m, beforeChange](TBusinessObject& o, kq::Currency v) { Store(static_cast<C&>(o), m, beforeChange, v); };
    d.getAmount = [m](const TBusinessObject& o) { return static_cast<const C&>(o).*m; };
  }
  static void AddTypedStore(PropDescriptor& d, int32_t C::*m, void (C::*beforeChange)()) {
    if (d.kind != PropKind::Integer) return;  // a tristate takes its own names
    d.setInteger = [m, beforeChange](TBusinessObject& o, int32_t v) { Store(static_cast<C&>(o), m, beforeChange, v); };
  }
  static void AddTypedStore(PropDescriptor& d, std::string C::*m, void (C::*beforeChange)()) {
    d.setText = [m, beforeChange](TBusinessObject& o, std::string_view v) {
      Store(static_cast<C&>(o), m, beforeChange, std::string(v));
    };
  }
  static void AddTypedStore(PropDescriptor& d, CompactText C::*m, void (C::*beforeChange)()) {
    d.setText = [m, beforeChange](TBusinessObject& o, std::string_view v) {
      C& c = static_cast<C&>(o);
      if (beforeChange) {
        if (v == (c.*m).view()) return;
        (c.*beforeChange)();
      }
      c.*m = v;
    };
  }
  template <class T>
  static void AddTypedStore(PropDescriptor&, T C::*, void (C::*)()) {}
  static PropValue ToValue(int32_t v) { return static_cast<int64_t>(v); }
  static PropValue ToValue(int64_t v) { return v; }
  static PropValue ToValue(bool v) { return static_cast<int64_t>(v ? 1 : 0); }
  static PropValue ToValue(double v) { return v; }
  static PropValue ToValue(kq::Currency v) { return v; }
  static PropValue ToValue(const std::string& v) { return v; }
  static PropValue ToValue(const CompactText& v) { return v.str(); }
  static void FromValue(const PropValue& v, int32_t& out) { out = static_cast<int32_t>(std::get<int64_t>(v)); }
  static void FromValue(const PropValue& v, int64_t& out) { out = std::get<int64_t>(v); }
  static void FromValue(const PropValue& v, bool& out) { out = std::get<int64_t>(v) != 0; }
  static void FromValue(const PropValue& v, double& out) { out = std::get<double>(v); }
  static void FromValue(const PropValue& v, kq::Currency& out) { out = std::get<kq::Currency>(v); }
  static void FromValue(const PropValue& v, std::string& out) { out = std::get<std::string>(v); }
  static void FromValue(const PropValue& v, CompactText& out) { out = std::get<std::string>(v); }

  PropList& list_;
};

// Builds a class's PropList once: Declare(builder) adds the class's own
// properties after its ancestor's. Typical use:
//   const PropList& TFoo::ClassProps() {
//     static const PropList list = BuildProps<TFoo>(&TBar::ClassProps(), [](auto& b) {
//       b.Int("KJYWRID", &TFoo::kjywrid_).Text("NSRID", &TFoo::nsrid_);
//     });
//     return list;
//   }
template <class C, class F>
PropList BuildProps(const PropList* ancestor, F&& declare) {
  PropList list(ancestor);
  PropBuilder<C> b(list);
  declare(b);
  return list;
}

// The non-interface part of every business object.
class TBusinessObject {
 public:
  virtual ~TBusinessObject() = default;

  // The base's own (empty) property table.
  static const PropList& ClassProps();

  virtual const PropList& Props() const { return *props_; }
  virtual PropValue GetPropValue(int32_t index) const;
  // Stores v into the property (no text parsing: a value of another kind is
  // brought to the property's kind by the generic rules of
  // kq/base/prop_value.h). Nothing for a property that cannot be written.
  virtual void SetPropValue(int32_t index, const PropValue& v);

  // The operations behind IBusinessObject (slots 3 to 18).
  std::string AttachedText() const { return attachedText_.str(); }
  void SetAttachedTextValue(const std::string& t) { attachedText_ = t; }
  int32_t PropType(int32_t index) const;
  int32_t PropTypeByName(const std::string& name) const;  // -1 when absent
  int32_t PropCount() const { return Props().Count(); }
  std::string PropName(int32_t index) const { return Props()[index].name; }
  std::string PropText(int32_t index) const;
  std::string PropTextByName(const std::string& name) const;  // empty when absent
  void SetPropTextAt(int32_t index, const std::string& text);
  void SetPropTextNamed(const std::string& name, const std::string& text);  // ignored when absent
  bool HasPropNamed(const std::string& name) const;
  int32_t IndexOfPropNamed(const std::string& name) const;

  // The single conversion entry of SetPropText: converts text by the
  // property's kind and stores it; raises with the fixed messages.
  virtual void SetPropFromText(const PropDescriptor& prop, const std::string& text);
  // Copies every writable property of this object whose name Source has and
  // can read, in this object's property order.
  virtual void AssignFromObject(IBusinessObject* source);
  virtual void ClearAllProps();

  // The class name used in error messages ("TJWRYNDSBTaxDetailItem").
  virtual std::string ClassName() const = 0;
  virtual IBusinessObject* AsBusinessObject() = 0;

 protected:
  explicit TBusinessObject(const PropList& props) : props_(&props) {}

 private:
  const PropList* props_;
  CompactText attachedText_;  // almost always empty: one word
};

// Implements interface I (IBusinessObject or a descendant) over TBusinessObject.
template <class I>
class BusinessObjectImpl : public RefCounted<I>, public TBusinessObject {
 public:
  std::string GetAttachedText() override { return AttachedText(); }
  int32_t GetRefCount() override { return this->RefCount(); }
  int32_t GetPropType(int32_t index) override { return PropType(index); }
  int32_t GetPropTypeByName(const std::string& name) override { return PropTypeByName(name); }
  int32_t GetPropCount() override { return PropCount(); }
  std::string GetPropName(int32_t index) override { return PropName(index); }
  std::string GetPropText(int32_t index) override { return PropText(index); }
  std::string GetPropTextByName(const std::string& name) override { return PropTextByName(name); }
  void SetAttachedText(const std::string& text) override { SetAttachedTextValue(text); }
  void SetPropText(int32_t index, const std::string& text) override { SetPropTextAt(index, text); }
  void SetPropTextByName(const std::string& name, const std::string& text) override { SetPropTextNamed(name, text); }
  TBusinessObject* GetObject() override { return this; }
  void AssignFrom(IBusinessObject* source) override { AssignFromObject(source); }
  void ClearProps() override { ClearAllProps(); }
  bool HasProp(const std::string& name) override { return HasPropNamed(name); }
  int32_t IndexOfProp(const std::string& name) override { return IndexOfPropNamed(name); }

  IBusinessObject* AsBusinessObject() override { return this; }

 protected:
  explicit BusinessObjectImpl(const PropList& props) : TBusinessObject(props) {}
};

}  // namespace kq

#pragma GCC visibility pop
