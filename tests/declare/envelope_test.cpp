// The submission envelope of a declaration, decoded as the bureau decodes
// it: the head with its expand items, the inner document, the Base64 zip
// and in it the four business files byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/frame/services.h"
#include "tests/declare/declare_fixture.h"
#include "tests/declare/xml_doc.h"

namespace kq::test {
namespace {

// Collects six bits per character and emits a byte whenever eight are there. For "TWFu", T is 19
// and W is 22, so after two characters acc is 19 * 64 + 22 = 1238 with 12 bits; shifting out the 4
// spare bits gives 77, the letter M. Decoding stops at the first character outside the alphabet,
// so a line break inside the text would cut the result short.
std::string Base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::string out;
  int bits = 0, acc = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) break;  // the "=" fill
    acc = (acc << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Splits a list of name=value pairs, each closed by a semicolon; a last pair without one is
// dropped. Names are not trimmed, so " sblxDm =0;" is found only under the key with its blanks. A
// repeated name keeps its last value.
std::map<std::string, std::string> Params(const std::string& list) {
  std::map<std::string, std::string> out;
  size_t from = 0;
  for (size_t end = list.find(';'); end != std::string::npos; from = end + 1, end = list.find(';', from)) {
    const std::string pair = list.substr(from, end - from);
    out[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
  }
  return out;
}

class Envelope : public DeclareTest {
 protected:
  void SetUp() override {
    DeclareTest::SetUp();
    SettleStandardMonth();
    ASSERT_EQ(declare().GenerateDeclareInfo("201403", nullptr), 0) << DeclareMessage();
    // Read back after generating, so the tests work on the record as stored, with its serial
    // number.
    annual_ = Stored("201403", "1");
  }
  Ref<IJWRYNDSBDeclareInfo> annual_;
};

TEST_F(Envelope, CarriesTheFourBusinessFilesByteForByte) {
  std::string dataFile, params;
  Status made = declare().GenerateReportFile(annual_.get(), dataFile, params, nullptr);
  ASSERT_TRUE(made.ok()) << made.text();
  // In the send's own folder, named by its serial and time stamp.
  EXPECT_EQ(dataFile, declare().SendFolder() + annual_->GetWYSBH() + ".xml");
  // Only the start of the folder name is compared, since the time stamp after the serial differs
  // from run to run. rfind from position 0 tests for a prefix.
  EXPECT_EQ(declare().SendFolder().rfind(dir_ / ("work/sends/" + annual_->GetWYSBH() + "_"), 0), 0u);
  const std::string text = WorkFile(annual_->GetWYSBH() + ".xml");
  // The same envelope is written under two names, one by serial and one fixed.
  EXPECT_EQ(text, WorkFile("technic_file_KJSDSBGB.xml"));
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<service xmlns=\"", 0), 0u);

  XmlDoc envelope(text);
  ASSERT_TRUE(envelope.ok());
  EXPECT_EQ(envelope.RootName(), "service");
  EXPECT_EQ(envelope.Text("tran_id"), "SB.GS.JWRYNDSB");
  EXPECT_EQ(envelope.Text("channel_id"), "KQ01");
  EXPECT_EQ(envelope.Text("tran_date").size(), 8u);
  EXPECT_EQ(envelope.Text("tran_time").size(), 9u);
  const std::vector<std::string> names = envelope.Texts("name"), values = envelope.Texts("value");
  const std::vector<std::string> expectedNames = {"dzqjbs", "Password", "jywysbh", "nsrsbh", "swjgdm",
                                                  "version", "btfdwbh", "dzbszhh", "ProdouctVersion", "sequenceid"};
  // The values are read by position below, so the order of the names must hold first: index 2 is
  // the serial, index 9 the sequence id.
  ASSERT_EQ(names, expectedNames);
  EXPECT_EQ(values[0], "201101010000");
  EXPECT_EQ(values[1], "6913");
  EXPECT_EQ(values[2], annual_->GetWYSBH());
  EXPECT_EQ(values[3], "911101087000000001");
  EXPECT_EQ(values[9], parts().declareEnv->GetSequenceId());
  // The head's own sequence number must not be mistaken for the sequenceid item.
  EXPECT_NE(values[9], envelope.Text("tran_seq"));

  // The body: an inner document, its archive in Base64.
  XmlDoc inner(envelope.Text("body"));
  ASSERT_TRUE(inner.ok()) << envelope.Text("body").substr(0, 300);
  EXPECT_EQ(inner.RootAttribute("xsi:type"), "sbxxbcrequest");
  EXPECT_EQ(inner.Text("jywysbh"), annual_->GetWYSBH());
  EXPECT_EQ(inner.Text("yzpzzlDm"), "BDA0610135");
  EXPECT_EQ(inner.Text("sblxDm"), "0");
  EXPECT_EQ(inner.Text("ywlxDm"), "1");
  const std::string zip = Base64Decode(inner.Text("ywbw"));
  ASSERT_FALSE(zip.empty());
  const std::string archive = dir_ / "decoded.zip";
  // The temporary stream closes at the end of this statement, so the archive is fully on disk
  // before Unzip opens it.
  std::ofstream(archive, std::ios::binary) << zip;
  std::string extracted;
  ASSERT_TRUE(BaseFuncs()->Unzip(archive, dir_ / "decoded", extracted));
  std::vector<std::string> members;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "decoded"))
    members.push_back(entry.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before comparing.
  std::sort(members.begin(), members.end());
  ASSERT_EQ(members, (std::vector<std::string>{"TaxMLBd_BDA0610135.xml", "TaxMLBd_WJRYCJXX_v1.0.xml",
                                               "TaxMLBd_WJRYNDQSXX_v1.0.xml", "TaxML_I_GS_SB_010_Request.xml"}));
  for (const std::string& member : members) {
    std::ifstream in(dir_ / ("decoded/" + member), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // WorkFile reads the send's own copy, so this compares what was packed with what was written.
    EXPECT_EQ(bytes.str(), WorkFile(member)) << member;
  }

  // The request parameters of the annual category lie in the previous year.
  std::map<std::string, std::string> p = Params(params);
  // For month 201403 the annual category covers the whole of 2013.
  EXPECT_EQ(p["QSRQ"], "20130101");
  EXPECT_EQ(p["ZZRQ"], "20131231");
  EXPECT_EQ(p["BBLB"], "SB0604");
  EXPECT_EQ(p["reqsource"], "KQ.GRSDS.KJXT");
  EXPECT_EQ(p[" sblxDm "], "0");
}

TEST_F(Envelope, AnAmendmentAndTheOtherCategoryShowInTheRequest) {
  Ref<IJWRYNDSBDeclareInfo> other = Stored("201403", "2");
  // Set on the record in hand; the request is built from that record.
  other->SetSBLX(1);
  std::string list;
  ASSERT_TRUE(declare().RequestParams(other.get(), &list).ok());
  std::map<std::string, std::string> p = Params(list);
  // The second category runs from the start of the declaration's own year to the end of its month:
  // 201403 gives 1 January to 31 March 2014.
  EXPECT_EQ(p["QSRQ"], "20140101");
  EXPECT_EQ(p["ZZRQ"], "20140331");
  EXPECT_EQ(p["BBLB"], "SB0605");
  EXPECT_EQ(p[" sblxDm "], "1");

  annual_->SetSBLX(1);
  std::string dataFile, params;
  Status made = declare().GenerateReportFile(annual_.get(), dataFile, params, nullptr);
  ASSERT_TRUE(made.ok()) << made.text();
  XmlDoc envelope(WorkFile(annual_->GetWYSBH() + ".xml"));
  // The amendment flag has to appear in both the inner document and the request parameters.
  EXPECT_EQ(XmlDoc(envelope.Text("body")).Text("sblxDm"), "1");
  EXPECT_EQ(Params(params)[" sblxDm "], "1");
}

TEST_F(Envelope, WithoutBusinessFilesThereIsNoEnvelope) {
  std::string technic;
  // The envelope is asked for directly, without GenerateReportFile, so no business file has been
  // written yet.
  Status made = declare().GenerateTechnicFile(kq::TechnicKind::Declaration, annual_.get(), technic);
  EXPECT_EQ(made.code(), kErrCaught);
  EXPECT_EQ(made.text(), "组织申报文件失败。原因：没有业务报文。");
}

TEST_F(Envelope, TheInvalidationRequestTravelsAsText) {
  std::string technic;
  Status made = declare().GenerateInvalidFile(annual_.get(), technic);
  ASSERT_TRUE(made.ok()) << made.text();
  const std::string request = WorkFile("sh_cxsb_request.xml");
  XmlDoc file5(request);
  ASSERT_TRUE(file5.ok());
  EXPECT_EQ(file5.Text("jywysbh"), annual_->GetWYSBH());
  const std::string text = WorkFile("technic_file_KJSDSBGB.xml");
  XmlDoc envelope(text);
  ASSERT_TRUE(envelope.ok());
  EXPECT_EQ(envelope.Text("tran_id"), "SB.GS.SBZF");
  // Unlike a declaration, the request is not zipped or encoded but placed unchanged in a CDATA
  // section, which holds only as long as the request itself has no "]]>". Searching the raw text,
  // not the parsed body, proves the CDATA form.
  EXPECT_NE(text.find("<body><![CDATA[" + request + "]]></body>\r\n</service>"), std::string::npos);
}

}  // namespace
}  // namespace kq::test
