/*
 * Makes a complete declaration out of a few agent fields and a list of rows. BuildFiles turns them
 * into four XML texts kept in the files map, and takes the computed sums and counts from the same
 * rows so that they agree. Envelope then writes whatever the map holds at that moment to disk,
 * zips it and wraps the Base64 of the zip in two nested documents. BuildFiles must therefore run
 * first, and text edited in between is sent as edited. Envelope reads the agent fields afresh, so
 * a field changed after BuildFiles alters the envelope but not the files.
 */
#include "declaration_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kq/base/base64.h"
#include "host/zip_files.h"

namespace kq::test {
namespace {

// Gives the opening tag alone; the caller writes the closing taxML. The schema location is a pair,
// namespace and schema file, parted by a space.
std::string Root(const std::string& type, const std::string& xmlbh, const std::string& bbh, const std::string& schema) {
  return "<taxML xsi:type=\"" + type + "\" xmlbh=\"" + xmlbh + "\" bbh=\"" + bbh + "\" xmlmc=\"String\" " +
         "xsi:schemaLocation=\"" + kNS + " " + schema + "\" xmlns=\"" + kNS + "\" xmlns:xsi=\"" + kXSI + "\">";
}

// The value goes in unescaped, so markup characters must arrive already escaped, as "Smith &amp;
// Sons" does below. An empty value still yields a start and an end tag.
std::string El(const std::string& name, const std::string& value) { return "<" + name + ">" + value + "</" + name + ">"; }

constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The quick deduction of a rate of the table from 201109.
std::string QuickDeduction(const std::string& rate) {
  // Keys are compared as text, so "0.2" is found and "0.20" is not. A rate outside the table gets
  // "0", which serves both the untaxed rate "0" and a deliberately wrong one. The default first
  // row follows the table: 25200 at 0.25 is 6300, less 1005 gives its ynse of 5295.
  const std::map<std::string, std::string> table = {{"0.03", "0"},     {"0.1", "105"},   {"0.2", "555"},
                                                    {"0.25", "1005.0"}, {"0.3", "2755"}, {"0.35", "5505"},
                                                    {"0.45", "13505"}};
  auto it = table.find(rate);
  return it == table.end() ? "0" : it->second;
}

}  // namespace

// With the default fields this is SB0604_911101087000000001_20140110093000123_0_01. The time is
// fixed, so two declarations with equal BBLB, nsrsbh and SBLX share one serial.
std::string DeclarationFiles::Serial() const {
  return std::string(BBLB == "1" ? "SB0604" : "SB0605") + "_" + nsrsbh + "_20140110093000123_" + std::to_string(SBLX) +
         "_01";
}

std::string DeclarationFiles::Params() const {
  // The period is fixed and does not follow SDYF. The spaces around sblxDm belong to the text.
  return "QSRQ=20130101;ZZRQ=20131231;BBLB=" + std::string(BBLB == "1" ? "SB0604" : "SB0605") +
         ";reqsource=KQ.GRSDS.KJXT; sblxDm =" + std::to_string(SBLX) + ";";
}

// Replaces the four entries it makes and leaves others in the map alone; earlier edits to those
// four are lost. The rows' amounts pass through std::stod, which throws on text that does not
// start with a number, so a malformed amount has to be put in afterwards.
void DeclarationFiles::BuildFiles() {
  // "201312" gives 2013-12-01 to 2013-12-31. The last day is a constant, so SDYF should name a
  // month of 31 days.
  const std::string from = SDYF.substr(0, 4) + "-" + SDYF.substr(4, 2) + "-01";
  const std::string to = SDYF.substr(0, 4) + "-" + SDYF.substr(4, 2) + "-31";
  const std::string today = "2014-01-10";

  // File 1: the withholding report.
  std::ostringstream f1;
  f1 << kDecl << "\r\n"
     << Root("kjgrsdsbgbYwbw", "String", "v1.1", "TaxMLBDA0610135_v1.1.xsd") << " <kjgrsdsbgbBzds>\r\n  <head>"
     << El("kjywrsbh", nsrsbh) << El("kjywrmc", agentName) << El("hyDm", "7240") << El("djzclxDm", "159")
     << El("kjywrdjxh", djxh) << El("skssqq", from) << El("skssqz", to) << El("tbrq1", today) << El("sbrq", today)
     << El("dlsbrq", today) << El("kjrs", std::to_string(rows.size())) << El("fddbrfzrxm", "王明") << El("jbrxm", "李华")
     << El("slrxm", "") << El("slrDm", "99999999999") << El("dljgbsrxm", "") << El("dljbrzyzjhm", "")
     << El("slrq", today) << El("lrrq", today) << El("slswjgDm", "11101080000") << El("slswjgMc", "北京市海淀区税务局")
     << El("sblxDm", std::to_string(SBLX)) << El("kjywrsshybz", "0") << El("dljg", "") << El("ssglyDm", "11101080088")
     << El("ykwk", "N") << El("sffbmsb", "N") << El("bmbh", "") << El("bmmc", "") << "  </head>\r\n  <body>\r\n   <kjgrsdsbgbs>";
  double sre = 0, ynssde = 0, ynse = 0, ybtse = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const FileRow& r = rows[i];
    f1 << "<kjgrsdsbgbMx>" << El("xh", std::to_string(i + 1)) << El("sfmxsb", "1") << El("nsrxm", r.name)
       << El("zzlxdm", r.zzlx) << El("zzlxmc", "外国护照") << El("zzhm", r.zzhm) << El("nsrsbh", "") << El("djxh", "")
       << El("sdxmdm", r.sdxm) << El("sdxmmc", "工资薪金所得") << El("sdqjq", "2013-01-01") << El("sdqjz", "2013-12-31")
       << El("sre", r.sre) << El("mssdje", "0.0");
    for (const char* zero : {"ylbxje", "yilbxje", "sybxje", "zfgjjje", "ccyzje", "yxkcdfye", "sqkcxmqtje"}) f1 << El(zero, "0");
    // The jcfye of 4800 explains the wage rows' ynssde: 30000 less 4800 is 25200, and 3000 less
    // 4800 falls below zero and is given as 0. The "0103" row has none, so its 120000 stays whole.
    f1 << El("sqkcxmjehj", "0.0") << El("jcfye", r.sdxm == "0103" ? "0" : "4800.0") << El("zykcdjze", "0.0")
       << El("ynssde", r.ynssde) << El("sl1", r.sl1) << El("sskcs", QuickDeduction(r.sl1)) << El("zspmDm", r.zspm)
       << El("ynse", r.ynse) << El("jmse", "0") << El("yingkjse", r.ynse) << El("ykjse", "0") << El("ybtse", r.ybtse)
       << El("bz", "") << El("gjhdqszdm", "840") << El("gjhdqmc", "美国") << "</kjgrsdsbgbMx>\r\n";
    sre += std::stod(r.sre);
    ynssde += std::stod(r.ynssde);
    ynse += std::stod(r.ynse);
    ybtse += std::stod(r.ybtse);
  }
  // Prints a sum without trailing zeros: the default rows' sre gives "153000", and the tests
  // search for exactly that form. The stream's usual six digits would turn 1234567 into
  // 1.23457e+06; fifteen keep the cents and still hide binary rounding noise.
  auto total = [](double v) {
    std::ostringstream s;
    s.precision(15);
    s << v;
    return s.str();
  };
  f1 << "   </kjgrsdsbgbs>\r\n   <kjgrsdsbgbHj>" << El("hjSre", total(sre)) << El("hjMssdje", "0.0");
  for (const char* zero : {"hjYlbxje", "hjYilbxje", "hjSybxje", "hjZfgjjje", "hjCcyzje", "hjYxkcdfye", "hjSqkcxmqtje"})
    f1 << El(zero, "0.0");
  f1 << El("hjSqkcxmjehj", "0.0") << El("hjJcfye", "14400.0") << El("hjZykcdjze", "0.0") << El("hjYnssde", total(ynssde))
     << El("hjYnse", total(ynse)) << El("hjJmse", "0.0") << El("hjYingkjse", total(ynse)) << El("hjYkjse", "0.0")
     << El("hjYbtse", total(ybtse)) << "   </kjgrsdsbgbHj>\r\n  </body>\r\n  <bodyAffix>text</bodyAffix> </kjgrsdsbgbBzds>"
     << "</taxML>";
  files["TaxMLBd_BDA0610135.xml"] = f1.str();

  // File 2: the personnel basic data.
  std::ostringstream f2;
  f2 << kDecl << " " << Root("wjrycjRequest", "String", "String", "TaxMLBd_WJRYCJXX_v1.0.xsd") << "<wjrycjxx><head></head><body>";
  for (const FileRow& r : rows) {
    // Picks the wage rows to stand for the people: John Smith's "0103" row would list him again.
    // The three default rows thus give two entries, and someone without an "0101" row does not
    // appear.
    if (r.sdxm != "0101") continue;
    f2 << "<wjrycjxxMx>  <wjrygjxx>" << El("sfzjlxDm", r.zzlx) << El("sfzjhm", r.zzhm) << El("xm", r.name)
       << El("gjhdqszDm", "840") << "</wjrygjxx>  <jnrzsgxx>" << El("dwmc", "Smith &amp; Sons") << El("kjywrbm", nsrsbh)
       << El("dwdz", "北京") << El("yzbm", "100080") << "</jnrzsgxx>  <jnsgqyxx>" << El("dwmc", "") << El("kjywrbm", "")
       << El("dwdz", "") << El("yzbm", "") << "</jnsgqyxx>  <jwpqdwxx>" << El("dwmc", "") << El("dwdz", "")
       << "</jwpqdwxx>  <jwxx>" << El("jwzffmc", "") << El("jwlxdz", "") << El("yzbm", "") << "</jwxx></wjrycjxxMx>";
  }
  f2 << "</body></wjrycjxx></taxML>";
  files["TaxMLBd_WJRYCJXX_v1.0.xml"] = f2.str();

  // File 3: the settlement details, one summary with one row.
  std::ostringstream f3;
  // BBLB and SDYF are the sole fields used in this file. The person and the amounts are constants,
  // so a change to rows does not reach it.
  f3 << kDecl << " " << Root("kjbgbWjryndqsRequest", "String", "String", "TaxMLBd_WJRYNDQSXX_v1.0.xsd")
     << "<kjbgbWjryndqsFjxx><head>" << El("kjywrId", "1") << El("wyId", "") << El("bblb", BBLB) << El("sdyf", SDYF)
     << "</head><body><wjryndqsFjxxlb>  <wjryxx>" << El("sfzjlxDm", "208") << El("sfzjhm", "P1234567")
     << El("xm", "John Smith") << El("gjhdqszDm", "840") << El("nsrId", "N001") << El("sfgg", "0") << El("zhns", "0")
     << "</wjryxx>\r\n<jnwqklb>\r\n ";
  for (int i = 0; i < 3; ++i) f3 << "<jwqkmx>" << El("jnwfwdw", "") << El("jnwfwzw", "") << El("jnwfwdd", "") << "</jwqkmx>\r\n ";
  f3 << "</jnwqklb>\r\n<wjryndqsMx>" << El("kjywrId", "1") << El("sbId", "W001") << El("sdyf", SDYF)
     << El("mxsdyf", "201301") << El("qsrq", "2013-01-01") << El("zzrq", "2013-12-31") << El("sdxm", "0101")
     << El("bblb", BBLB);
  for (const char* days : {"jnjzts", "jwgxts", "jwgrxjts", "jwpxts", "qtts", "jngzts", "jwgzts"}) f3 << El(days, "31.0");
  for (const char* a : {"zfbt", "hsbt", "xyf", "bqf", "ccbt", "tqf", "yypxf", "znjyfbt", "qtfy", "jnsdjnzf", "jnsdjwzf",
                        "jwsdjnzf", "jwsdjwzf", "jnsd", "jwsd", "sre", "dyhssre", "mssdje"})
    f3 << El(a, "0.00");
  f3 << El("skfdfsDm", "0") << El("skfdfsmc", "含税");
  for (const char* a : {"gzfdse", "gzfdbl", "sqkcxmhj", "jcfy", "sjjze"}) f3 << El(a, "0.00");
  f3 << El("jzbl", "2");
  for (const char* a : {"zykcdjze", "wdkjze", "ynssde", "sl", "sskcs", "msxmhj", "ynse", "ykjse", "yzjse", "ybtse"})
    f3 << El(a, "0.00");
  f3 << El("jsgs", "3") << "</wjryndqsMx></wjryndqsFjxxlb></body></kjbgbWjryndqsFjxx></taxML>";
  files["TaxMLBd_WJRYNDQSXX_v1.0.xml"] = f3.str();

  // File 4: the certificate, one entry per taxable item and rate.
  struct Entry {
    std::string zspm, sdxm, sl1;
    double sre = 0, ynssde = 0, ynse = 0, ybtse = 0;
    int rows = 0;
  };
  std::vector<Entry> entries;
  for (const FileRow& r : rows) {
    // Rows are grouped by zspm and sl1 together. The default rows make three entries, since the
    // two wage rows share an item but have the rates 0.25 and 0. The pointer is looked up anew for
    // each row because emplace_back may move the entries.
    Entry* e = nullptr;
    for (Entry& x : entries)
      if (x.zspm == r.zspm && x.sl1 == r.sl1) e = &x;
    if (!e) e = &entries.emplace_back(Entry{r.zspm, r.sdxm, r.sl1});
    e->sre += std::stod(r.sre);
    e->ynssde += std::stod(r.ynssde);
    e->ynse += std::stod(r.ynse);
    e->ybtse += std::stod(r.ybtse);
    e->rows += 1;
  }
  std::ostringstream f4;
  f4 << kDecl << "\r\n" << Root("sbbyzxxbcrequest", "v1.0", "String", "TaxML_I_GS_SB_010_Request_V1.0.xsd")
     << "<sbbyzxxHead>  <sfmxsb>1</sfmxsb></sbbyzxxHead>";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    f4 << " <sbbyzxx>" << El("xh", std::to_string(i + 1)) << El("kjywrdjxh", djxh) << El("kjywrsbh", nsrsbh)
       << El("kjywrmc", agentName) << El("zsjgDm", "") << El("zgswjgDm", "11101080000") << El("zgswskfjDm", "11101080100")
       << El("djzclxDm", "159") << El("dwlsgxDm", "90") << El("zsxmDm", "10106") << El("grsdssdxmDm", e.sdxm)
       << El("zspmDm", e.zspm) << El("skssqq", from) << El("skssqz", to) << El("sl1", e.sl1) << El("yjse", "0")
       << El("ybtse", total(e.ybtse)) << El("ynssde", total(e.ynssde)) << El("ynse", total(e.ynse)) << El("jmse", "0")
       << El("mssre", "0") << El("sre", total(e.sre)) << El("yzpzzlDm", "BDA0610135");
    for (const char* empty : {"jkqx", "yskmDm", "ysfpblDm", "skgkDm", "zsdlfsDm"}) f4 << El(empty, "");
    // In this entry kjskrc counts the rows with a taxed rate and zfsrrc counts them regardless of
    // rate. An entry at rate "0" therefore has kjskrc 0; the default entries give 1, 0 and 1. The
    // rate is compared as text.
    f4 << El("nssbrq", today) << El("skzlDm", "") << El("sksxDm", "") << El("sbfsDm", "32") << El("yjkqx", "")
       << El("yzfsrq", "") << El("hyDm", "7240") << El("zsfsDm", "") << El("zzsnsrlxDm", "") << El("kssl", "0")
       << El("kjskrc", e.sl1 == "0" ? "0" : std::to_string(e.rows)) << El("zfsrrc", std::to_string(e.rows))
       << El("jsyj", "") << El("kcse", "") << El("jdxzDm", "") << El("ssglyDm", "11101080088") << El("skssswjgDm", "")
       << El("lrrDm", "99999999999") << El("zcbbtzsxh", "") << "</sbbyzxx>\r\n";
  }
  f4 << "</taxML>";
  files["TaxML_I_GS_SB_010_Request.xml"] = f4.str();
}

std::string DeclarationFiles::Envelope(const std::string& dir) const {
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) {
    paths.push_back(dir + "/" + name);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the zip is made. Binary mode keeps the line ends as built.
    std::ofstream(paths.back(), std::ios::binary) << text;
  }
  const std::string zipPath = dir + "/20140110093000123_KJSDSBGB.zip";
  std::string error;
  // A failed zip is recorded without leaving the function: the fatal ASSERT form cannot be used
  // where a value is returned.
  EXPECT_TRUE(host::ZipFiles(zipPath, paths, &error)) << error;
  std::ifstream in(zipPath, std::ios::binary);
  std::ostringstream zip;
  zip << in.rdbuf();

  std::ostringstream inner;
  // This document will sit inside the envelope's own CDATA section, which the first "]]>" would
  // end. The inner end mark is therefore split: "]]" closes one outer section and ">" opens the
  // next, and a parser of the envelope joins them again. Base64 contains no bracket, so the
  // payload needs no such care.
  inner << kDecl << "<taxML xsi:type=\"sbxxbcrequest\" xmlbh=\"String\" bbh=\"String\" xmlmc=\"String\" "
        << "xsi:schemaLocation=\"" << kNS << "TaxML_I_NF_SB_079_Request_V1.0.xsd\" xmlns=\"" << kNS << "\" xmlns:xsi=\""
        << kXSI << "\">" << El("jywysbh", Serial()) << El("yzpzzlDm", "BDA0610135") << El("djxh", djxh)
        << El("sblxDm", std::to_string(SBLX)) << El("version", "v1.1") << "<ywbw><![CDATA["
        << Base64Encode(zip.str()) << "]]]]><![CDATA[></ywbw>" << El("ywlxDm", BBLB) << "</taxML>";

  std::ostringstream env;
  env << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<service xmlns=\"" << kServiceNS << "\" xmlns:xsi=\"" << kXSI
      << "\">\r\n<head>\r\n  " << El("tran_id", "SB.GS.JWRYNDSB") << "\r\n  " << El("channel_id", "KQ01") << "\r\n  "
      << El("tran_seq", "A1B2C3") << "\r\n  " << El("tran_date", "20140110") << "\r\n  "
      << El("tran_time", "093000123") << "\r\n";
  // The password, serial and nsrsbh are taken as they are now, which lets a test name a sender
  // other than the agent written in the files.
  const std::pair<const char*, std::string> expand[] = {
      {"dzqjbs", "201401100930"}, {"Password", password}, {"jywysbh", Serial()}, {"nsrsbh", nsrsbh},
      {"swjgdm", "11101080000"},  {"version", "v1.1"},     {"btfdwbh", "BT0001"}, {"dzbszhh", "DZ0001"},
      {"ProdouctVersion", "1.0.0"}, {"sequenceid", "SEQ1"}};
  for (const auto& [name, value] : expand)
    env << "    <expand>\r\n        " << El("name", name) << "\r\n        " << El("value", value) << "\r\n    </expand>";
  env << "\r\n  </head>\r\n<body><![CDATA[" << inner.str() << "]]></body>\r\n</service>";
  return env.str();
}

}  // namespace kq::test
