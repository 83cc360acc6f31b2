// What poppler reads from a PDF the host wrote: its text (pdftotext) and its
// page count (pdfinfo), for the tests.
#pragma once

#include <stdio.h>

#include <string>

namespace kq::test {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The text of the PDF, or of its page n (from 1); empty when it is no PDF.
inline std::string PdfText(const std::string& path, int page = 0) {
  const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  return CommandOutput("pdftotext -q" + range + " '" + path + "' - 2>/dev/null");
}

// Its pages; 0 when it is no PDF.
inline int PdfPages(const std::string& path) {
  const std::string info = CommandOutput("pdfinfo '" + path + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

}  // namespace kq::test
