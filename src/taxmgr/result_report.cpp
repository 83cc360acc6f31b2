#include "src/taxmgr/result_report.h"

#include "kq/base/file_system.h"
#include "kq/base/format.h"
#include "src/frame/services.h"
#include "src/frame/log.h"

namespace kq {

namespace {

// Drops the last character of a UTF-8 text.
void DropLastCharacter(std::string& text) {
  while (!text.empty()) {
    const unsigned char c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;  // the lead byte ends it
  }
}

}  // namespace

std::string ResultReportText(int32_t count, int32_t successes, int32_t failures, const std::string& prefix) {
  std::string text = Format("共处理%d条记录：", count);
  if (successes > 0) text += Format("%s成功%d条，", prefix.c_str(), successes);
  if (failures > 0) text += Format("%s失败%d条，", prefix.c_str(), failures);
  DropLastCharacter(text);  // the final full-width comma, or the colon
  text += "。";
  return text;
}

Status WriteResultReport(const std::string& text, std::string* file) {
  // The host makes the name (and the empty file), the module fills it.
  *file = BaseFuncs()->NewTempFileName(".~tmp");
  // In UTF-8, as every text the host reads: a name outside the ANSI code
  // page is kept whole.
  const Status written = Files().WriteFile(*file, text);
  if (!written.ok()) DropResultReport(*file);
  return written;
}

void DropResultReport(const std::string& file) {
  if (const Status removed = Files().Remove(file); !removed.ok()) LogError(removed.text());
}

}  // namespace kq
