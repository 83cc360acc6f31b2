// Conversions between UTF-8 and the ANSI code page (GBK).
#pragma once

#include <string>

#include "platform/window_class.h"

namespace kq::platform {

// Converts to GBK. Characters GBK cannot hold become '?' and make the result
// report lossy = true.
KQ_PLATFORM_API std::string Utf8ToGbk(const std::string& utf8, bool* lossy = nullptr);
// Converts from GBK; invalid bytes become U+FFFD.
KQ_PLATFORM_API std::string GbkToUtf8(const std::string& gbk);
// Whether every character of the text survives the conversion to GBK.
KQ_PLATFORM_API bool FitsGbk(const std::string& utf8);

}  // namespace kq::platform
