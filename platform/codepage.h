// Conversions between UTF-8 and the ANSI code page (GBK).
#pragma once

#include <string>
#include <string_view>

#include "platform/window_class.h"

namespace kq::platform {

// Converts to GBK. Characters GBK cannot hold become '?' and make the result
// report lossy = true.
KQ_PLATFORM_API std::string Utf8ToGbk(const std::string& utf8, bool* lossy = nullptr);
// Converts from GBK, each byte from 0x80 on with the next one as iconv
// converts the pair alone; a byte that starts no such pair becomes U+FFFD.
KQ_PLATFORM_API std::string GbkToUtf8(std::string_view gbk);
// Whether every character of the text survives the conversion to GBK.
KQ_PLATFORM_API bool FitsGbk(const std::string& utf8);

}  // namespace kq::platform
