// What a result code of the network service means, from the host's table
// data/net_result_codes.csv (code, who makes it, meaning).
#pragma once

#include <string>

namespace kq::app {

// The meanings of code in the table of the data folder, "; "-joined when the
// link and the bureau both use it; empty when the table has none.
std::string NetResultMeaning(const std::string& dataDir, int code);

}  // namespace kq::app
