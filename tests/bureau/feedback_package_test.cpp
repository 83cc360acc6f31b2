// The bureau's feedback packages: every member kind is a TaxML document the
// bureau's own schema validates, the archive holds them in the order the
// agent applies them, and a member that lacks a field is not valid.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bureau/feedback_package.h"
#include "bureau/xml_schemas.h"
#include "bureau/xml_stream.h"
#include "host/zip_files.h"
#include "tests/host/temp_dir.h"

namespace kq::bureau {
namespace {

// Builds feedback packages from a PackageContent and checks them as XML and as a zip. EveryKind
// fills every optional part, PackageMembers turns the content into pairs of file name and text,
// and Validity runs each text through ReadXml with this visitor, which ignores what it is given
// because only the verdict matters. PackageFile packs the same content, and its unzipped files
// must equal those pairs in order and in bytes.
struct Nothing : ElementVisitor {
  void Field(size_t, std::string_view, std::string_view, std::string_view) override {}
  void End(size_t, std::string_view) override {}
};

std::string Validity(const XmlSchemas& schemas, const std::string& text) {
  Nothing visitor;
  // An empty string means valid, and any other text is the reason, so the tests compare with "".
  return ReadXml(schemas, kFeedbackSchema, std::string_view(text), visitor);
}

PackageContent EveryKind() {
  PackageContent p;
  p.WYSBH = "SB0604_911101087000000001_20140401000000000_0_01";
  p.SDYF = "201403";
  p.sender = "911101087000000001";
  p.digest = FreshDigest();
  p.result = 1;
  // The ampersand and angle brackets must come out escaped, or the member carrying this message
  // would not be well-formed.
  p.message = "申报成功 & <ok>";
  p.deduction = Deduction{p.WYSBH, 1, 1205000, 1205000, "扣款成功"};
  p.invalidation = InvalidationRequest{p.WYSBH, "A-B", "20140301", "20140331", kGrant, "作废成功", false};
  p.assignments = {{"208", "P001", "F1"}, {"201", "110101199001011234", "F2"}};
  return p;
}

TEST(FeedbackPackage, EveryMemberKindIsValidTaxMLInTheOrderApplied) {
  XmlSchemas schemas(KQ_BUREAU_SCHEMA_DIR);
  // One content serves the whole test: each EveryKind call draws a new digest, and the zip's name
  // is checked against this one.
  const PackageContent p = EveryKind();
  const auto members = PackageMembers(p);
  std::vector<std::string> names;
  for (const auto& [name, text] : members) {
    names.push_back(name);
    EXPECT_EQ(Validity(schemas, text), "") << name << "\n" << text;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sbfk.xml", "kkfk.xml", "fkxx.xml", "zffk.xml", "zrrxx.xml"}));

  const Attachment file = PackageFile(p);
  EXPECT_EQ(file.name, p.digest + "_" + p.WYSBH + ".zip");
  test::TempDir dir;
  // The temporary stream closes at the end of this statement, so the zip is complete on disk
  // before it is unpacked.
  std::ofstream(dir / "p.zip", std::ios::binary) << file.bytes;
  std::vector<std::string> extracted;
  std::string error;
  ASSERT_TRUE(host::UnzipFiles(dir / "p.zip", dir / "out", extracted, &error)) << error;
  // The loop below indexes both lists with one counter, so unequal sizes have to stop the test
  // here.
  ASSERT_EQ(extracted.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(extracted[i], dir / ("out/" + members[i].first));
    std::ifstream in(extracted[i], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), members[i].second);
  }

  // A withdrawal carries no summary; digests are fresh each time.
  PackageContent withdrawn = EveryKind();
  // Without the summary and the three other parts, one of the five members remains.
  withdrawn.summary = false;
  withdrawn.deduction.reset();
  withdrawn.invalidation.reset();
  withdrawn.assignments.clear();
  EXPECT_EQ(PackageMembers(withdrawn).size(), 1u);
  EXPECT_NE(FreshDigest(), FreshDigest());
}

TEST(FeedbackPackage, AMemberWithoutItsFieldsIsNotValid) {
  XmlSchemas schemas(KQ_BUREAU_SCHEMA_DIR);
  const std::string head = "<?xml version=\"1.0\"?><taxML xsi:type=\"sbfkResponse\" xmlns=\"" +
                           std::string(kFeedbackNamespace) +
                           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  EXPECT_NE(Validity(schemas, head + "<sbfkbody><sbfk><jywysbh>W</jywysbh><fkxx/></sbfk></sbfkbody></taxML>"), "");
  EXPECT_NE(Validity(schemas, head + "<sbfkbody/></taxML>"), "");
  // The same head with sfcg added is valid, which shows that the two refusals above come from the
  // missing fields and not from the handwritten head.
  EXPECT_EQ(Validity(schemas, head + "<sbfkbody><sbfk><jywysbh>W</jywysbh><sfcg>0</sfcg><fkxx/></sbfk></sbfkbody></taxML>"),
            "");
}

}  // namespace
}  // namespace kq::bureau
