// ImportCsvText over any text on the fuzz host: a report, never a raised
// error; a file with issues stores nothing. The first byte picks the kind
// of file, the rest is its text. Every input starts from the host's starting
// contents.
#include <exception>
#include <fstream>
#include <iterator>

#include "fuzz/fuzz_host.h"
#include "fuzz/targets.h"
#include "host/csv_import.h"

#ifndef KQ_SOURCE_DATA_DIR
#define KQ_SOURCE_DATA_DIR "data"
#endif

namespace kq::fuzz {
namespace {

constexpr host::ImportKind kKinds[] = {host::ImportKind::Taxpayers, host::ImportKind::Wages, host::ImportKind::Bonus};

std::string Run(std::string_view input) {
  if (input.empty()) return "";
  const host::ImportKind kind = kKinds[static_cast<unsigned char>(input[0]) % 3];
  const std::string text(input.substr(1));
  FuzzHost& fh = FuzzHost::Get();
  host::ImportResult result;
  try {
    result = host::ImportCsvText(kind, text);
  } catch (const std::exception& e) {
    return std::string("ImportCsvText raised ") + e.what();
  } catch (...) {
    return "ImportCsvText raised something that is no std::exception";
  }
  const auto now = fh.Contents();
  std::string problem;
  if (!result.ok() && now != fh.start()) problem = "a file with issues stored rows";
  if (!result.ok() && result.stored != 0) problem = "a file with issues reports rows stored";
  for (const host::ImportIssue& issue : result.issues)
    if (issue.line < 0 || issue.reason.empty()) problem = "an issue without its line or reason";
  fh.Restore(now);
  return problem;
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  const char* files[] = {"taxpayers.csv", "wages.csv", "bonus.csv"};
  for (char k = 0; k < 3; ++k) {
    std::ifstream in(std::string(KQ_SOURCE_DATA_DIR) + "/sample/" + files[int(k)], std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The header and the first rows are enough to mutate from.
    size_t end = 0;
    for (int line = 0; line < 4 && end != std::string::npos; ++line) end = text.find('\n', end + 1);
    seeds.push_back(std::string(1, k) + text.substr(0, end == std::string::npos ? text.size() : end + 1));
  }
  seeds.push_back(std::string(1, 1) + "NSRID,SDYF,SRE\nN1001,201301,922337203685477\nN1001,201302,-1e400\n");
  seeds.push_back(std::string(1, 0) + "NSRID,XM,ZZLX,ZZHM,GJ,LHSJ\nN9,\"A, B\",2,P1,840,2012-02-30\n");
  return seeds;
}

}  // namespace

const Target kCsvImportTarget = {"csv_import", &Run, &Seeds,
                                 {"\"", ",", "\n", "\r\n", "NSRID", "SDYF", "SDXM", "SRE", "XM", "ZZLX", "GJ", "LHSJ",
                                  "N1001", "201301", "0101", "0103", "-", "1e400", "922337203685477", "9999-12-31",
                                  "0x10", "'", ";", "%q"}};

}  // namespace kq::fuzz
