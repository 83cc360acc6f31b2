// The envelope read without a tree: its head's items, its document's fields
// and the archive decoded from Base64, each fault named, and every text but
// the body and the archive bounded while it is read.
#include "bureau/envelope_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bureau/xml_schemas.h"
#include "declaration_files.h"
#include "kq/base/base64.h"
#include "tests/host/temp_dir.h"

namespace kq::test {
namespace {

// Every test starts from one sound envelope and hands ReadEnvelope either that text or a copy
// changed in one place. SetUp builds the declaration, takes its envelope and reads the zip back
// from the test's folder, so the decoded archive can be compared byte for byte. With makes the
// changed copies, Read runs the reader over the shared schemas, and ArchiveOf drains the archive
// it kept. An empty string from Read means success, and any other text is the reason for refusal.
class EnvelopeReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.BuildFiles();
    envelope_ = files_.Envelope(dir_.path());
    // The zip is looked for in the folder just given to Envelope, so that call has to come first.
    std::ifstream zip(dir_ / "20140110093000123_KJSDSBGB.zip", std::ios::binary);
    std::ostringstream bytes;
    bytes << zip.rdbuf();
    zip_ = bytes.str();
  }
  // The archive's bytes as the reader kept them.
  static std::string ArchiveOf(const bureau::Envelope& e) {
    std::string bytes;
    if (!e.archive) return bytes;
    // Reading starts from the beginning wherever the archive was left. The loop ends on zero or a
    // negative count, so a failed read shows up as missing bytes in the comparison.
    e.archive->Rewind();
    char buf[4096];
    for (int n; (n = e.archive->Read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    return bytes;
  }
  std::string Read(const std::string& text, bureau::Envelope& out, bureau::EnvelopeLimits limits = {}) {
    return bureau::ReadEnvelope(schemas_, text, out, limits);
  }
  // The envelope with its first `from` replaced.
  std::string With(const std::string& from, const std::string& to) const {
    std::string text = envelope_;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not leave the function, and replace at npos would throw, so a text that is
    // not found is reported and the envelope comes back unchanged.
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  TempDir dir_;
  bureau::XmlSchemas schemas_{KQ_BUREAU_SCHEMA_DIR};
  DeclarationFiles files_;
  std::string envelope_, zip_;
};

TEST_F(EnvelopeReaderTest, TheHeadTheDocumentAndTheArchiveAreRead) {
  bureau::Envelope out;
  ASSERT_EQ(Read(envelope_, out), "");
  EXPECT_EQ(out.expand.size(), 10u);
  EXPECT_EQ(out.expand["Password"], "6913");
  EXPECT_EQ(out.expand["nsrsbh"], files_.nsrsbh);
  EXPECT_EQ(out.jywysbh, files_.Serial());
  EXPECT_EQ(out.djxh, files_.djxh);
  EXPECT_EQ(out.ywlxDm, files_.BBLB);
  EXPECT_EQ(out.sblxDm, 0);
  EXPECT_EQ(ArchiveOf(out), zip_);

  // The body as escaped text instead of CDATA is the same document.
  const size_t open = envelope_.find("<body><![CDATA[") + 15, close = envelope_.rfind("]]></body>");
  // 15 is the length of "<body><![CDATA[", so open stands on the first character of the inner
  // document. The end is searched from the back.
  std::string inner = envelope_.substr(open, close - open);
  // A CDATA section cannot contain "]]>", so the envelope splits it over two sections. Escaped
  // text has no sections, so the three characters are joined again before escaping.
  const std::string split = "]]]]><![CDATA[>";
  inner.replace(inner.find(split), split.size(), "]]>");
  std::string escaped;
  // Each source character is escaped once, so the ampersands added here are not escaped again:
  // "<a&b>" becomes "&lt;a&amp;b&gt;".
  for (char c : inner) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  bureau::Envelope again;
  ASSERT_EQ(Read(envelope_.substr(0, open - 15) + "<body>" + escaped + "</body>\r\n</service>", again), "");
  EXPECT_EQ(ArchiveOf(again), zip_);
  EXPECT_EQ(again.jywysbh, files_.Serial());
}

TEST_F(EnvelopeReaderTest, EachFaultIsNamed) {
  // With finds the archive inside the envelope by this text, so it must match the envelope's own
  // encoding exactly.
  const std::string base64 = Base64Encode(zip_);
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // the start of the reason
  };
  // Each case breaks one thing. "!!!!" replaces four characters with four, so the length stays
  // right and only the alphabet is wrong; dropping the last character leaves an incomplete group
  // of three.
  const Case cases[] = {
      {"no XML", "not an envelope", "the envelope is not well-formed: line 1"},
      {"cut short", envelope_.substr(0, envelope_.size() / 2), "the envelope is not well-formed"},
      {"an element in the body", With("<body><![CDATA[", "<body><x/><![CDATA["), "the envelope is not valid"},
      {"a head item missing", With("<tran_id>SB.GS.JWRYNDSB</tran_id>", ""), "the envelope is not valid"},
      {"a document cut short", With("</taxML>]]>", "]]>"), "the declaration document in the envelope is not well-formed"},
      {"an element in the archive", With("<ywbw><![CDATA[", "<ywbw><x/><![CDATA["),
       "the declaration document in the envelope is not valid"},
      {"no archive element", With("<ywbw><![CDATA[" + base64 + "]]]]><![CDATA[></ywbw>", ""),
       "the declaration document in the envelope is not valid"},
      {"an archive of other characters", With(base64.substr(0, 4), "!!!!"), "ywbw is not Base64"},
      {"an archive cut inside a group", With(base64, base64.substr(0, base64.size() - 1)), "ywbw is not Base64"},
      {"an empty archive", With(base64, ""), "ywbw holds no archive"},
      {"no number sblxDm", With("<sblxDm>0</sblxDm>", "<sblxDm>x</sblxDm>"),
       "the declaration document in the envelope is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bureau::Envelope out;
    const std::string why = Read(c.text, out);
    // rfind at position 0 is a prefix test, so whatever detail follows the expected start does not
    // matter.
    EXPECT_EQ(why.rfind(c.message, 0), 0u) << why;
  }
}

// A text past the limit ends the reading there, in the envelope and in its
// document; the body and the archive are not bounded by it.
TEST_F(EnvelopeReaderTest, ATextPastTheFieldLimitIsRefused) {
  const bureau::EnvelopeLimits limits{64};
  bureau::Envelope out;
  // The untouched envelope must pass under the same limit, or the refusals below would not prove
  // that the longer text caused them.
  ASSERT_EQ(Read(envelope_, out, limits), "");
  ASSERT_GT(zip_.size(), 64u);
  // One byte over the limit of 64, the shortest text that has to be refused.
  const std::string longText(65, '1');
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {With("<tran_id>SB.GS.JWRYNDSB</tran_id>", "<tran_id>" + longText + "</tran_id>"),
       "the envelope's element tran_id is longer than 64 bytes"},
      {With("<name>Password</name>", "<name>" + longText + "</name>"),
       "the envelope's element name is longer than 64 bytes"},
      {With("<djxh>" + files_.djxh + "</djxh>", "<djxh>" + longText + "</djxh>"),
       "the declaration document's element djxh is longer than 64 bytes"},
  };
  for (const Case& c : cases) {
    bureau::Envelope refused;
    EXPECT_EQ(Read(c.text, refused, limits), c.message);
  }
}

}  // namespace
}  // namespace kq::test
