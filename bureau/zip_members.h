// The members of a zip archive held in memory (libzip).
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kq::bureau {

// Every member's bytes by name; raises ReadError (taxml_reader.h) when the
// bytes are no zip archive, a member cannot be read or is larger than
// maxMemberBytes.
std::map<std::string, std::string> ReadZipMembers(std::string_view bytes, size_t maxMemberBytes);

}  // namespace kq::bureau
