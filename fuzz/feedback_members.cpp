/*
 * Supplies the starting documents and tokens for mutation, and bridges the fuzzer's in-memory
 * input to readers that take a file path. A target passes its input through MemberFile, hands the
 * path to a reader, then runs the fields it gets back through Untrimmed, whose non-empty result is
 * the problem to report.
 */
#include "fuzz/feedback_members.h"

#include <fstream>
#include <stdexcept>

#include "fuzz/sandbox.h"

namespace kq::fuzz {

namespace {

std::string Doc(const std::string& inner) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<taxML xmlns=\"http://taxml.bureau.example/data/\">" + inner +
         "</taxML>\n";
}

}  // namespace

// The order is relied on: the package target takes the first four documents by index for its own
// archives, so new seeds belong after them.
std::vector<std::string> FeedbackMemberSeeds() {
  return {
      Doc("<sbfkbody><sbfk><jywysbh>SB0604_1_20140401000000000_0_01</jywysbh><sfcg>1</sfcg><fkxx>申报成功</fkxx>"
          "</sbfk></sbfkbody>"),
      Doc("<kkfkbody><kkfk><jywysbh>SB0604_1_20140401000000000_0_01</jywysbh><sfcg>1</sfcg><fkxx>扣款成功</fkxx>"
          "<ykkhj>120.50</ykkhj><ykje>120.50</ykje></kkfk></kkfkbody>"),
      Doc("<fkxxbody><jywysbh> SB0604_1 </jywysbh></fkxxbody>"),
      Doc("<zffk><WYSBH>SB0604_1</WYSBH><ZFPCH>A-B-C</ZFPCH><FKXX>作废成功</FKXX><SFCG>1</SFCG></zffk>"),
      Doc("<zrrxx><zrrxxtitle><kjywrsbh>911101087000000001</kjywrsbh></zrrxxtitle><zrrxxbody><zrrxxmx><zzlxDm>208"
          "</zzlxDm><zzhm>P001</zzhm><nsrsbh>F1</nsrsbh></zrrxxmx><other/></zrrxxbody></zrrxx>"),
      "<taxML><sbfkbody/></taxML>",
      "<taxML><sbfkbody><sbfk><sfcg>x</sfcg></sbfk><!-- c --><sbfk><![CDATA[<a>]]></sbfk></sbfkbody></taxML>",
      "<taxML/>",
      "not xml at all",
  };
}

std::vector<std::string> FeedbackMemberTokens() {
  return {"<sbfkbody>", "<kkfkbody>", "<fkxxbody>", "<zffk>", "<zrrxx>", "<zrrxxmx>", "<jywysbh>", "<sfcg>",
          "</", "/>", "&amp;", "&#0;", "<![CDATA[", "]]>", "<!DOCTYPE a [<!ENTITY e \"x\">]>", "&e;", " ", "\r\n",
          "-2147483649", "99999999999999999999.99", "1e9999"};
}

std::string MemberFile(std::string_view text) {
  // The sandbox is static, so each call returns the same path, and a file's content lasts only
  // until the next call.
  static Sandbox sandbox("member");
  const std::string path = (sandbox.path() / "member.xml").string();
  // Truncating keeps the tail of a longer earlier input out of a shorter one; binary mode keeps
  // line ends as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Flushing here brings a write error to light before a reader opens the file.
  if (!out.flush()) throw std::runtime_error("cannot write the member's file");
  return path;
}

// For example, " SB0604_1 " in jywysbh gives "jywysbh is not trimmed".
std::string Untrimmed(const char* field, std::string_view text) {
  if (text.empty()) return "";
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  return blank(text.front()) || blank(text.back()) ? std::string(field) + " is not trimmed" : "";
}

}  // namespace kq::fuzz
