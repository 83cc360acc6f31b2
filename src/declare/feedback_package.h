// One feedback package ("digest_serial.zip") applied to its declaration:
// unpacked into a folder of its own, its members read and handed to the
// five handlers, every step's lines appended to the report.
#pragma once

#include <string>

#include "kq/base/status.h"
#include "kq/progress_view.h"
#include "src/declare/declare_manager.h"

namespace kq {

inline constexpr const char* kNotThisDeclaration = "本地校验信息：局端反馈信息与本次申报信息不符，请联系服务商！";

// Applies the package at path in the caller's transaction; a failure is
// explained in report and the caller rolls the package back.
[[nodiscard]] Status SaveHQFKXX(TJWRYNDSBDeclareManager& manager, const std::string& path, std::string& report,
                                IProgressView* view);

// The month line of the report: "所得月份：yyyy年mm月" and CR LF.
std::string MonthLine(const std::string& sdyf);

}  // namespace kq
