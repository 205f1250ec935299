// Whole numbers in bounds, as options and settings give them.
#include "platform/kit/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {
namespace {

// Holds WholeNumberIn to all or nothing: a number comes back only when the whole text is a decimal
// within bounds, both ends included, and anything else gives nullopt, with int and unsigned both
// tried.
TEST(WholeNumberTest, TakesTheWholeTextWithinItsBoundsAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<int> taken;
  };
  // Bounds 1 to 16, as the window's --scale.
  const Case cases[] = {
      {"1", 1},      {"16", 16},    {"007", 7},           {"0", std::nullopt},
      {"17", std::nullopt},         {"-3", std::nullopt}, {"+3", std::nullopt},
      {"", std::nullopt},           {" 3", std::nullopt}, {"3 ", std::nullopt},
      {"3.0", std::nullopt},        {"1e1", std::nullopt}, {"0x10", std::nullopt},
      {"3x", std::nullopt},         {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    // An empty optional equals only another empty one, so a refused text cannot pass for a number
    // such as 0.
    EXPECT_EQ(WholeNumberIn(c.text, 1, 16), c.taken) << '"' << c.text << '"';
  }
}

TEST(WholeNumberTest, NegativeBoundsAndUnsignedTypesKeepTheirSigns) {
  EXPECT_EQ(WholeNumberIn<int>("-5", -10, 10), -5);
  EXPECT_EQ(WholeNumberIn<int>("-11", -10, 10), std::nullopt);
  EXPECT_EQ(WholeNumberIn<unsigned>("-1", 0u, 1024u), std::nullopt);
  EXPECT_EQ(WholeNumberIn<unsigned>("1024", 1u, 1024u), 1024u);
  // One past UINT32_MAX: wrapped to 32 bits it would be 0, which these bounds allow, so only the
  // overflow error from from_chars refuses it.
  EXPECT_EQ(WholeNumberIn<unsigned>("4294967296", 0u, UINT32_MAX), std::nullopt);
}

}  // namespace
}  // namespace qm
