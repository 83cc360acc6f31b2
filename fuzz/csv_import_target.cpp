// ImportCsvText over any text on the fuzz host: a report, never a raised
// error; a file with issues stores nothing. The first byte picks the kind
// of file (its value modulo 3) and, when its bit 4 is set, puts the header
// of the sample file of that kind before the rest, so that mutations reach
// the rows; the rest is the file's text. Every input starts from the host's
// starting contents.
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

// The sample file of a kind (data/sample), read once.
const std::string& SampleFile(int kind) {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    for (const char* name : {"taxpayers.csv", "wages.csv", "bonus.csv"}) {
      std::ifstream in(std::string(KQ_SOURCE_DATA_DIR) + "/sample/" + name, std::ios::binary);
      out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
  }();
  return files[static_cast<size_t>(kind)];
}

std::string Header(int kind) {
  const std::string& text = SampleFile(kind);
  return text.substr(0, text.find('\n') + 1);
}

std::string Run(std::string_view input) {
  if (input.empty()) return "";
  const unsigned char first = static_cast<unsigned char>(input[0]);
  const host::ImportKind kind = kKinds[(first & 0x0F) % 3];
  const std::string text = ((first & 0x10) ? Header((first & 0x0F) % 3) : "") + std::string(input.substr(1));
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
  for (char k = 0; k < 3; ++k) {
    const std::string text = SampleFile(k);
    // The header with the first row, and with the first three, are enough
    // to mutate from; and the first rows without the header.
    const size_t header = text.find('\n') + 1;
    for (int rows : {1, 3}) {
      size_t end = header - 1;
      for (int line = 0; line < rows && end != std::string::npos; ++line) end = text.find('\n', end + 1);
      const std::string part = text.substr(0, end == std::string::npos ? text.size() : end + 1);
      seeds.push_back(std::string(1, k) + part);
      seeds.push_back(std::string(1, static_cast<char>(k | 0x10)) + part.substr(header));
    }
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
