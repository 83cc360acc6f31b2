// A declaration as the module sends it, built in the test: the four
// business files, the zip of them in Base64 inside the envelope, and the
// request's head. Tests change a file's text between the two steps.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kq::test {

inline constexpr const char* kNS = "http://taxml.bureau.example/data/";
inline constexpr const char* kXSI = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kServiceNS = "http://taxml.bureau.example/service/";

struct FileRow {
  std::string name, zzlx, zzhm, sdxm, zspm;
  std::string sre, ynssde, sl1, ynse, ybtse;  // decimal texts
};

struct DeclarationFiles {
  std::string nsrsbh = "911101087000000001";
  std::string djxh = "10111010800000001";
  std::string agentName = "北京示例国际咨询有限公司";
  std::string password = "6913";
  std::string SDYF = "201312";
  std::string BBLB = "1";
  int SBLX = 0;
  std::vector<FileRow> rows = {
      {"John Smith", "208", "P1234567", "0101", "101060100", "30000.00", "25200.00", "0.25", "5295.00", "5295.00"},
      {"김민준", "208", "M7654321", "0101", "101060100", "3000.00", "0.00", "0", "0", "0"},
      {"John Smith", "208", "P1234567", "0103", "101060200", "120000.00", "120000.00", "0.2", "23445.00", "0"},
  };
  // File name -> text, filled by BuildFiles.
  std::map<std::string, std::string> files;

  std::string Serial() const;
  // The request parameters as the host's list routine writes them.
  std::string Params() const;
  void BuildFiles();
  // The envelope around the files as they are now; the zip is made in dir.
  std::string Envelope(const std::string& dir) const;
};

}  // namespace kq::test
