/*
 * Checks that base64 encoding gives the standard padded text for short inputs, that decoding
 * restores every byte value, and that decoding rejects any input that is not exactly well formed.
 */
#include "util/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},     {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, enc] : cases) {
    EXPECT_EQ(melvox::base64_encode(plain), enc);
    auto d = melvox::base64_decode(enc);
    ASSERT_TRUE(d.has_value()) << enc;
    EXPECT_EQ(std::string(d->begin(), d->end()), plain);
  }
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  auto back = melvox::base64_decode(melvox::base64_encode(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
  // 0xfb 0xff reaches '+' and '/', the last two alphabet characters, which the short vectors never
  // use.
  EXPECT_EQ(melvox::base64_encode(std::vector<uint8_t>{0xfb, 0xff}), "+/8=");
}

TEST(Base64, StrictDecoding) {
  // Rejected: missing padding, whitespace, non-zero bits under the padding ('Zh==', 'Zm9='),
  // misplaced or excess padding, data after padding and the URL-safe alphabet.
  for (std::string bad : {"Zg", "Zg=", "Zm9", "Zm 9v", "Zm9v\n", "Zh==", "Zm9=", "Z===", "=Zg=", "Zg==Zg==", "Zm-_",
                          "Zg=a"}) {
    EXPECT_FALSE(melvox::base64_decode(bad).has_value()) << bad;
  }
}

}  // namespace
