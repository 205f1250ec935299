// The manual pages against the programs: each lists the exit statuses its program ends
// with, as platform/kit/exit_status.h names them, and no other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/exit_status.h"
#include "tests/support/manual_page.h"

namespace qm {
namespace {

std::vector<int> StatusesOf(unsigned program) {
  std::vector<int> statuses;
  for (const ExitStatusUse& use : kExitStatuses) {
    if ((use.programs & program) != 0) statuses.push_back(use.status);
  }
  return statuses;
}

TEST(ManualPages, EachListsTheExitStatusesOfItsProgram) {
  struct Page {
    const char* name;
    unsigned program;
  };
  for (const Page& page : {Page{"quillenmarsh.6.in", kWindowGame}}) {
    const std::string section = ManualSection(ReadManualPage(page.name), "EXIT STATUS");
    ASSERT_FALSE(section.empty()) << page.name;
    EXPECT_EQ(TaggedNumbers(section), StatusesOf(page.program)) << page.name;
  }
}

}  // namespace
}  // namespace qm
