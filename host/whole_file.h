// Writing a whole file at once (reading: ReadTextFile, csv_reader.h).
#pragma once

#include <string>
#include <string_view>

namespace kq::host {

// Creates or replaces the file with the bytes; false with the reason when it
// cannot be written completely (a partial file is removed).
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace kq::host
