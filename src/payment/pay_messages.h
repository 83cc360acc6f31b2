// The codes and texts of the payment's bureau files that more than one step
// answers: the owed-tax file missing or illegal, the deduction feedback
// missing.
#pragma once

#include <cstdint>

namespace kq::pay {

inline constexpr int32_t kErrNoOwedFile = 2006004;
inline constexpr int32_t kErrBadFile = 2006005;
inline constexpr int32_t kErrNoFeedbackFile = 2006006;
inline constexpr const char* kMsgNoOwedFile = "获取欠税明细信息失败，未找到欠税明细文件！";
inline constexpr const char* kMsgBadFile = "处理欠税明细信息出错！具体信息：欠税明细文件非法！";
inline constexpr const char* kMsgNoFeedbackFile = "获取扣款反馈文件失败！";

}  // namespace kq::pay
