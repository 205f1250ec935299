// The random generator gives the runtime's own sequence: from the start state, and after
// a seed from a clock reading.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/platform.h"

namespace qm {
namespace {

TEST(RandomTest, SequenceFromTheStartState) {
  HeadlessHost host{HeadlessOptions{}};
  Platform pc(host);
  EXPECT_EQ(pc.random.State(), 327680u);
  const float expected[] = {0.7055475f, 0.5334240f, 0.5795186f, 0.2895625f, 0.3019480f};
  for (float value : expected) EXPECT_FLOAT_EQ(pc.random.NextRandom(), value);
  EXPECT_EQ(pc.random.State(), 5065847u);
}

TEST(RandomTest, SeedKeepsTheLowByteAndMixesTheDouble) {
  HeadlessHost host{HeadlessOptions{}};
  Platform pc(host);
  std::vector<std::string> trace;
  host.OnTrace([&](const std::string& line) { trace.push_back(line); });
  pc.random.NextRandom();  // state 11837123, low byte 0xC3
  // 43199.9609375 is 0x40E517FEC0000000: 0x40E5 ^ 0x17FE = 0x571B.
  pc.random.SeedRandom(43199.96f);
  EXPECT_EQ(pc.random.State(), 0x571BC3u);
  const float expected[] = {0.8323895f, 0.07324725f, 0.6365016f};
  for (float value : expected) EXPECT_FLOAT_EQ(pc.random.NextRandom(), value);
  EXPECT_EQ(trace, std::vector<std::string>{"0.000000 seed 43199.96"});
}

TEST(RandomTest, ValuesStayBelowOne) {
  HeadlessHost host{HeadlessOptions{}};
  Platform pc(host);
  pc.random.SeedRandom(-1e300);
  for (int i = 0; i < 100000; ++i) {
    const float r = pc.random.NextRandom();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

}  // namespace
}  // namespace qm
