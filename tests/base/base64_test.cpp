// Base64 of the shared base: the module's envelope, the host's reply files
// and the bureau all use this one.
#include "kq/base/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kq {
namespace {

TEST(Base64Test, RoundTripsAndRejectsWhatIsNotBase64) {
  for (const std::string& bytes : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)})
    EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
  EXPECT_EQ(Base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Base64Encode("fooba"), "Zm9vYmE=");
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmE="), "fooba");
  for (const char* bad : {"Zm9", "Zm9v!mFy", "Zg==Zg==", "Z===", "=Zm9"}) EXPECT_FALSE(Base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace kq
