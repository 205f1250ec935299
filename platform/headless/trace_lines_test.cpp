// The trace's times: every finite time in full, six decimals, however large.
#include "platform/headless/trace_lines.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(FixedSeconds, PrintsEveryFiniteTimeInFull) {
  EXPECT_EQ(FixedSeconds(0), "0.000000");
  EXPECT_EQ(FixedSeconds(12.3456789), "12.345679");
  EXPECT_EQ(FixedSeconds(1e15), "1000000000000000.000000");
  const std::string largest = FixedSeconds(1.7976931348623157e308);
  EXPECT_EQ(largest.size(), 309u + 7u);
  EXPECT_EQ(largest.substr(0, 6), "179769");
  EXPECT_EQ(largest.substr(309), ".000000");
}

}  // namespace
}  // namespace qm
