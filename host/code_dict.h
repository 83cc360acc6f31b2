// The host's code dictionaries behind ICodeDict and its named-code
// descendants, over the loaded dictionary values.
#pragma once

#include <memory>

#include "host/dictionaries.h"
#include "kq/host/code_dict.h"

namespace kq::host {

// Name to code and code to name over one code table of the dictionaries.
template <class I>
class CodeDictImpl : public RefCounted<I> {
 public:
  // The member pointer picks the table: &HostDictionaries::countries makes a country dictionary
  // without a class of its own.
  CodeDictImpl(std::shared_ptr<const HostDictionaries> dicts, const CodeTable HostDictionaries::*table)
      : dicts_(std::move(dicts)), table_(table) {}

  // An unknown name gives an empty string, as does an unknown code below.
  std::string NameToCode(const std::string& name) override { return Table().CodeOf(name); }
  std::string CodeToName(const std::string& code) override { return Table().NameOf(code); }

 protected:
  const HostDictionaries& Dicts() const { return *dicts_; }
  const CodeTable& Table() const { return (*dicts_).*table_; }

 private:
  // Shared ownership keeps the values alive as long as this object, which the methods returning
  // references rely on.
  std::shared_ptr<const HostDictionaries> dicts_;
  const CodeTable HostDictionaries::*table_;
};

// Countries and formula kinds.
class PlainCodeDict : public CodeDictImpl<ICodeDict> {
 public:
  using CodeDictImpl::CodeDictImpl;
};

// Adds a second code, the bureau's, from a separate table beside the inherited name lookup.
class ZZLXCodeDict : public CodeDictImpl<IZZLXCodeDict> {
 public:
  explicit ZZLXCodeDict(std::shared_ptr<const HostDictionaries> d)
      : CodeDictImpl(std::move(d), &HostDictionaries::documentTypes) {}
  // In this table the bureau's code stands in the name's place, so NameOf translates the local
  // code to the bureau's.
  std::string BureauCode(const std::string& code) override { return Dicts().documentBureauCodes.NameOf(code); }
  // The same table read backwards: CodeOf takes the bureau's code and gives the local one.
  std::string LocalCode(const std::string& bureauCode) override {
    return Dicts().documentBureauCodes.CodeOf(bureauCode);
  }
};

class BBLBCodeDict : public CodeDictImpl<IBBLBCodeDict> {
 public:
  explicit BBLBCodeDict(std::shared_ptr<const HostDictionaries> d)
      : CodeDictImpl(std::move(d), &HostDictionaries::reportCategories) {}
  std::string AnnualCode() override { return Dicts().annualCode; }
  // The dictionaries store just the code; its name comes from the report category table and is
  // empty if the code is not there.
  std::string AnnualName() override { return Table().NameOf(Dicts().annualCode); }
  std::string OtherCode() override { return Dicts().otherCode; }
  std::string OtherName() override { return Table().NameOf(Dicts().otherCode); }
};

// Name lookups use incomeItemNames, while the further attributes of an item come from its
// IncomeItem record.
class SDXMCodeDict : public CodeDictImpl<ISDXMCodeDict> {
 public:
  explicit SDXMCodeDict(std::shared_ptr<const HostDictionaries> d)
      : CodeDictImpl(std::move(d), &HostDictionaries::incomeItemNames) {}
  // Refers into the shared dictionaries; copy it if it must outlive them.
  const std::string& WageCode() override { return Dicts().wageCode; }
  std::string WageReportName() override { return Dicts().IncomeItemOf(Dicts().wageCode)->reportName; }
  const std::string& BonusCode() override { return Dicts().bonusCode; }
  // IncomeItemOf can give null for a code, which becomes an empty string here.
  std::string BureauCode(const std::string& sdxm) override {
    const IncomeItem* item = Dicts().IncomeItemOf(sdxm);
    return item ? item->bureauCode : std::string();
  }
  std::string TaxableItemCode(const std::string& sdxm) override {
    const IncomeItem* item = Dicts().IncomeItemOf(sdxm);
    return item ? item->taxableItemCode : std::string();
  }
  const std::string& NoExpenseDeductionCode() override { return Dicts().noExpenseDeductionCode; }
};

class FDFSCodeDict : public CodeDictImpl<IFDFSCodeDict> {
 public:
  explicit FDFSCodeDict(std::shared_ptr<const HostDictionaries> d)
      : CodeDictImpl(std::move(d), &HostDictionaries::burdenModes) {}
  // These four codes are numbers, whereas BureauCode and the name lookups work with codes as text.
  int32_t HSCode() override { return Dicts().hsCode; }
  int32_t BHSCode() override { return Dicts().bhsCode; }
  int32_t DEFDCode() override { return Dicts().defdCode; }
  int32_t BLFDCode() override { return Dicts().blfdCode; }
  std::string BureauCode(const std::string& code) override { return Dicts().burdenModeBureauCodes.NameOf(code); }
};

class DonationCodeDict : public CodeDictImpl<IYXLZJZECodeDict> {
 public:
  explicit DonationCodeDict(std::shared_ptr<const HostDictionaries> d)
      : CodeDictImpl(std::move(d), &HostDictionaries::donationKinds) {}
  int32_t FullCode() override { return Dicts().fullCode; }
  int32_t CappedCode() override { return Dicts().cappedCode; }
  int32_t DefaultCode() override { return Dicts().defaultDonationCode; }
  // As with the burden modes, the bureau's code is held as the name of the local code.
  std::string BureauCode(const std::string& code) override { return Dicts().donationBureauCodes.NameOf(code); }
};

}  // namespace kq::host
