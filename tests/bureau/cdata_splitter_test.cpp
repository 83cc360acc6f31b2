// Long CDATA sections cut into short ones: the document libxml2 reads is the
// same text, every cut falls where it may, and what is not known for certain
// to be a UTF-8 section is passed as it is.
#include "bureau/cdata_splitter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <string>

namespace kq::test {
namespace {

constexpr const char* kCut = "]]><![CDATA[";

// The document through the splitter, pulled `chunk` bytes at a time.
std::string Split(const std::string& doc, size_t piece, int chunk) {
  size_t at = 0;
  bureau::CdataSplitter splitter(
      [&](char* buf, int len) {
        const size_t n = std::min({doc.size() - at, static_cast<size_t>(len), static_cast<size_t>(chunk)});
        std::copy_n(doc.data() + at, n, buf);
        at += n;
        return static_cast<int>(n);
      },
      piece);
  std::string out;
  char buf[5];  // small reads, to cross every boundary
  for (int n; (n = splitter.Read(buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The root's text as libxml2 reads it, or "(not well-formed)".
std::string TextOf(const std::string& doc) {
  xmlDocPtr d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!d) return "(not well-formed)";
  xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(d));
  std::string s = reinterpret_cast<const char*>(text);
  xmlFree(text);
  xmlFreeDoc(d);
  return s;
}

TEST(CdataSplitterTest, ASectionIsCutWhereItMayAndReadsTheSame) {
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Case {
    const char* name;
    std::string doc;
    bool cut;  // whether any cut is expected
  };
  const std::string base64(200, 'Q');
  const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // two characters of three bytes
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += chinese;
  const Case cases[] = {
      {"a long section", utf8 + "<a><![CDATA[" + base64 + "]]></a>", true},
      {"no encoding named", "<?xml version='1.0'?><a><![CDATA[" + base64 + "]]></a>", true},
      {"characters of three bytes", utf8 + "<a><![CDATA[" + wide + "]]></a>", true},
      {"brackets and '>' inside", utf8 + "<a><![CDATA[" + std::string(30, ']') + "x>]>" + base64 + "]]]]]></a>", true},
      {"nested end split", utf8 + "<a><![CDATA[<b><![CDATA[" + base64 + "]]]]><![CDATA[></b>]]></a>", true},
      {"two sections and text", utf8 + "<a>x&amp;<![CDATA[" + base64 + "]]>y<![CDATA[" + base64 + "]]></a>", true},
      {"a section in a comment", utf8 + "<a><!-- <![CDATA[" + base64 + " --> z</a>", false},
      {"a section in an instruction", utf8 + "<a><?p <![CDATA[" + base64 + " ?> z</a>", false},
      {"a document type declaration", utf8 + "<!DOCTYPE a><a><![CDATA[" + base64 + "]]></a>", false},
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><a><![CDATA[" + base64 + "]]></a>", false},
      {"no declaration", "<a><![CDATA[" + base64 + "]]></a>", false},
      {"a short section", utf8 + "<a><![CDATA[short]]></a>", false},
  };
  for (const Case& c : cases) {
    for (int chunk : {1, 7, 4096}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const std::string out = Split(c.doc, 16, chunk);
      EXPECT_EQ(Count(out, kCut) > Count(c.doc, kCut), c.cut);
      EXPECT_EQ(TextOf(out), TextOf(c.doc));
      EXPECT_NE(TextOf(out), "(not well-formed)");
      // Each cut follows no ']' of the text and falls before a character's first byte.
      for (size_t at = out.find(kCut); at != std::string::npos; at = out.find(kCut, at + 1)) {
        const size_t next = at + std::string(kCut).size();
        if (c.doc.find(out.substr(at, next - at + 1)) != std::string::npos) continue;  // the document's own
        ASSERT_LT(next, out.size());
        EXPECT_NE(static_cast<unsigned char>(out[next]) & 0xC0, 0x80);
      }
    }
  }
}

TEST(CdataSplitterTest, AMalformedDocumentStaysMalformed) {
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  const std::string base64(100, 'Q');
  for (const std::string& doc : {utf8 + "<a><![CDATA[" + base64, utf8 + "<a><![CDAT" + base64 + "]]></a>",
                                 utf8 + "<a b='<![CDATA[" + base64 + "'/>", std::string("<?xml"), std::string()}) {
    const std::string out = Split(doc, 16, 7);
    EXPECT_EQ(TextOf(out), "(not well-formed)") << doc;
  }
}

}  // namespace
}  // namespace kq::test
