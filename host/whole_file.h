// Writing a whole file at once (reading: ReadTextFile, csv_reader.h).
#pragma once

#include <string>
#include <string_view>

namespace kq::host {

// Creates or replaces the file (0600) with the bytes, atomically; false with
// the reason when it cannot be written completely (the old content stays).
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace kq::host
