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

// A text decoded in pieces, cut anywhere, decodes as the whole text does.
TEST(Base64Test, TextInPiecesDecodesAsTheWholeText) {
  for (const char* text : {"Zm9vYmFy", "Zm9vYmE=", "Zm9v\r\nYm E=", "Zg==", "Zm9", "Zg==Zg==", "Z===", "Zm9v!mFy", ""}) {
    const std::optional<std::string> whole = Base64Decode(text);
    const std::string_view t = text;
    for (size_t cut = 0; cut <= t.size(); ++cut) {
      SCOPED_TRACE(std::string(text) + " cut at " + std::to_string(cut));
      Base64Decoder decoder;
      std::string out;
      const bool ok = decoder.Add(t.substr(0, cut), out) && decoder.Add(t.substr(cut), out) && decoder.Finish();
      EXPECT_EQ(ok, whole.has_value());
      if (whole) {
        EXPECT_EQ(out, *whole);
      }
    }
  }
}

}  // namespace
}  // namespace kq
