// The host's code dictionaries: the values of data/dicts both ways, the
// named codes, and the reading of the data files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "host/code_dict_service.h"
#include "host/dictionaries.h"
#include "host/host_services.h"
#include "host_fixture.h"
#include "kq/errors.h"
#include "temp_dir.h"

namespace kq::host {
namespace {

// Checks the dictionaries in three settings: over the source tree's data folder, over a temporary
// copy whose files a test rewrites, and through the service that the host's factory creates. In
// the first two, LoadDictionaries turns a folder into a HostDictionaries object and
// CodeDictService answers from it, with no host running. The expected codes and names are
// literals, so an edit to the data files may need a matching edit here. Unknown codes and names
// are expected to give an empty string, while faulty files are expected to raise an Error.
const std::string kDataDir = std::string(KQ_SOURCE_DATA_DIR) + "/";

class CodeDictTest : public ::testing::Test {
 protected:
  // Built anew for each test, since GoogleTest constructs a fresh fixture object every time.
  Ref<CodeDictService> service_ = MakeRef<CodeDictService>(LoadDictionaries(kDataDir));
};

TEST_F(CodeDictTest, EveryDictionaryAnswersBothWays) {
  struct Case {
    const char* dict;
    // A plain function pointer, which the captureless lambdas convert to. Some getters return a
    // more specific dictionary interface, so their lambdas wrap the result in Ref<ICodeDict> to
    // give all rows one type.
    Ref<ICodeDict> (*get)(ICodeDictService&);
    const char* code;
    const char* name;
  };
  const Case cases[] = {
      {"BBLB", [](ICodeDictService& s) { return Ref<ICodeDict>(s.BBLBDict()); }, "1", "年度清算"},
      {"BBLB", [](ICodeDictService& s) { return Ref<ICodeDict>(s.BBLBDict()); }, "2", "离境清算"},
      {"SDXM", [](ICodeDictService& s) { return Ref<ICodeDict>(s.SDXMDict()); }, "0101", "工资薪金所得"},
      {"SDXM", [](ICodeDictService& s) { return Ref<ICodeDict>(s.SDXMDict()); }, "0103", "全年一次性奖金收入"},
      {"FDFS", [](ICodeDictService& s) { return Ref<ICodeDict>(s.FDFSDict()); }, "0", "含税"},
      {"FDFS", [](ICodeDictService& s) { return Ref<ICodeDict>(s.FDFSDict()); }, "1", "不含税"},
      {"FDFS", [](ICodeDictService& s) { return Ref<ICodeDict>(s.FDFSDict()); }, "2", "雇主定额负担"},
      {"FDFS", [](ICodeDictService& s) { return Ref<ICodeDict>(s.FDFSDict()); }, "3", "雇主比例负担"},
      {"JZBL", [](ICodeDictService& s) { return Ref<ICodeDict>(s.DonationDict()); }, "1", "全额扣除"},
      {"JZBL", [](ICodeDictService& s) { return Ref<ICodeDict>(s.DonationDict()); }, "2", "限额扣除"},
      {"ZZLX", [](ICodeDictService& s) { return s.ZZLXDict(); }, "1", "居民身份证"},
      {"ZZLX", [](ICodeDictService& s) { return s.ZZLXDict(); }, "2", "外国护照"},
      {"ZZLX", [](ICodeDictService& s) { return s.ZZLXDict(); }, "5", "外国人永久居留身份证"},
      {"GJ", [](ICodeDictService& s) { return s.GJDict(); }, "840", "美国"},
      {"GJ", [](ICodeDictService& s) { return s.GJDict(); }, "392", "日本"},
      {"GJ", [](ICodeDictService& s) { return s.GJDict(); }, "056", "比利时"},
      {"JSGS", [](ICodeDictService& s) { return s.FormulaDict(); }, "3", "境内外所得全额计税"},
  };
  for (const Case& c : cases) {
    Ref<ICodeDict> dict = c.get(*service_);
    // Fatal on purpose, because the next lines dereference the dictionary.
    ASSERT_TRUE(dict) << c.dict;
    EXPECT_EQ(dict->CodeToName(c.code), c.name) << c.dict << " " << c.code;
    EXPECT_EQ(dict->NameToCode(c.name), c.code) << c.dict << " " << c.name;
    EXPECT_EQ(dict->CodeToName("no such code"), "") << c.dict;
    EXPECT_EQ(dict->NameToCode("no such name"), "") << c.dict;
  }
}

TEST_F(CodeDictTest, FormulaKindsZeroToFourEachHaveTheirOwnName) {
  Ref<ICodeDict> formulas = service_->FormulaDict();
  // A set drops duplicates: if two of the five codes shared a name, it would end with four entries
  // and the size check would fail.
  std::set<std::string> names;
  for (const char* code : {"0", "1", "2", "3", "4"}) {
    const std::string name = formulas->CodeToName(code);
    EXPECT_FALSE(name.empty()) << code;
    EXPECT_EQ(formulas->NameToCode(name), code);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(formulas->CodeToName("5"), "");
}

TEST_F(CodeDictTest, NamedCodes) {
  Ref<IBBLBCodeDict> bblb = service_->BBLBDict();
  EXPECT_EQ(bblb->AnnualCode(), "1");
  EXPECT_EQ(bblb->AnnualName(), "年度清算");
  EXPECT_EQ(bblb->OtherCode(), "2");
  EXPECT_EQ(bblb->OtherName(), "离境清算");

  Ref<ISDXMCodeDict> sdxm = service_->SDXMDict();
  EXPECT_EQ(sdxm->WageCode(), "0101");
  EXPECT_EQ(sdxm->BonusCode(), "0103");
  // Compares addresses, not texts, across two separate SDXMDict() calls; a getter that built a new
  // string each time would fail here.
  EXPECT_EQ(&sdxm->WageCode(), &service_->SDXMDict()->WageCode());  // one string, handed out by reference
  EXPECT_EQ(sdxm->WageReportName(), "正常工资薪金收入");
  EXPECT_EQ(sdxm->BureauCode("0101"), "0101");
  EXPECT_EQ(sdxm->BureauCode("0103"), "0103");
  // The taxable item code is a different code from the bureau code: 0101 maps to itself there but
  // to 101060100 here.
  EXPECT_EQ(sdxm->TaxableItemCode("0101"), "101060100");
  EXPECT_EQ(sdxm->BureauCode("9999"), "");
  EXPECT_EQ(sdxm->NoExpenseDeductionCode(), "0103");

  Ref<IFDFSCodeDict> fdfs = service_->FDFSDict();
  // These codes come as integers, while the same dictionary takes them as the texts "0" to "3" in
  // CodeToName.
  EXPECT_EQ(fdfs->HSCode(), 0);
  EXPECT_EQ(fdfs->BHSCode(), 1);
  EXPECT_EQ(fdfs->DEFDCode(), 2);
  EXPECT_EQ(fdfs->BLFDCode(), 3);

  Ref<IYXLZJZECodeDict> donation = service_->DonationDict();
  EXPECT_EQ(donation->FullCode(), 1);
  EXPECT_EQ(donation->CappedCode(), 2);
  EXPECT_EQ(donation->DefaultCode(), 2);
}

TEST_F(CodeDictTest, DocumentTypesMapToTheBureausCodesAndBack) {
  // ZZLXDict returns the general interface; the bureau mapping sits on a further one that has to
  // be queried for, and the result is checked before use.
  Ref<IZZLXCodeDict> zzlx = QueryRef<IZZLXCodeDict>(service_->ZZLXDict());
  ASSERT_TRUE(zzlx);
  const std::pair<const char*, const char*> codes[] = {{"1", "201"}, {"2", "208"}, {"3", "210"}, {"4", "213"},
                                                       {"5", "233"}};
  for (auto [local, bureau] : codes) {
    EXPECT_EQ(zzlx->BureauCode(local), bureau);
    EXPECT_EQ(zzlx->LocalCode(bureau), local);
  }
  EXPECT_EQ(zzlx->BureauCode("9"), "");
  EXPECT_EQ(zzlx->LocalCode("999"), "");
}

TEST_F(CodeDictTest, CountriesAreKeptWithTheirLeadingZeros) {
  // Keeps the dictionaries alive for as long as the reference d is used.
  std::shared_ptr<const HostDictionaries> dicts = LoadDictionaries(kDataDir);
  const HostDictionaries& d = *dicts;
  EXPECT_GE(d.countries.Entries().size(), 30u);
  // Codes are text. Read as a number, "040" would come back as "40", two characters long, and
  // would no longer be found under its code.
  for (const CodeEntry& e : d.countries.Entries()) EXPECT_EQ(e.code.size(), 3u) << e.name;
  EXPECT_EQ(service_->GJDict()->NameToCode("奥地利"), "040");
}

// A copy of data/ whose files a test may change.
class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  // Restores an unedited copy. The old folder has to go first, because a copy without an overwrite
  // option fails on files that already exist; on the first call there is nothing to remove.
  void Fresh() {
    std::filesystem::remove_all(Dir());
    std::filesystem::copy(KQ_SOURCE_DATA_DIR, Dir(), std::filesystem::copy_options::recursive);
  }
  // Ends in a slash because file names are appended to it directly.
  std::string Dir() const { return dir_.path() + "/data/"; }
  void Write(const std::string& name, const std::string& text) {
    // Replaces the whole file. Binary mode keeps the line ends as given, and the temporary stream
    // closes at the end of the statement, so the text is written out before anything loads it.
    std::ofstream(Dir() + name, std::ios::binary) << text;
  }
  // The message of the error that loading raises ("" when it loads).
  std::string LoadError() {
    // Only kq's Error is turned into a message; an exception of another type goes through and
    // fails the test.
    try {
      LoadDictionaries(Dir());
      return "";
    } catch (const Error& e) {
      return e.what();
    }
  }
  test::TempDir dir_;
};

TEST_F(DataFilesTest, ABadEntryIsNamedByFileAndLine) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"tax_tables.csv",
       "first_month,last_month,kind,not_exceeding,rate_percent,quick_deduction\n"
       ",,3,500,5,0\n,,3,400,10,25\n",
       "tax_tables.csv第3行"},
      {"tax_tables.csv",
       "first_month,last_month,kind,not_exceeding,rate_percent,quick_deduction\n,,4,,5,0\n",
       "tax_tables.csv第2行"},
      {"tax_tables.csv",
       "first_month,last_month,kind,not_exceeding,rate_percent,quick_deduction\n,,3,500,five,0\n",
       "tax_tables.csv第2行"},
      {"tax_tables.csv",  // a period without its after-tax table
       "first_month,last_month,kind,not_exceeding,rate_percent,quick_deduction\n,,3,,5,0\n",
       "tax_tables.csv第2行"},
      {"dicts/report_categories.csv", "code,name,role\n1,年度清算,annual\n2,离境清算,annual\n",
       "report_categories.csv第3行"},
      {"dicts/countries.csv", "code,name\n840,美国\n840,合众国\n", "countries.csv第3行"},
      {"dicts/income_items.csv", "code,name\n0101,工资薪金所得\n", "缺少列role"},
      {"dicts/document_types.csv", "code,name,bureau_code\n1,\"居民身份证,201\n", "document_types.csv第2行"},
  };
  for (const Case& c : cases) {
    // Without a new copy, the file broken by the previous case could raise the error this case is
    // checked for.
    Fresh();
    Write(c.file, c.text);
    const std::string message = LoadError();
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.file << ": " << message;
  }
}

TEST_F(DataFilesTest, EditedValuesAreWhatTheDictionariesAnswer) {
  Write("dicts/report_categories.csv", "# comment\ncode,name,role\nA,年度,annual\nB, 离境 ,other\n");
  // Comparing with "" rather than just loading puts the loader's message into the test output on
  // failure.
  ASSERT_EQ(LoadError(), "");
  Ref<CodeDictService> service = MakeRef<CodeDictService>(LoadDictionaries(Dir()));
  EXPECT_EQ(service->BBLBDict()->AnnualCode(), "A");
  EXPECT_EQ(service->BBLBDict()->NameToCode("离境"), "B");  // fields are trimmed
}

TEST_F(DataFilesTest, AMissingFileIsNamed) {
  // A missing file must stop the loading; it may not pass for an empty dictionary.
  std::filesystem::remove(Dir() + "dicts/countries.csv");
  EXPECT_NE(LoadError().find("countries.csv"), std::string::npos);
}

// The service as the host registers it reads the running host's data folder.
class CodeDictServiceTest : public test::HostTest {};

TEST_F(CodeDictServiceTest, TheRegisteredServiceAnswers) {
  void* out = nullptr;
  ASSERT_TRUE(parts().factory->CreateService(GuidToString(ICodeDictService::IID), ICodeDictService::IID, &out));
  // The factory hands the object out as void*, so the cast has to name the same interface as the
  // IID passed in the call above.
  Ref<ICodeDictService> service = Ref<ICodeDictService>::Adopt(static_cast<ICodeDictService*>(out));
  EXPECT_EQ(service->SDXMDict()->WageCode(), "0101");
  EXPECT_EQ(service->BBLBDict()->AnnualCode(), "1");
  EXPECT_TRUE(service->TaxTables());
}

}  // namespace
}  // namespace kq::host
