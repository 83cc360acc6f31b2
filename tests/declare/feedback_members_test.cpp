// The feedback member readers over member files: a field is the first text
// of the first child of its name, trimmed; a member that is not well-formed
// reads as nothing; the children of an identification update come in
// batches of the size asked, in document order, whatever their number.
#include "src/declare/feedback_members.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kq::feedback {
namespace {

namespace fs = std::filesystem;

// Writes XML text to files and checks what the feedback readers make of them. Each test gets a
// directory named after the process id and its own name, so tests running side by side do not
// touch each other's files; it exists before the test body runs and is deleted afterwards. A test
// turns its text into a numbered file, since the readers take a path and not a string, and
// compares the reader's return value and output with what the text holds.
class FeedbackMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kq_members_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The text as a member's file.
  std::string Member(const std::string& text) {
    const std::string path = (dir_ / ("m" + std::to_string(n_++) + ".xml")).string();
    // Binary mode keeps line breaks and bytes such as \xFF as written. The stream is a temporary,
    // closed at the end of this statement, so the file is complete before a reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
  int n_ = 0;
};

TEST_F(FeedbackMembers, AFieldIsTheFirstTextOfTheFirstChildOfItsName) {
  struct Case {
    const char* body;
    const char* serial;
  };
  // An empty first child gives "" and does not fall through to S2 in the second; a comment ends
  // the first text, so S1 is not joined with S2. A serial nested one level deeper, or a body that
  // is not the root's first child, is not found.
  const Case cases[] = {
      {"<fkxxbody><jywysbh> S1 </jywysbh></fkxxbody>", "S1"},
      {"<fkxxbody><jywysbh>S1</jywysbh><jywysbh>S2</jywysbh></fkxxbody>", "S1"},
      {"<fkxxbody><jywysbh/><jywysbh>S2</jywysbh></fkxxbody>", ""},
      {"<fkxxbody><jywysbh>\n <![CDATA[S&1]]></jywysbh></fkxxbody>", "S&1"},
      {"<fkxxbody><jywysbh>S1<!-- c -->S2</jywysbh></fkxxbody>", "S1"},
      {"<fkxxbody><x><jywysbh>S1</jywysbh></x></fkxxbody>", ""},
      {"<fkxxbody><jywysbh>S&amp;1</jywysbh></fkxxbody>", "S&1"},
      {"<other/><fkxxbody><jywysbh>S1</jywysbh></fkxxbody>", ""},
  };
  for (const Case& c : cases) {
    const std::string path = Member(std::string("<taxML>") + c.body + "</taxML>");
    EXPECT_EQ(ReadFkxxSerial(path), c.serial) << c.body;
  }
}

TEST_F(FeedbackMembers, AMemberThatIsNotWellFormedReadsAsNothing) {
  // The third text breaks off inside an open sbfk and the last holds a byte that UTF-8 never uses.
  // Both have begun a record when the fault shows, so a reader must not leave that half-read
  // record in the output.
  for (const char* text : {"", "not xml", "<taxML><sbfkbody><sbfk>", "<taxML><sbfkbody/></taxML><more/>",
                           "<taxML><sbfkbody><sbfk><jywysbh>\xFF</jywysbh></sbfk></sbfkbody></taxML>"}) {
    const std::string path = Member(text);
    std::vector<SbfkRecord> records;
    EXPECT_EQ(PartOf(path), "") << text;
    EXPECT_FALSE(ReadSbfk(path, records)) << text;
    EXPECT_TRUE(records.empty()) << text;
  }
  EXPECT_EQ(PartOf((dir_ / "missing.xml").string()), "");
  // The part's name comes back in lower case, so callers can compare it without regard to the
  // spelling in the file.
  EXPECT_EQ(PartOf(Member("<taxML><SBFKBODY/></taxML>")), "sbfkbody");
}

TEST_F(FeedbackMembers, IdentificationNumbersComeInBatchesInDocumentOrder) {
  std::string body;
  constexpr int kChildren = 2501;
  for (int i = 0; i < kChildren; ++i)
    body += i == 7 ? std::string("<other><zzhm>X</zzhm></other>")
                   : "<zrrxxmx><zzlxDm>208</zzlxDm><zzhm> P" + std::to_string(i) + " </zzhm><nsrsbh>F" +
                         std::to_string(i) + "</nsrsbh></zrrxxmx>";
  // The second body's child would make the last batch 502 if it were read too.
  const std::string path =
      Member("<taxML><zrrxx><zrrxxtitle><kjywrsbh> A1 </kjywrsbh></zrrxxtitle><zrrxxbody>" + body +
             "</zrrxxbody><zrrxxbody><zrrxxmx/></zrrxxbody></zrrxx></taxML>");
  ZrrxxHead head;
  ASSERT_TRUE(ReadZrrxxHead(path, head));
  EXPECT_EQ(head.kjywrsbh, "A1");
  EXPECT_TRUE(head.hasChildren);
  std::vector<size_t> sizes;
  // Runs on across the batches, so it also proves that no child is lost or repeated where one
  // batch ends and the next begins.
  int at = 0;
  ASSERT_TRUE(ReadZrrxxEntries(path, 1000, [&](const std::vector<ZrrxxEntry>& batch) {
    sizes.push_back(batch.size());
    for (const ZrrxxEntry& e : batch) {
      // A child of another name still takes its place in the batch, which keeps positions true to
      // the document, but its zzhm X is not read.
      if (at == 7) {
        EXPECT_FALSE(e.isEntry);
        EXPECT_EQ(e.zzhm, "");
      } else {
        EXPECT_TRUE(e.isEntry);
        EXPECT_EQ(e.zzhm, "P" + std::to_string(at));
        EXPECT_EQ(e.nsrsbh, "F" + std::to_string(at));
      }
      ++at;
    }
  }));
  EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000, 501})) << "only the first body counts";
  EXPECT_EQ(at, kChildren);
}

TEST_F(FeedbackMembers, AnIdentificationUpdateNeedsItsTitleAndBody) {
  struct Case {
    const char* text;
    bool reads, hasChildren;
  };
  const Case cases[] = {
      {"<taxML><zrrxx><zrrxxtitle/><zrrxxbody/></zrrxx></taxML>", true, false},
      {"<taxML><zrrxx><zrrxxbody><a/></zrrxxbody><zrrxxtitle/></zrrxx></taxML>", true, true},
      {"<taxML><zrrxx><zrrxxtitle/></zrrxx></taxML>", false, false},
      {"<taxML><zrrxx><zrrxxbody><a/></zrrxxbody></zrrxx></taxML>", false, true},
      {"<other><zrrxx><zrrxxtitle/><zrrxxbody><a/></zrrxxbody></zrrxx></other>", false, false},
      // Only the first zrrxx counts, as a DOM's child("zrrxx") gives it.
      {"<taxML><x/><zrrxx/><zrrxx><zrrxxtitle/><zrrxxbody><a/></zrrxxbody></zrrxx></taxML>", false, false},
  };
  for (const Case& c : cases) {
    ZrrxxHead head;
    EXPECT_EQ(ReadZrrxxHead(Member(c.text), head), c.reads) << c.text;
    // After a failed read the head is not looked at, so hasChildren binds only the cases that
    // read.
    if (c.reads) {
      EXPECT_EQ(head.hasChildren, c.hasChildren) << c.text;
    }
  }
}

}  // namespace
}  // namespace kq::feedback
